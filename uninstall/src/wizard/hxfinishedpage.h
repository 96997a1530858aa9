#pragma once

#include "hxwizardpage.h"

namespace Ui {
class HxFinishedPage;
}

// Page 2: the farewell, and a line saying so when the installation was not
// removed or not wholly.
class HxFinishedPage : public HxWizardPage
{
    Q_OBJECT

public:
    explicit HxFinishedPage(QWidget *window, QWidget *parent = nullptr);
    ~HxFinishedPage() override;

    // success: the line stays hidden. Otherwise it names the folder that
    // stayed behind, or says that nothing was removed when there is none.
    void setOutcome(bool success, const QString &leftBehind);

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();

public Q_SLOTS:
    void on_exitBtn_clicked();

private:
    Ui::HxFinishedPage *ui;
};
