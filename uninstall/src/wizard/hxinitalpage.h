/*
 * Declares the page that asks before anything is removed and hands the answer on as a signal.
 */
#pragma once

#include "hxwizardpage.h"

namespace Ui {
class HxInitalPage;
}

// Page 0: the question, with cancel and uninstall.
class HxInitalPage : public HxWizardPage
{
    Q_OBJECT

public:
    explicit HxInitalPage(QWidget *window, QWidget *parent = nullptr);
    ~HxInitalPage() override;

Q_SIGNALS:
    // Sent by cancel and by the title bar's close button.
    void sigClosedClicked();
    void sigBeginUninstall();

public Q_SLOTS:
    void on_cancelBtn_clicked();
    void on_beginUninstallBtn_clicked();

private:
    Ui::HxInitalPage *ui;
};
