/*
 * Shows how a run ended and offers what can follow. setResult() picks icon, text and buttons and
 * decides whether finisheBtn means a new download; setCause() then adds the reason and may
 * withdraw that offer. Call them in this order: setCause() reads the stored result, and
 * setResult() hides the reason line again. The clicks leave the page only as signals.
 */
#include "hxsetupfinishedpage.h"
#include "ui_hxsetupfinishedpage.h"

#include "hxpagestyle.h"
#include "hxutils.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

HxSetUpFinishedPage::HxSetUpFinishedPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxSetUpFinishedPage)
{
    ui->setupUi(this);
    setFixedSize(600, 450);
    // The picture area gets what the title bar and the button row leave of the page's 450 pixels.
    ui->bgImgWdg->setFixedHeight(450 - ui->titleBar->height() - ui->actionWdg->height());
    ui->cancelBtn->setStyleSheet(HxPageStyle::whiteButton());
    // Deeper than the page's own orange, so that the button does not read as
    // a disabled one.
    ui->finisheBtn->setStyleSheet(HxPageStyle::accentButton(22, QStringLiteral("rgb(226, 70, 20)"))
                                  + QStringLiteral("QPushButton:hover{background-color:rgb(200, 58, 14);}"));
    ui->cancelBtn->setText(tr("cancel"));
    ui->finisheBtn->setText(tr("close"));
    ui->setupTipLabel->setText(QString());
    // Under the result: why it failed.
    m_reasonLabel = new QLabel(ui->bgImgWdg);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_reasonLabel->setAlignment(Qt::AlignCenter);
    m_reasonLabel->setStyleSheet(
        QStringLiteral("font-size:18px;color:#ffffff;font-family:\"Microsoft YaHei\";"));
    // Index 3 puts the label behind the first three items of the layout. With another kind of
    // layout the cast gives null and the label is not laid out.
    if (auto *layout = qobject_cast<QVBoxLayout *>(ui->bgImgWdg->layout()))
        layout->insertWidget(3, m_reasonLabel);
    m_reasonLabel->hide();
    // Not part of a layout: it keeps its fixed place at 25, 15 and is deleted with the page as its
    // child.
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

QString HxSetUpFinishedPage::causeText(HxUtils::FailureCause cause)
{
    // Without a default branch the compiler can warn when a new cause gets no text. An unknown
    // cause falls through to the empty string, which setCause() takes as the sign to hide the
    // line.
    switch (cause) {
    case HxUtils::NoConnection:
        return tr("No connection to the update server");
    case HxUtils::ConnectionLost:
        return tr("The connection to the server was lost");
    case HxUtils::ServerNotAnswering:
        return tr("The server is not answering");
    case HxUtils::ServerFileMissing:
        return tr("The file is missing on the server");
    case HxUtils::ServerFileDamaged:
        return tr("The file on the server is damaged");
    case HxUtils::UntrustedServer:
        return tr("The update server cannot be trusted");
    case HxUtils::DiskFull:
        return tr("The disk is full");
    case HxUtils::WriteFailed:
        return tr("The files cannot be written");
    case HxUtils::UnknownCause:
        break;
    }
    return QString();
}

void HxSetUpFinishedPage::setCause(HxUtils::FailureCause cause)
{
    const QString text = causeText(cause);
    m_reasonLabel->setText(text);
    m_reasonLabel->setVisible(!text.isEmpty());
    // A damaged file, a missing one or a full disk stays so however often
    // it is fetched again.
    if (m_result == HxUtils::DownloadError && cause != HxUtils::UnknownCause && !HxUtils::isTransient(cause)) {
        // From here on_finisheBtn_clicked() emits sigClosedClicked instead of sigReDownload, so
        // the caption changes with the flag and the second button, which would do the same, goes.
        m_offerRedownload = false;
        ui->cancelBtn->hide();
        ui->finisheBtn->setText(tr("close"));
    }
}

void HxSetUpFinishedPage::setResult(int code)
{
    m_result = code;
    m_offerRedownload = code == HxUtils::DownloadError;
    m_reasonLabel->hide();
    if (code == HxUtils::NoError) {
        ui->resultIcon->setPixmap(QPixmap(QStringLiteral(":/icon/setup-success.png")));
        ui->setupTipLabel->setText(tr("setup success"));
        ui->finisheBtn->setText(tr("Immediate experience"));
    } else if (code == HxUtils::DownloadError) {
        ui->resultIcon->setPixmap(QPixmap(QStringLiteral(":/icon/setup-fail.png")));
        ui->setupTipLabel->setText(tr("download fail"));
        // The page is used again after a new download, and an earlier result or setCause() may
        // have hidden this button.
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

// setupUi() connects this slot by its name, on_ plus the object's name plus the signal's; renaming
// the button or the slot alone would cut the connection without a compile error.
void HxSetUpFinishedPage::on_finisheBtn_clicked()
{
    if (m_offerRedownload)
        emit sigReDownload();
    else
        emit sigClosedClicked();
}

void HxSetUpFinishedPage::on_cancelBtn_clicked()
{
    emit sigClosedClicked();
}
