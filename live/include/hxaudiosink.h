#pragma once

#include "mivonlive_export.h"

#include <QObject>
#include <QtGlobal>

class HxMediaSource;

// Receives the audio blocks of the sources it is added to (HxMediaSource::
// addSink). A QObject that implements it lists it in Q_INTERFACES, so that the
// source finds it through qt_metacast.
//
// Blocks are interleaved signed 16-bit PCM; `data` is valid only during the
// call. The call is always made on the source's thread.
class MIVONLIVE_EXPORT HxAudioSink
{
public:
    virtual void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) = 0;

protected:
    // Never deleted through the interface.
    ~HxAudioSink() = default;
};

#define HxAudioSink_iid "com.mivon.HxAudioSink"
Q_DECLARE_INTERFACE(HxAudioSink, HxAudioSink_iid)
