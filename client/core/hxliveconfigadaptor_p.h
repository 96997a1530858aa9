/*
 * Holds the state behind a HxLiveConfigAdaptor as plain public fields with defaults. It has no
 * logic: nothing here checks a range, sends a signal or keeps related fields in step, so code that
 * writes a field has to do that itself.
 */
#pragma once

#include "hxliveconfigadaptor.h"

class HxLiveConfigAdaptorPrivate
{
public:
    /* The pointer is stored and not used, so q may still be under construction. */
    explicit HxLiveConfigAdaptorPrivate(HxLiveConfigAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxLiveConfigAdaptorPrivate() = default;

    HxLiveConfigAdaptor *const q_ptr;
    bool audioDeviceEnabled = false;
    bool videoDeviceEnabled = false;
    QString audioDeviceName = QString();
    QString videoDeviceName = QString();
    double videoMinimumRate = 0.0;
    QSize videoResolution = QSize();
    double videoMaximumRate = 0.0;
    QUrl livePushUrl = QUrl();
    QUrl livePullUrl = QUrl();
    bool sitterMode = false;
    bool activePush = false;
    bool activePull = false;
    QString activePusher = QString();
    /* 960 by 540 is 16:9. These two start as valid sizes, while videoResolution starts as QSize(),
       which Qt treats as invalid (-1 by -1). */
    QSize pushResolution = QSize(960, 540);
    QSize pullResolution = QSize(960, 540);
    QString activePushMemoryName = QString();
    QString activePullMemoryName = QString();
    bool pushing = false;
    bool pulling = false;
    int pushFps = 0;
    int pullFps = 0;
    int sampleVolume = 0;
    bool mixerChannel1Mute = false;
    bool mixerChannel2Mute = false;
    bool mixerChannel3Mute = false;
    int mixerChannel1Volume = 100;
    int mixerChannel2Volume = 100;
    int mixerChannel3Volume = 100;
    bool autoEnterWindow = false;
    QVariantMap callRequest = QVariantMap();
    QVariantMap callResponse = QVariantMap();
    QString speakerDeviceName = QString();
    int downFlow = 0;
    int upFlow = 0;
};
