/*
 * Creates the media objects, wires them to the process's replicas and drives the push's pictures
 * from two timers. Audio sources feed the mixer, and the mixer feeds the RTMP push. Pictures pass
 * through syncFrame: captureFrame() overwrites it and presentFrame() hands it to both push
 * streams. buildGraph() has to run first, since the bind steps use the objects it creates. Most
 * bindings connect a change signal and then copy the replica's current value, because the signal
 * alone would miss a value set earlier.
 */
#include "hxlivekernel.h"
#include "hxlivekernel_p.h"

#include "hxaudioplayerreplica.h"
#include "hxdesktopcapture.h"
#include "hxfieldeffectreplica.h"
#include "hxkernelreplica.h"
#include "hxliveconfigreplica.h"
#include "hxvideoplayerreplica.h"

#include <hxaudiocapturerwebrtc.h>
#include <hxaudiomixer.h>
#include <hxaudioplayer.h>
#include <hxcapturedevices.h>
#include <hxpullstream.h>
#include <hxpullstreamwebrtc.h>
#include <hxpushstream.h>
#include <hxpushstreamwebrtc.h>
#include <hxvideocapturer.h>
#include <hxvideoplayer.h>

#include <QDateTime>
#include <QTimer>

#include <cstring>
#include <type_traits>

Q_LOGGING_CATEGORY(lcLiveKernel, "Hx.LiveKernel")

namespace {

// Shorter than the shortest present interval, 30 ms, so that a present tick finds a recently
// captured picture.
constexpr int CaptureIntervalMs = 10;
// Applies until setPushResolution() meets a size that presentInterval() lists.
constexpr int FirstPresentIntervalMs = 60;

// An I420 frame that shows black rather than whatever the memory held.
void fillBlack(QByteArray &i420, int width, int height)
{
    // The Y plane comes first, one byte a pixel, and both chroma planes follow. In video range 16
    // is black and 128 is neutral chroma; zeros throughout would show green. At 1280 x 720 that is
    // 921600 bytes of luma and 460800 of chroma.
    const int luma = width * height;
    std::memset(i420.data(), 16, size_t(luma));
    std::memset(i420.data() + luma, 128, size_t(i420.size() - luma));
}

// Wires one player to its replica: state reports go from player to replica, while source, volume
// and playback requests go from replica to player. The current source and volume are applied
// before playback is resumed, so play() already has both.
template<typename Player, typename Replica> void bindPlayer(Player *player, Replica *replica)
{
    QObject::connect(player, &HxMediaPlayer::statusChanged, replica, &Replica::setStatus);
    QObject::connect(player, &HxMediaPlayer::durationChanged, replica, &Replica::setDuration);
    QObject::connect(player, &HxMediaPlayer::positionChanged, replica, &Replica::setPosition);
    // Decided at compile time, so the video-only connection is never instantiated for the audio
    // players.
    if constexpr (std::is_same<Replica, HxVideoPlayerReplica>::value) {
        QObject::connect(player, &HxVideoPlayer::memoryNameChanged, replica, &Replica::setMemoryName);
        // Clears a name the source may still hold, since this player has not reported a block yet.
        replica->setMemoryName(QString());
    }
    QObject::connect(replica, &Replica::sourceChanged, player, &HxMediaPlayer::setSource);
    if constexpr (std::is_same<Replica, HxVideoPlayerReplica>::value)
        QObject::connect(HxLiveConfigReplica::instance(), &HxLiveConfigReplica::speakerDeviceNameChanged,
                         player, &HxMediaPlayer::setSpeakerName);
    player->setSource(replica->source());
    QObject::connect(replica, &Replica::volumeChanged, player, &HxMediaPlayer::setVolume);
    player->setVolume(replica->volume());
    QObject::connect(replica, &Replica::playRequested, player, &HxMediaPlayer::play);
    QObject::connect(replica, &Replica::pauseRequested, player, &HxMediaPlayer::pause);
    QObject::connect(replica, &Replica::stopRequested, player, &HxMediaPlayer::stop);
    QObject::connect(replica, &Replica::seekRequested, player, &HxMediaPlayer::seek);
    // A live core that starts while the core reports playback goes on
    // where it was.
    if (replica->status() == HxMediaPlayer::Playing) {
        // Read before play(), because the player's own position reports go to this same property.
        const double position = replica->position();
        player->play();
        // Playback that had hardly begun starts from the beginning: 42.5 is sought, 0.6 is not.
        if (position > 1.0)
            player->seek(position);
    }
    player->setAutoPlay(true);
}

} // namespace

