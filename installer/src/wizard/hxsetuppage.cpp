/*
 * Displays a running update and keeps no state of the run itself. The owner pushes percentage,
 * status line and whether closing is allowed through the setters; a click on the cross goes back
 * out as a signal.
 */
#include "hxsetuppage.h"
#include "ui_hxsetuppage.h"

#include "hxpagestyle.h"

#include <QDebug>

HxSetUpPage::HxSetUpPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxSetUpPage)
{
    ui->setupUi(this);
    setFixedSize(600, 450);
    ui->bgImgWdg->setFixedHeight(450 - ui->titleBar->height() - ui->setupactionWdg->height());
    ui->iconLabel->setPixmap(QPixmap(QStringLiteral(":/icon/setup-progress.png")));
    ui->bigTextLabel->setText(tr("Mivon live"));
    ui->littleTextlabel->setText(tr("More fluent, dexterous, stable"));
    ui->progressPercentLabel->setText(QStringLiteral("0%"));
    ui->setupingLable->setText(QString());
    ui->progressBar->setEnabled(false);
    // A long status line gives way; "100%" is never cut.
    ui->setupingLable->setMinimumWidth(1);
    // The style sheet's font is applied when the label is polished; measured earlier, the width
    // could be that of another font.
    ui->progressPercentLabel->ensurePolished();
    ui->progressPercentLabel->setMinimumWidth(
        ui->progressPercentLabel->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 2);
    connect(ui->titleBar, &HxTitleBar::sigMinClicked, this, &HxSetUpPage::slotMinClicked);
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxSetUpPage::sigClosedClicked);
}

HxSetUpPage::~HxSetUpPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

void HxSetUpPage::setProgress(int percent)
{
    // QProgressBar ignores a value outside its range while the label prints any number, so the two
    // agree only within that range.
    ui->progressBar->setValue(percent);
    ui->progressPercentLabel->setText(QStringLiteral("%1%").arg(percent));
}

void HxSetUpPage::setStatusText(const QString &text)
{
    ui->setupingLable->setText(text);
}

void HxSetUpPage::setCloseEnabled(bool enabled)
{
    // The title bar takes state and picture separately, so both change here together.
    ui->titleBar->setCloseEnabled(enabled);
    ui->titleBar->setCloseIcon(enabled ? QStringLiteral(":/icon/close-button.png")
                                       : QStringLiteral(":/icon/close-button-disabled.png"));
}
