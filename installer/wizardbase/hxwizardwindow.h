#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}
class QStackedLayout;

// The frame of the installer's and the uninstaller's windows: frameless and
// of one fixed size, its pages lying over each other on the central widget,
// dragged with the left button wherever no child takes the mouse.
class HxWizardWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HxWizardWindow(const QSize &size, QWidget *parent = nullptr);
    ~HxWizardWindow() override;

public Q_SLOTS:
    // Shows the page of that index; an index past the last page is ignored.
    void slotShowPage(int index);
    void slotCloseApp();

protected:
    // Puts the page behind those added before; the first stays current.
    void addPage(QWidget *page);
    int pageCount() const;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::MainWindow *ui;
    QStackedLayout *m_stack = nullptr;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
};