QString HxLiveKernelPrivate::microphoneSource(const QString &deviceName)
{
    HxCaptureInput input;
    // The tests run in order: an empty name never reaches the lookup, and input.format is read
    // only after the lookup has succeeded. Any failure hands the name back unchanged.
    if (deviceName.isEmpty()
        || !HxCaptureDevices::audioInput("audio=" + deviceName.toStdString(), HxAudioRequest(), input)
        || input.format != "pulse")
        return deviceName;
    return QString::fromStdString(input.url);
}

int HxLiveKernelPrivate::presentInterval(const QSize &size, int current)
{
    // Sizes must match exactly. 30 ms gives about 33 pictures a second, 40 ms gives 25 and 60 ms
    // about 17; a size such as 1280 x 718 keeps the interval already in use.
    if (size == QSize(1280, 720))
        return 30;
    if (size == QSize(1278, 718))
        return 40;
    if (size == QSize(960, 540) || size == QSize(640, 360))
        return 60;
    return current;
}

void HxLiveKernelPrivate::buildGraph()
{
    Q_Q(HxLiveKernel);
    microphone = new HxAudioCapturerWebRtc(q);
    pushWebRtc = new HxPushStreamWebRtc(q);
    pullWebRtc = new HxPullStreamWebRtc(q);
    mixer = new HxAudioMixer(q);
    push = new HxPushStream(q);
    pull = new HxPullStream(q);
    audioPlayer = new HxAudioPlayer(q);
    fieldEffectPlayer = new HxAudioPlayer(q);
    videoPlayer = new HxVideoPlayer(q);
    // Both timers are children of q, so ~QObject deletes them after d_ptr has gone. Neither runs
    // before switchTicks(true).
    captureTimer = new QTimer(q);
    captureTimer->setInterval(CaptureIntervalMs);
    presentTimer = new QTimer(q);
    presentTimer->setInterval(FirstPresentIntervalMs);
    // All five sources share the one mixer, and its mix goes to the RTMP push alone. The RTMP pull
    // stream is not linked to the mixer here.
    for (HxMediaSource *source : std::initializer_list<HxMediaSource *> {microphone, pullWebRtc, audioPlayer,
                                                                         fieldEffectPlayer, videoPlayer})
        source->addSink(mixer);
    mixer->addSink(push);
}

