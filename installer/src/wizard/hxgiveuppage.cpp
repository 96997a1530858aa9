/*
 * Asks one question in a frameless window and turns the answer into a signal. The title bar's
 * cross and the cancel button share cancel(), so closing by the cross counts as a no. Either way
 * the window closes first and the signal follows, so a receiver finds the question already gone.
 */
#include "hxgiveuppage.h"
#include "ui_hxgiveuppage.h"

#include "hxpagestyle.h"

#include <QDebug>
#include <QPainter>
#include <QStyleOption>

HxGiveUpPage::HxGiveUpPage(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::HxGiveUpPage)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(560, 224);
    setStyleSheet(QStringLiteral("#HxGiveUpPage{background-color:#ffffff;border-radius:4px;"
                                 "border:1px solid #80808080;}"));
    ui->titleBar->setMinVisible(false);
    // The pages' white cross would vanish on the dialog's white.
    ui->titleBar->setCloseIcon(QStringLiteral(":/icon/close-dark.png"));
    ui->tipIconLabel->setPixmap(QPixmap(QStringLiteral(":/icon/warning.png")));
    ui->tipTextLabel->setText(tr("Sure give up update?"));
    ui->cancelBtn->setText(tr("Cancel"));
    ui->accepteBtn->setText(tr("Accept"));
    ui->cancelBtn->setStyleSheet(HxPageStyle::whiteButton());
    ui->accepteBtn->setStyleSheet(HxPageStyle::accentButton());
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxGiveUpPage::cancel);
    connect(ui->cancelBtn, &QPushButton::clicked, this, &HxGiveUpPage::cancel);
    connect(ui->accepteBtn, &QPushButton::clicked, this, [this] {
        close();
        emit sig_accept();
    });
}

HxGiveUpPage::~HxGiveUpPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

void HxGiveUpPage::cancel()
{
    close();
    emit sig_cancel();
}

// Qt does not draw a style sheet's background and border for a plain QWidget subclass by itself;
// without this the white box set in the constructor would be missing.
void HxGiveUpPage::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
