#pragma once

#include <QPointer>
#include <QWidget>

// A page of a wizard window: painted with the background picture and its
// grey frame, and minimising the window it was built for.
class HxWizardPage : public QWidget
{
    Q_OBJECT

public:
    explicit HxWizardPage(QWidget *window, QWidget *parent = nullptr);

public Q_SLOTS:
    void slotMinClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_window;
};