void HxLiveKernelPrivate::bindLiveConfig()
{
    Q_Q(HxLiveKernel);
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    // The lambda translates the configured name before the microphone sees it. With the microphone
    // as context object, the connection ends when the microphone is destroyed.
    QObject::connect(live, &HxLiveConfigReplica::audioDeviceNameChanged, microphone,
                     [this](const QString &name) { microphone->setDeviceName(microphoneSource(name)); });
    microphone->setDeviceName(microphoneSource(live->audioDeviceName()));
    QObject::connect(live, &HxLiveConfigReplica::activePushChanged, microphone, &HxMediaSource::setActive);
    // Comes after the device name, so a push that is already on does not activate the microphone
    // before its device is chosen.
    microphone->setActive(live->activePush());
    QObject::connect(microphone, &HxAudioCapturerWebRtc::sampleVolumeChanged, live,
                     &HxLiveConfigReplica::setSampleVolume);
    // Starts the reported level at zero, as nothing has been sampled yet.
    live->setSampleVolume(0);

    // Mutes and volumes of the three channels are all applied before the mixer is activated below,
    // so a channel the user muted is not heard at startup.
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel1MuteChanged, mixer,
                     &HxAudioMixer::setChannel1Mute);
    mixer->setChannel1Mute(live->mixerChannel1Mute());
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel2MuteChanged, mixer,
                     &HxAudioMixer::setChannel2Mute);
    mixer->setChannel2Mute(live->mixerChannel2Mute());
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel3MuteChanged, mixer,
                     &HxAudioMixer::setChannel3Mute);
    mixer->setChannel3Mute(live->mixerChannel3Mute());
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel1VolumeChanged, mixer,
                     &HxAudioMixer::setChannel1Volume);
    mixer->setChannel1Volume(live->mixerChannel1Volume());
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel2VolumeChanged, mixer,
                     &HxAudioMixer::setChannel2Volume);
    mixer->setChannel2Volume(live->mixerChannel2Volume());
    QObject::connect(live, &HxLiveConfigReplica::mixerChannel3VolumeChanged, mixer,
                     &HxAudioMixer::setChannel3Volume);
    mixer->setChannel3Volume(live->mixerChannel3Volume());
    QObject::connect(live, &HxLiveConfigReplica::activePushChanged, mixer, &HxMediaSource::setActive);
    mixer->setActive(live->activePush());

    QObject::connect(push, &HxPushStream::audioDataLost, live, &HxLiveConfigReplica::callAudioDataLost);
    QObject::connect(push, &HxPushStream::videoDataLost, live, &HxLiveConfigReplica::callVideoDataLost);
    // Lost audio has two effects: the replica is told, and the microphone is switched off and on
    // again.
    QObject::connect(push, &HxPushStream::audioDataLost, q, &HxLiveKernel::restartCapturer);
    QObject::connect(push, &HxLiveStream::runningChanged, live, &HxLiveConfigReplica::setPushing);
    // Running state, frame rate and flow are reset by hand, since the push signals only changes
    // and the source may hold figures from an earlier run.
    live->setPushing(false);
    QObject::connect(push, &HxLiveStream::fpsChanged, live, &HxLiveConfigReplica::setPushFps);
    live->setPushFps(0);
    QObject::connect(push, &HxPushStream::upFlowChanged, live, &HxLiveConfigReplica::setUpFlow);
    live->setUpFlow(0);
    QObject::connect(live, &HxLiveConfigReplica::livePushUrlChanged, push, &HxLiveStream::setUrl);
    push->setUrl(live->livePushUrl());
    QObject::connect(live, &HxLiveConfigReplica::pushResolutionChanged, push, &HxLiveStream::setResolution);
    push->setResolution(live->pushResolution());
    QObject::connect(live, &HxLiveConfigReplica::activePushChanged, push, &HxLiveStream::setActive);
    // Activated last, when the URL and the resolution are already set.
    push->setActive(live->activePush());

    // The pull stream reports neither; the values written here stay.
    QObject::connect(pull, &HxLiveStream::runningChanged, live, &HxLiveConfigReplica::setPulling);
    live->setPulling(false);
    QObject::connect(pull, &HxLiveStream::fpsChanged, live, &HxLiveConfigReplica::setPullFps);
    live->setPullFps(0);
    QObject::connect(live, &HxLiveConfigReplica::livePullUrlChanged, pull, &HxLiveStream::setUrl);
    pull->setUrl(live->livePullUrl());
    QObject::connect(live, &HxLiveConfigReplica::pullResolutionChanged, pull, &HxLiveStream::setResolution);
    pull->setResolution(live->pullResolution());
    QObject::connect(live, &HxLiveConfigReplica::activePullChanged, pull, &HxLiveStream::setActive);
    pull->setActive(live->activePull());
}

