#pragma once

#include "hxwizardpage.h"

namespace Ui {
class HxSetUpFinishedPage;
}

// Page 1: the result of a failed run, with a new download after a download
// failure and a close otherwise.
class HxSetUpFinishedPage : public HxWizardPage
{
    Q_OBJECT

public:
    explicit HxSetUpFinishedPage(QWidget *window, QWidget *parent = nullptr);
    ~HxSetUpFinishedPage() override;

    void setResult(int code);
    int result() const { return m_result; }

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();
    void sigReDownload();

public Q_SLOTS:
    void on_finisheBtn_clicked();
    void on_cancelBtn_clicked();

private:
    Ui::HxSetUpFinishedPage *ui;
    int m_result = 0;
};
