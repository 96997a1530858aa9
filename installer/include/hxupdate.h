#pragma once

#include <QObject>
#include <QScopedPointer>

class HxUpdatePrivate;

// Brings an installation up to date from the server's file-check list. This
// is the frame the update steps hang on; its private object already reads the
// lists and builds the plan.
class HxUpdate : public QObject
{
    Q_OBJECT

public:
    explicit HxUpdate(QObject *parent = nullptr);
    ~HxUpdate() override;

protected:
    HxUpdate(HxUpdatePrivate &dd, QObject *parent);
    QScopedPointer<HxUpdatePrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxUpdate)
    Q_DISABLE_COPY(HxUpdate)
};
