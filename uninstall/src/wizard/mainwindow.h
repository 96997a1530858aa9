#pragma once

#include "hxwizardwindow.h"

class HxFinishedPage;
class HxInitalPage;
class HxUninstall;
class HxUninstallingPage;

// The uninstaller's frameless 600x380 window: the question, the progress of
// the removal and the farewell. It owns the engine and starts it when the
// user confirms.
class MainWindow : public HxWizardWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The folder the uninstaller was started for, handed to the engine when
    // the user confirms.
    void setUninstallDir(const QString &folder);
    HxUninstall *engine() const { return m_engine; }

private:
    void beginUninstall();
    void showFinished(bool success);

    HxInitalPage *m_initalPage = nullptr;
    HxUninstallingPage *m_uninstallingPage = nullptr;
    HxFinishedPage *m_finishedPage = nullptr;
    HxUninstall *m_engine = nullptr;
    QString m_uninstallDir;
};
