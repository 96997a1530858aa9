/*
 * Holds the playback state behind an HxVideoPlayerAdaptor; until something writes it, the player
 * counts as stopped, without a source, at volume 100.
 */
#pragma once

#include "hxvideoplayeradaptor.h"

class HxVideoPlayerAdaptorPrivate
{
public:
    explicit HxVideoPlayerAdaptorPrivate(HxVideoPlayerAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxVideoPlayerAdaptorPrivate() = default;

    HxVideoPlayerAdaptor *const q_ptr;
    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QUrl source = QUrl();
    double volume = 100.0;
    double duration = 0.0;
    double position = 0.0;
    QString memoryName = QString();
};
