/*
 * Builds the farewell page and words it by the removal's outcome. The constructor fills in the
 * texts for a complete removal, so setOutcome() has nothing to write on success and overwrites the
 * headline otherwise. The exit button and the title bar's close button both end in
 * sigClosedClicked, which MainWindow connects to slotCloseApp().
 */
#include "hxfinishedpage.h"
#include "ui_hxfinishedpage.h"

#include "hxpagestyle.h"
#include "hxuninstallpages.h"

#include <QDebug>

HxFinishedPage::HxFinishedPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxFinishedPage)
{
    ui->setupUi(this);
    setFixedSize(600, 380);
    HxUninstallPages::styleTitleBar(ui->titleBar);
    ui->exitBtn->setStyleSheet(HxPageStyle::accentButton(16, QStringLiteral("rgb(255, 87, 34)")));
    ui->toptipLabel->setText(tr("va vire already uninstall"));
    ui->bottomtipLabel->setText(tr("We are constantly improving. Welcome to use again hx live"));
    ui->exitBtn->setText(tr("uninstall finished"));
    // The failure texts can be long because they may carry a folder path: they wrap within 520 of
    // the page's 600 pixels.
    ui->leftBehindLabel->setWordWrap(true);
    ui->leftBehindLabel->setMaximumWidth(520);
    ui->leftBehindLabel->setText(QString());
    ui->leftBehindLabel->hide();
    connect(ui->titleBar, &HxTitleBar::sigMinClicked, this, &HxFinishedPage::slotMinClicked);
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxFinishedPage::sigClosedClicked);
}

HxFinishedPage::~HxFinishedPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

// An empty leftBehind with success false means no installation was found; otherwise the path
// replaces %1 in the line.
void HxFinishedPage::setOutcome(bool success, const QString &leftBehind)
{
    if (success) {
        ui->leftBehindLabel->hide();
        return;
    }
    // The headline must not say the program is gone when it is not.
    if (leftBehind.isEmpty()) {
        ui->toptipLabel->setText(tr("Nothing to uninstall"));
        ui->bottomtipLabel->hide();
        ui->exitBtn->setText(tr("close"));
        ui->leftBehindLabel->setText(tr("No installation was found here; nothing was removed."));
    } else {
        ui->toptipLabel->setText(tr("Not completely uninstalled"));
        ui->leftBehindLabel->setText(tr("Some files could not be removed and remain in %1").arg(leftBehind));
    }
    ui->leftBehindLabel->show();
}

// setupUi() connects this slot by its name, so it must keep matching the button's object name in
// the form.
void HxFinishedPage::on_exitBtn_clicked()
{
    emit sigClosedClicked();
}
