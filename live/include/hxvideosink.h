#pragma once

#include "mivonlive_export.h"

#include <QObject>
#include <QtGlobal>

class HxMediaSource;

// Receives the pictures of the sources it is added to (HxMediaSource::
// addSink). A QObject that implements it lists it in Q_INTERFACES, so that the
// source finds it through qt_metacast.
//
// Pictures are packed I420 (Y, then U, then V); `data` is valid only during
// the call. The call is always made on the source's thread.
class MIVONLIVE_EXPORT HxVideoSink
{
public:
    virtual void presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size) = 0;

protected:
    // Never deleted through the interface.
    ~HxVideoSink() = default;
};

#define HxVideoSink_iid "com.mivon.HxVideoSink"
Q_DECLARE_INTERFACE(HxVideoSink, HxVideoSink_iid)
