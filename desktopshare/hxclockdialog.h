/*
 * Declares a dialog that counts down by itself after startClock and emits signalClockFinished once
 * it reaches zero; stopClock halts the timer without that signal and leaves the dialog open.
 */
#pragma once

#include <QDialog>
#include <QScopedPointer>

class HxClockDialogPrivate;

// The countdown before sharing begins: 3, 2 and 1, each for one second.
class HxClockDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HxClockDialog(QWidget *parent = nullptr);
    ~HxClockDialog() override;

    void startClock();
    void stopClock();
    int count() const;

Q_SIGNALS:
    void signalClockFinished();

public Q_SLOTS:
    void slotTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxClockDialog)
    QScopedPointer<HxClockDialogPrivate> d_ptr;
};
