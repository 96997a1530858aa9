#pragma once

#include "hxliveconfigadaptor.h"

#include <QSharedMemory>
#include <QSharedPointer>
#include <QTimer>

class HxLiveConfigAdaptorPrivate
{
public:
    explicit HxLiveConfigAdaptorPrivate(HxLiveConfigAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxLiveConfigAdaptorPrivate() = default;

    // One frame block with what tells it apart: "push" or "pull".
    struct Block
    {
        const char *kind;
        QSharedPointer<QSharedMemory> memory;
    };

    // "push_<w>x<h>_<8 hex>" (or "pull_..."), a fresh name on every call.
    static QString blockName(const char *kind, const QSize &size);
    // Makes, replaces or deletes `block` as `on` and `size` say; returns the
    // name to publish (empty when there is no block).
    static QString updateBlock(Block &block, bool on, const QSize &size, const QString &currentName);

    void updatePushBlock();
    void updatePullBlock();
    void switchPullOffInPlace();
    void cancelPush();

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
    QTimer *pushTimeout = nullptr;
    QString activePusher = QString();
    QVariantMap callRequest = QVariantMap();
    QVariantMap callResponse = QVariantMap();
    QString speakerDeviceName = QString();
    int downFlow = 0;
    int upFlow = 0;
    QSize pushResolution = QSize(960, 540);
    QSize pullResolution = QSize(960, 540);
    Block pushBlock {"push", {}};
    Block pullBlock {"pull", {}};
    HxLiveConfigRouteRequests routes;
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

    Q_DECLARE_PUBLIC(HxLiveConfigAdaptor)
};
