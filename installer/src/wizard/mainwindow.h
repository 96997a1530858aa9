#pragma once

#include "hxutils.h"
#include "hxwizardwindow.h"

#include <QPointer>

class HxGiveUpPage;
class HxSetUpFinishedPage;
class HxSetUpPage;
class HxUpdate;

// The installer's frameless 600x450 window: the progress page while the
// update runs, the result page when it fails, and the give-up question.
class MainWindow : public HxWizardWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void setAppExecPath(const QString &path);
    void setArgForApp(const QString &argument);
    // Gives the work folder and starts the update.
    void setTempPath(const QString &path);
    // The running update; for tests that drive the window through it.
    HxUpdate *update() const { return m_update; }

private:
    void resetStatus();
    void onStatusChanged(HxUtils::Status status);
    void onUpdateFinished(bool success, HxUtils::ErrorCode error);
    void requestGiveUp();
    void reDownload();

    HxSetUpPage *m_setUpPage = nullptr;
    HxSetUpFinishedPage *m_finishedPage = nullptr;
    HxGiveUpPage *m_giveUpPage = nullptr;
    HxUpdate *m_update = nullptr;
    QString m_statusText; // of the current step, shown again when data flows
};
