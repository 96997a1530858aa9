/*
 * Declares the page that displays the percentage it is given and passes on the wish to close.
 */
#pragma once

#include "hxwizardpage.h"

namespace Ui {
class HxUninstallingPage;
}

// Page 1: the removal's progress.
class HxUninstallingPage : public HxWizardPage
{
    Q_OBJECT

public:
    explicit HxUninstallingPage(QWidget *window, QWidget *parent = nullptr);
    ~HxUninstallingPage() override;

    void setProgress(int percent);

Q_SIGNALS:
    void sigMinClicked();
    void sigClosedClicked();

private:
    Ui::HxUninstallingPage *ui;
};
