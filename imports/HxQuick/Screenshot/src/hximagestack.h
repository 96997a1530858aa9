#pragma once

#include <QObject>
#include <QPixmap>
#include <QScopedPointer>

class HxImageStackPrivate;

// The board's undo history: its pictures, oldest first. It holds at most
// maximum + 1 pictures (so that `maximum` undos are possible); a push onto a
// full stack drops the oldest picture, never the recent history.
class HxImageStack : public QObject
{
    Q_OBJECT

public:
    // A maximum of 0 or less gives 20.
    explicit HxImageStack(int maximum, QObject *parent = nullptr);
    ~HxImageStack() override;

    void push(const QPixmap &picture);
    // The last picture, removed; a null picture when the stack is empty.
    QPixmap pop();
    // The last picture (a copy); a null picture when the stack is empty.
    QPixmap top() const;
    int count() const;
    int maximum() const;
    void clear();

private:
    Q_DECLARE_PRIVATE(HxImageStack)
    QScopedPointer<HxImageStackPrivate> d_ptr;
};
