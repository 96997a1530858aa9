/*
 * Connects one HxUpdate at a time to the pages. resetStatus() makes it and wires its signals,
 * setTempPath() starts it, and onUpdateFinished() either launches the program or shows the result
 * page. From there reDownload() puts a new HxUpdate in place of the old one and starts over.
 * Closing during a run suspends it and asks first; a no lets it go on.
 */
#include "mainwindow.h"

#include "hxgiveuppage.h"
#include "hxsetupfinishedpage.h"
#include "hxsetuppage.h"
#include "hxupdate.h"

#include <QCoreApplication>
#include <QDebug>

MainWindow::MainWindow(QWidget *parent)
    : HxWizardWindow(QSize(600, 450), parent)
{
    // The pages come before resetStatus(), which connects the update to them, and the title needs
    // the update made there.
    m_setUpPage = new HxSetUpPage(this, this);
    m_finishedPage = new HxSetUpFinishedPage(this, this);
    // Made without a parent so that it is a window of its own; the destructor therefore has to
    // delete it.
    m_giveUpPage = new HxGiveUpPage;
    resetStatus();
    setWindowTitle(m_update->desktopLink());
    // The order gives the page numbers used with slotShowPage(): 0 for the progress, 1 for the
    // result.
    addPage(m_setUpPage);
    addPage(m_finishedPage);

    connect(m_finishedPage, &HxSetUpFinishedPage::sigClosedClicked, this, &MainWindow::slotCloseApp);
    connect(m_setUpPage, &HxSetUpPage::sigClosedClicked, this, &MainWindow::requestGiveUp);
    connect(m_giveUpPage, &HxGiveUpPage::sig_accept, this, [] {
        qDebug() << "HxGiveUpPage::sig_accept  app quit";
        QCoreApplication::quit();
    });
    // Undoes requestGiveUp(): the suspension is lifted before the download is called on again.
    // m_update is read when the signal comes, so this still works after resetStatus() has replaced
    // the object.
    connect(m_giveUpPage, &HxGiveUpPage::sig_cancel, this, [this] {
        qDebug() << "HxGiveUpPage::sig_cancel  cancel suspend";
        m_update->setSuspend(false);
        m_update->slot_downLoadFile();
    });
    connect(m_finishedPage, &HxSetUpFinishedPage::sigReDownload, this, &MainWindow::reDownload);
}

MainWindow::~MainWindow()
{
    delete m_update;
    delete m_giveUpPage;
}

void MainWindow::setAppExecPath(const QString &path)
{
    qDebug() << "MainWindow::setAppExecPath" << path;
    m_update->setAppExecPath(path);
}

void MainWindow::setArgForApp(const QString &argument)
{
    m_update->setArgForApp(argument);
}

void MainWindow::setTempPath(const QString &path)
{
    m_update->setTempPath(path);
    m_update->downFileCheckConfig();
}

void MainWindow::resetStatus()
{
    qDebug() << "MainWindow::resetStatus";
    if (m_update) {
        // Cut off first, so that nothing the old update emits while it is deleted reaches the
        // window.
        m_update->disconnect();
        delete m_update;
    }
    m_update = new HxUpdate;
    connect(m_update, &HxUpdate::percentChanged, m_setUpPage, &HxSetUpPage::setProgress);
    connect(m_update, &HxUpdate::statusChanged, this, &MainWindow::onStatusChanged);
    connect(m_update, &HxUpdate::sig_updateFinished, this, &MainWindow::onUpdateFinished);
    connect(m_update, &HxUpdate::waitingForServer, this, [this](int seconds) {
        // A count above 0 replaces the status line, 7 giving "waited 7 s"; 0 puts the current
        // step's text back.
        m_setUpPage->setStatusText(seconds > 0
                                       ? tr("The server is not answering, waited %1 s...").arg(seconds)
                                       : m_statusText);
    });
}

void MainWindow::onStatusChanged(HxUtils::Status status)
{
    // Each step counts from 0 again. Closing is allowed only while checking and downloading, not
    // once files are being unpacked or installed.
    m_setUpPage->setProgress(0);
    switch (status) {
    case HxUtils::CheckConfig:
    case HxUtils::Downloading:
        m_setUpPage->setCloseEnabled(true);
        m_statusText = tr("Downloading, please waiting...");
        m_setUpPage->setStatusText(m_statusText);
        break;
    case HxUtils::Unzipping:
        m_setUpPage->setCloseEnabled(false);
        m_statusText = tr("Unzipping, please waiting...");
        m_setUpPage->setStatusText(m_statusText);
        break;
    case HxUtils::Installing:
        m_setUpPage->setCloseEnabled(false);
        m_statusText = tr("Installing, please waiting...");
        m_setUpPage->setStatusText(m_statusText);
        break;
    }
}

void MainWindow::onUpdateFinished(bool success, HxUtils::ErrorCode error)
{
    qDebug() << Q_FUNC_INFO << (success ? "true" : "false") << int(error);
    if (success) {
        m_update->invokeApp();
        return;
    }
    // A give-up question left open would resume a run that has ended.
    m_giveUpPage->hide();
    m_finishedPage->setResult(error);
    m_finishedPage->setCause(m_update->failureCause());
    slotShowPage(1);
}

void MainWindow::requestGiveUp()
{
    qDebug() << "HxSetUpPage::sig ClosedClicked , show giveup page "
             << (m_giveUpPage->isVisible() ? "true" : "false");
    // A second click on the cross while the question is open changes nothing.
    if (m_giveUpPage->isVisible())
        return;
    m_giveUpPage->show();
    m_update->setSuspend(true);
}

void MainWindow::reDownload()
{
    // Copied out first, because resetStatus() deletes the object that holds them.
    const QString install = m_update->appExecPath();
    const QString work = m_update->tempPath();
    const QString argument = m_update->argForApp();
    resetStatus();
    slotShowPage(0);
    m_setUpPage->setProgress(0);
    m_update->setAppExecPath(install);
    m_update->setTempPath(work);
    m_update->setArgForApp(argument);
    // Started last, with paths and argument in place. The window's own setTempPath() is not used
    // above, as it would start the run before the argument is set.
    m_update->downFileCheckConfig();
}
