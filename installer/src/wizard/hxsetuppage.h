#pragma once

#include "hxwizardpage.h"

namespace Ui {
class HxSetUpPage;
}

// Page 0: the product's name, a picture, the status text and the progress.
class HxSetUpPage : public HxWizardPage
{
    Q_OBJECT

public:
    explicit HxSetUpPage(QWidget *window, QWidget *parent = nullptr);
    ~HxSetUpPage() override;

    void setProgress(int percent);
    void setStatusText(const QString &text);
    void setCloseEnabled(bool enabled);

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();

private:
    Ui::HxSetUpPage *ui;
};
