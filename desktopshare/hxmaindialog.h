#pragma once

#include <QDialog>
#include <QScopedPointer>

class HxMainDialogPrivate;

// The share overlay. It reports each decision of the teacher by setting its
// window title to one word: "Select" (a mode was confirmed), "Start"
// (sharing begins; this window's region is captured), "Cancel" (given up
// before sharing) and "Stop" (sharing ended). A fresh dialog serves one share.
//
// While the dialog is open, Escape is taken from the whole desktop; the key
// is released once everything closes.
class HxMainDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HxMainDialog(QWidget *parent = nullptr);
    ~HxMainDialog() override;

public Q_SLOTS:
    void slotShowDialog();
    void slotNetworkStatusChanged(bool status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxMainDialog)
    QScopedPointer<HxMainDialogPrivate> d_ptr;
};
