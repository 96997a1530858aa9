#pragma once

#include "mivonlive_export.h"

#include <QObject>
#include <QScopedPointer>

class HxMediaObjectPrivate;

// The base of every media class of the library.
//
// The first media object of a process initialises the media SDK and
// registers its info and log callbacks; the last one to go waits for the
// global thread pool (where streams set up and tear down their SDK handles)
// and uninitialises the SDK. SDK info events reach the object they belong
// to as mediaEvent() calls on the object's own thread; SDK log lines reach
// the Qt log as "MEDIASDK: ..." under "Hx.MediaObject".
//
// Media objects are created and destroyed on the thread they live on. An
// object that is gone is never reached by an SDK callback or event again,
// however late the SDK delivers it.
class MIVONLIVE_EXPORT HxMediaObject : public QObject
{
    Q_OBJECT

public:
    ~HxMediaObject() override;

    bool event(QEvent *event) override;

protected:
    HxMediaObject(HxMediaObjectPrivate &d, QObject *parent);

    // A live player's measurement (kind 7: bytes per second).
    virtual void mediaEvent(int kind, int value);
    // Any other SDK info event, by its code.
    virtual void mediaEvent(int code);

    const QScopedPointer<HxMediaObjectPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxMediaObject)
    Q_DISABLE_COPY(HxMediaObject)
};
