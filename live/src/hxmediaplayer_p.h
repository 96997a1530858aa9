#pragma once

#include "hxmediaplayer.h"
#include "hxmediasource_p.h"

class MIVONLIVE_EXPORT HxMediaPlayerPrivate : public HxMediaSourcePrivate
{
    Q_DECLARE_PUBLIC(HxMediaPlayer)

public:
    HxMediaPlayerPrivate();
    ~HxMediaPlayerPrivate() override;

    // The player's protected setter, for the players' private classes.
    void setStatus(HxMediaPlayer::Status value);

    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QUrl source;
    double position = 0;
    double duration = 0;
    QString speakerName;
    double volume = 50.0;
    int speed = 1;
    bool freezeUpdate = false;
    bool autoPlay = false;
};

// Doubles are taken as equal when they differ by no more than a 10^-12 part of
// the smaller of the two.
inline bool hxFuzzyEqual(double a, double b)
{
    return qAbs(a - b) * 1000000000000. <= qMin(qAbs(a), qAbs(b));
}
