#pragma once

#include <hxmediaplayer.h>

#include <QLoggingCategory>
#include <QUrl>
#include <QtGlobal>

// What the audio player's and the field effect's sources hold: one interface
// under two names. Their private parts take it as their base.
struct HxPlayerState
{
    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QUrl source = QUrl();
    double volume = 100.0;
    double duration = 0.0;
    double position = 0.0;
};

// The setters the two sources share: a changed value is stored, logged on
// `category` and signalled on `q`. The sources' own setSource differ (the
// players exclude each other, an effect stops the one playing) and stay theirs.
namespace HxPlayerSetters {

using Category = const QLoggingCategory &(*)();

template<class Source> void setVolume(Source *q, HxPlayerState &state, double volume, Category category)
{
    if (qFuzzyCompare(state.volume, volume))
        return;
    qCInfo(category, "set volume: %f", volume);
    state.volume = volume;
    emit q->volumeChanged(volume);
}

template<class Source>
void setStatus(Source *q, HxPlayerState &state, HxMediaPlayer::Status status, Category category)
{
    if (state.status == status)
        return;
    switch (status) {
    case HxMediaPlayer::Stopped:
        qCInfo(category, "set status: HxMediaPlayer::Stopped");
        break;
    case HxMediaPlayer::Paused:
        qCInfo(category, "set status: HxMediaPlayer::Paused");
        break;
    case HxMediaPlayer::Playing:
        qCInfo(category, "set status: HxMediaPlayer::Playing");
        break;
    }
    state.status = status;
    emit q->statusChanged(status);
}

template<class Source> void setDuration(Source *q, HxPlayerState &state, double value, Category category)
{
    if (qFuzzyCompare(state.duration, value))
        return;
    qCInfo(category, "set duration: %f", value);
    state.duration = value;
    emit q->durationChanged(value);
}

template<class Source> void setPosition(Source *q, HxPlayerState &state, double value)
{
    if (qFuzzyCompare(state.position, value))
        return;
    state.position = value;
    emit q->positionChanged(value);
}

template<class Source> void play(Source *q, Category category)
{
    qCInfo(category, "emit playRequested()");
    emit q->playRequested();
}

template<class Source> void pause(Source *q, Category category)
{
    qCInfo(category, "emit pauseRequested()");
    emit q->pauseRequested();
}

template<class Source> void stop(Source *q, Category category)
{
    qCInfo(category, "emit stopRequested()");
    emit q->stopRequested();
}

} // namespace HxPlayerSetters
