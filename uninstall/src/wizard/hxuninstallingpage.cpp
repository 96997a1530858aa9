/*
 * Shows how far the removal has come and takes no part in it. MainWindow calls setProgress()
 * whenever the engine reports a new percentage, and closing goes out as sigClosedClicked. The page
 * keeps no number of its own beyond what its widgets show.
 */
#include "hxuninstallingpage.h"
#include "ui_hxuninstallingpage.h"

#include "hxuninstallpages.h"

#include <QDebug>

HxUninstallingPage::HxUninstallingPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxUninstallingPage)
{
    ui->setupUi(this);
    setFixedSize(600, 380);
    HxUninstallPages::styleTitleBar(ui->titleBar);
    HxUninstallPages::addTrashPicture(this);
    // It shows progress; a user dragging it would only make it lie.
    ui->progressBar->setEnabled(false);
    ui->uninstallingLabel->setText(tr("uninstalling..."));
    // Blank until the first setProgress(), which writes for example 42% for 42.
    ui->progressLabel->setText(QString());
    connect(ui->titleBar, &HxTitleBar::sigMinClicked, this, &HxUninstallingPage::slotMinClicked);
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxUninstallingPage::sigClosedClicked);
}

HxUninstallingPage::~HxUninstallingPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

void HxUninstallingPage::setProgress(int percent)
{
    ui->progressBar->setValue(percent);
    ui->progressLabel->setText(QStringLiteral("%1%").arg(percent));
}
