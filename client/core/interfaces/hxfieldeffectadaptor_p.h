#pragma once

#include "hxfieldeffectadaptor.h"

class HxFieldEffectAdaptorPrivate
{
public:
    explicit HxFieldEffectAdaptorPrivate(HxFieldEffectAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxFieldEffectAdaptorPrivate() = default;

    HxFieldEffectAdaptor *const q_ptr;
    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QUrl source = QUrl();
    double volume = 100.0;
    double duration = 0.0;
    double position = 0.0;
};
