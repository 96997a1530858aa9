/*
 * Ties the three pages to the removal engine. The question page's signal starts the engine, the
 * engine's percentage feeds the progress page, and its end brings up the farewell with the
 * outcome. The folder to remove has to be set before the user confirms, since it is passed to the
 * engine at that moment.
 */
#include "mainwindow.h"

#include "hxfinishedpage.h"
#include "hxinitalpage.h"
#include "hxuninstall.h"
#include "hxuninstallingpage.h"

#include <QDebug>

// The macro must be expanded outside any namespace. It keeps resources linked in from a static
// library from being dropped.
static void initWizardResources()
{
    Q_INIT_RESOURCE(uninstall);
    Q_INIT_RESOURCE(uninstall_translation);
}

MainWindow::MainWindow(QWidget *parent)
    : HxWizardWindow(QSize(600, 380), parent)
{
    initWizardResources();
    // What the task bar and the window list show; the form's is a placeholder.
    setWindowTitle(tr("Uninstall hx live"));
    m_initalPage = new HxInitalPage(this, this);
    m_uninstallingPage = new HxUninstallingPage(this, this);
    m_finishedPage = new HxFinishedPage(this, this);
    m_engine = new HxUninstall(this);
    // The order of these calls gives the numbers slotShowPage() takes: 0 the question, 1 the
    // progress, 2 the farewell.
    addPage(m_initalPage);
    addPage(m_uninstallingPage);
    addPage(m_finishedPage);

    connect(m_initalPage, &HxInitalPage::sigClosedClicked, this, &MainWindow::slotCloseApp);
    connect(m_uninstallingPage, &HxUninstallingPage::sigClosedClicked, this, &MainWindow::slotCloseApp);
    connect(m_finishedPage, &HxFinishedPage::sigClosedClicked, this, &MainWindow::slotCloseApp);
    connect(m_initalPage, &HxInitalPage::sigBeginUninstall, this, &MainWindow::beginUninstall);
    connect(m_engine, &HxUninstall::sigFinished, this, &MainWindow::showFinished);
    connect(m_engine, &HxUninstall::percentChanged, this,
            [this] { m_uninstallingPage->setProgress(m_engine->percent()); });
}

MainWindow::~MainWindow()
{
    qDebug() << "MainWindow::~MainWindow";
}

void MainWindow::setUninstallDir(const QString &folder)
{
    m_uninstallDir = folder;
}

void MainWindow::beginUninstall()
{
    qDebug() << "mainwindow begin uninstall";
    m_engine->setUninstallDir(m_uninstallDir);
    m_engine->uninstall();
    slotShowPage(1);
}

void MainWindow::showFinished(bool success)
{
    // The signal carries only success, so the folder that stayed is asked of the engine.
    m_finishedPage->setOutcome(success, m_engine->leftBehind());
    slotShowPage(2);
}
