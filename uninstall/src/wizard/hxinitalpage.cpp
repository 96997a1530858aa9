/*
 * Builds the confirming page and turns its buttons into signals. Cancel and the title bar's close
 * button lead to sigClosedClicked, the uninstall button to sigBeginUninstall. The page removes
 * nothing itself: MainWindow listens to both signals and acts.
 */
#include "hxinitalpage.h"
#include "ui_hxinitalpage.h"

#include "hxpagestyle.h"
#include "hxuninstallpages.h"

#include <QDebug>

HxInitalPage::HxInitalPage(QWidget *window, QWidget *parent)
    : HxWizardPage(window, parent)
    , ui(new Ui::HxInitalPage)
{
    ui->setupUi(this);
    setFixedSize(600, 380);
    HxUninstallPages::styleTitleBar(ui->titleBar);
    HxUninstallPages::addTrashPicture(this);
    ui->cancelBtn->setStyleSheet(HxPageStyle::whiteButton());
    ui->beginUninstallBtn->setStyleSheet(HxPageStyle::accentButton(16, QStringLiteral("rgb(255, 87, 34)")));
    ui->tipLabel1->setText(tr("Are you sure"));
    ui->tipLabel2->setText(tr("uninstall hx live?"));
    ui->cancelBtn->setText(tr("cancel"));
    ui->beginUninstallBtn->setText(tr("uninstall"));
    connect(ui->titleBar, &HxTitleBar::sigMinClicked, this, &HxInitalPage::slotMinClicked);
    connect(ui->titleBar, &HxTitleBar::sigClosedClicked, this, &HxInitalPage::sigClosedClicked);
}

HxInitalPage::~HxInitalPage()
{
    qDebug() << Q_FUNC_INFO;
    delete ui;
}

void HxInitalPage::on_cancelBtn_clicked()
{
    emit sigClosedClicked();
}

// Connected by setupUi() through its name. The button goes dead before the signal is sent, as
// MainWindow::beginUninstall() runs inside the emit.
void HxInitalPage::on_beginUninstallBtn_clicked()
{
    // One removal per run: a second click would stop and delete again.
    ui->beginUninstallBtn->setEnabled(false);
    emit sigBeginUninstall();
}
