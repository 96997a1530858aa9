/*
 * Declares a dialog that offers two modes and hands the user's clicks to its owner as signals,
 * leaving it to the owner to close the window.
 */
#pragma once

#include <QDialog>
#include <QScopedPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class HxStartDialogPrivate;

// The share-mode chooser: the whole desktop (row 0) or an area (row 1).
class HxStartDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HxStartDialog(QWidget *parent = nullptr);
    ~HxStartDialog() override;

Q_SIGNALS:
    void signalClose();
    void signalConfirm();
    void signalShareMode(int index);

public Q_SLOTS:
    void slotCurrentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);

private:
    void setUpButtons();
    void setUpModeList();
    // Has to run last of the three, since it puts the widgets made by the other two into the
    // layout.
    void setUpLayout();

    QPushButton *closeButton = nullptr;
    QPushButton *confirmButton = nullptr;
    QLabel *titleLabel = nullptr;
    QListWidget *modeList = nullptr;

    Q_DECLARE_PRIVATE(HxStartDialog)
    QScopedPointer<HxStartDialogPrivate> d_ptr;
};
