#include "hxsetupfinishedpage.h"
#include "ui_hxsetupfinishedpage.h"

#include "hxpagestyle.h"
#include "hxutils.h"

#include <QDebug>
#include <QLabel>

HxSetUpFinishedPage::HxSetUpFinishedPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxSetUpFinishedPage)
{
    ui->setupUi(this);
    setFixedSize(600, 450);
    ui->bgImgWdg->setFixedHeight(450 - ui->titleBar->height() - ui->actionWdg->height());
    ui->cancelBtn->setStyleSheet(HxPageStyle::whiteButton());
    ui->finisheBtn->setStyleSheet(HxPageStyle::accentButton(22, QStringLiteral("rgb(254, 137, 95)")));
    ui->cancelBtn->setText(tr("cancel"));
    ui->finisheBtn->setText(tr("close"));
    ui->setupTipLabel->setText(QString());
    auto *logo = new QLabel(this);
    logo->setFixedSize(140, 30);
    logo->move(25, 15);
    logo->setPixmap(QPixmap(QStringLiteral(":/icon/logo-small.png")));
    connect(ui->titleBar, &HxTitleBar::sigMinClicked, this, &HxSetUpFinishedPage::slotMinClicked);
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxSetUpFinishedPage::sigClosedClicked);
}

HxSetUpFinishedPage::~HxSetUpFinishedPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

void HxSetUpFinishedPage::setResult(int code)
{
    m_result = code;
    if (code == HxUtils::NoError) {
        ui->resultIcon->setPixmap(QPixmap(QStringLiteral(":/icon/setup-success.png")));
        ui->setupTipLabel->setText(tr("setup success"));
        ui->finisheBtn->setText(tr("Immediate experience"));
    } else if (code == HxUtils::DownloadError) {
        ui->resultIcon->setPixmap(QPixmap(QStringLiteral(":/icon/setup-fail.png")));
        ui->setupTipLabel->setText(tr("download fail"));
        ui->cancelBtn->show();
        ui->cancelBtn->setText(tr("cancel"));
        ui->finisheBtn->setText(tr("redownload"));
    } else {
        ui->resultIcon->setPixmap(QPixmap(QStringLiteral(":/icon/setup-fail.png")));
        ui->setupTipLabel->setText(tr("setup fail"));
        ui->cancelBtn->hide();
        ui->finisheBtn->setText(tr("close"));
    }
}

void HxSetUpFinishedPage::on_finisheBtn_clicked()
{
    if (m_result == HxUtils::DownloadError)
        emit sigReDownload();
    else
        emit sigClosedClicked();
}

void HxSetUpFinishedPage::on_cancelBtn_clicked()
{
    emit sigClosedClicked();
}
