#pragma once

#include "hxutils.h"
#include "hxwizardpage.h"

class QLabel;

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
    // The cause in a short line under the result; a new download is offered
    // only for a cause it can mend.
    void setCause(HxUtils::FailureCause cause);
    static QString causeText(HxUtils::FailureCause cause);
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
    bool m_offerRedownload = false;
    QLabel *m_reasonLabel = nullptr;
};