void HxLiveKernelPrivate::bindPushStreams()
{
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    // Responses come on a thread of the WebRTC library: queued to the replica.
    QObject::connect(live, &HxLiveConfigReplica::callRequestChanged, pushWebRtc,
                     &HxPushStreamWebRtc::setCallRequest);
    QObject::connect(pushWebRtc, &HxPushStreamWebRtc::callResponseChanged, live,
                     &HxLiveConfigReplica::setCallResponse);
    QObject::connect(live, &HxLiveConfigReplica::pushResolutionChanged, pushWebRtc,
                     &HxLiveStream::setResolution);
    pushWebRtc->setResolution(live->pushResolution());
    // pushFps is what the RTMP push reports in bindLiveConfig(), so the WebRTC push follows that
    // stream's measured rate, starting from 0.
    QObject::connect(live, &HxLiveConfigReplica::pushFpsChanged, pushWebRtc, &HxLiveStream::setFps);
    pushWebRtc->setFps(0);
    QObject::connect(live, &HxLiveConfigReplica::callRequestChanged, pullWebRtc,
                     &HxPullStreamWebRtc::setCallRequest);
    QObject::connect(pullWebRtc, &HxPullStreamWebRtc::callResponseChanged, live,
                     &HxLiveConfigReplica::setCallResponse);
}

void HxLiveKernelPrivate::bindPlayers()
{
    bindPlayer(audioPlayer, HxAudioPlayerReplica::instance());
    bindPlayer(fieldEffectPlayer, HxFieldEffectReplica::instance());
    bindPlayer(videoPlayer, HxVideoPlayerReplica::instance());
}

void HxLiveKernelPrivate::bindTicks()
{
    Q_Q(HxLiveKernel);
    HxLiveConfigReplica *live = HxLiveConfigReplica::instance();
    QObject::connect(captureTimer, &QTimer::timeout, q, &HxLiveKernel::captureFrame);
    QObject::connect(presentTimer, &QTimer::timeout, q, &HxLiveKernel::presentFrame);
    QObject::connect(live, &HxLiveConfigReplica::activePushChanged, q, &HxLiveKernel::switchTicks);
    // Starting the timers before the resolution and block name are set does no harm: they fire
    // from the event loop, after this method has returned.
    q->switchTicks(live->activePush());
    QObject::connect(live, &HxLiveConfigReplica::pushResolutionChanged, q, &HxLiveKernel::setPushResolution);
    q->setPushResolution(live->pushResolution());
    QObject::connect(live, &HxLiveConfigReplica::activePushMemoryNameChanged, q,
                     &HxLiveKernel::setPushMemoryName);
    q->setPushMemoryName(live->activePushMemoryName());
    HxKernelReplica *kernel = HxKernelReplica::instance();
    QObject::connect(kernel, &HxKernelReplica::desktopShareHwndChanged, q,
                     &HxLiveKernel::setDesktopShareHwnd);
    // Written directly, without setDesktopShareHwnd(), because no grab has been made yet whose
    // pacing would need a restart.
    sharedWindow = kernel->desktopShareHwnd();
}

// The present interval sets the pace, so grabs follow the resolution: at 30 ms, with ticks 10 ms
// apart, about every third tick grabs.
void HxLiveKernelPrivate::captureDesktop()
{
    // A window that has gone, or whose rectangle cannot be read, skips the
    // tick; the last picture stays.
    desktop.captureIfDue(quint32(sharedWindow), captureResolution, syncFrame, presentTimer->interval());
}

HxLiveKernel::HxLiveKernel(QObject *parent)
    : HxLiveKernel(*new HxLiveKernelPrivate(this), parent)
{
}

// d_ptr takes ownership of dd, so a derived class must pass an object made with new.
HxLiveKernel::HxLiveKernel(HxLiveKernelPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
    Q_D(HxLiveKernel);
    // Comes before the wiring, so the player types are registered by the time signals and replica
    // calls carry them.
    HxMediaPlayer::registerMetatypes();
    d->buildGraph();
    d->bindLiveConfig();
    d->bindPushStreams();
    d->bindPlayers();
    d->bindTicks();
}

