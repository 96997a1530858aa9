#pragma once

#include "hxaudioplayeradaptor.h"

class HxAudioPlayerAdaptorPrivate
{
public:
    explicit HxAudioPlayerAdaptorPrivate(HxAudioPlayerAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxAudioPlayerAdaptorPrivate() = default;

    HxAudioPlayerAdaptor *const q_ptr;
    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QUrl source = QUrl();
    double volume = 100.0;
    double duration = 0.0;
    double position = 0.0;
};
