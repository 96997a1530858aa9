/*
 * Paints the shared background and minimises the window, whose QPointer turns null once the window
 * is destroyed.
 */
#include "hxwizardpage.h"

#include "hxpagestyle.h"

HxWizardPage::HxWizardPage(QWidget *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
}

void HxWizardPage::slotMinClicked()
{
    if (m_window)
        m_window->showMinimized();
}

void HxWizardPage::paintEvent(QPaintEvent *)
{
    HxPageStyle::paintBackground(this);
}
