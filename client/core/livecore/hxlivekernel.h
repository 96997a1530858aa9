#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QSize>
#include <QString>

class HxLiveKernelPrivate;

// The live-core process's media graph: the microphone, the mixer, the RTMP
// push and pull streams, the WebRTC streams of the call to the stage and the
// three players, wired to the replicas of the live configuration, the
// players and the kernel in both directions.
//
// On top of the wiring it runs the push's pictures: a capture tick (10 ms)
// takes the newest frame from the push frame block, or, while a desktop
// window is shared, that window's area of the screen, and converts it to
// I420; a present tick (30, 40 or 60 ms by resolution) hands the newest
// converted frame to the RTMP and WebRTC push streams. Both run exactly
// while the push is switched on.
//
// Needs the process's replicas (live config, audio player, field effect,
// video player, kernel); everything runs on the GUI thread.
class HxLiveKernel : public QObject
{
    Q_OBJECT

public:
    explicit HxLiveKernel(QObject *parent = nullptr);
    ~HxLiveKernel() override;

    void captureFrame();
    void presentFrame();
    void setPushResolution(const QSize &size);
    void setPushMemoryName(const QString &name);
    void setDesktopShareHwnd(int id);
    void switchTicks(bool on);
    void restartCapturer();

protected:
    HxLiveKernel(HxLiveKernelPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxLiveKernelPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLiveKernel)
};