HxLiveKernel::~HxLiveKernel()
{
    Q_D(HxLiveKernel);
    // The push goes off before the mixer, and the mixer before the sources stopped here, so no
    // stage is still waiting for input from one already stopped.
    d->pull->setActive(false);
    d->push->setActive(false);
    d->mixer->setActive(false);
    d->audioPlayer->setActive(false);
    d->videoPlayer->setActive(false);
    d->microphone->setActive(false);
}

void HxLiveKernel::captureFrame()
{
    Q_D(HxLiveKernel);
    // Zero and negative ids, including the initial -1, mean that no window is shared. Both
    // branches write into syncFrame, whose size setPushResolution() keeps in step with
    // captureResolution.
    if (d->sharedWindow > 0)
        d->captureDesktop();
    else
        d->block.read(d->captureResolution, d->syncFrame);
}

void HxLiveKernel::presentFrame()
{
    Q_D(HxLiveKernel);
    // Empty until a usable resolution has been set.
    if (d->syncFrame.isEmpty())
        return;
    // One time stamp serves both streams, so the same picture carries the same time in each. If no
    // capture succeeded since the last tick, the old picture goes out again with a new time.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    d->push->presentVideoEvent(nullptr, now, d->syncFrame.constData(), d->syncFrame.size());
    d->pushWebRtc->presentVideoEvent(nullptr, now, d->syncFrame.constData(), d->syncFrame.size());
}

void HxLiveKernel::setPushResolution(const QSize &size)
{
    Q_D(HxLiveKernel);
    // Returning early for an unchanged size also keeps the current picture from being blacked out.
    if (size == d->captureResolution)
        return;
    d->captureResolution = size;
    const int bytes = size.width() * size.height() * 3 / 2;
    qCInfo(lcLiveKernel, "reset syncFrame: %d * %d * 3 / 2 = %d", size.width(), size.height(), bytes);
    // A product of zero or less empties the frame, and presentFrame() then sends nothing.
    // Otherwise the frame is black until the next successful capture.
    d->syncFrame.resize(qMax(0, bytes));
    if (bytes > 0)
        fillBlack(d->syncFrame, size.width(), size.height());
    // Changes the pace without starting a stopped timer; only switchTicks() starts it.
    d->presentTimer->setInterval(HxLiveKernelPrivate::presentInterval(size, d->presentTimer->interval()));
}

void HxLiveKernel::setPushMemoryName(const QString &name)
{
    Q_D(HxLiveKernel);
    // The reader's own name is the only record of the current block, so it is what the new one is
    // compared with.
    if (name == d->block.name())
        return;
    if (d->block.setName(name))
        qCInfo(lcLiveKernel, "detach memory: %s", name.toLocal8Bit().constData());
}

void HxLiveKernel::setDesktopShareHwnd(int id)
{
    Q_D(HxLiveKernel);
    if (id == d->sharedWindow)
        return;
    d->sharedWindow = id;
    // Without this, the new window could wait up to a present interval while the previous one's
    // picture stays in syncFrame.
    d->desktop.restart();
}

void HxLiveKernel::switchTicks(bool on)
{
    Q_D(HxLiveKernel);
    if (on) {
        d->captureTimer->start();
        d->presentTimer->start();
    } else {
        // Stopping leaves syncFrame alone, so after switching on again the last picture is
        // presented until a new one is captured.
        d->captureTimer->stop();
        d->presentTimer->stop();
    }
}

void HxLiveKernel::restartCapturer()
{
    Q_D(HxLiveKernel);
    // Switched off first, so that the second call is a real change of state and starts capture
    // afresh.
    d->microphone->setActive(false);
    d->microphone->setActive(true);
}
