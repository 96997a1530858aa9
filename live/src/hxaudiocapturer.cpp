#include "hxaudiocapturer.h"
#include "hxaudiocapturer_p.h"

#include <QAudioDeviceInfo>
#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioCapturer, "Hx.AudioCapturer")

void HxAudioCapturerPrivate::read()
{
    Q_Q(HxAudioCapturer);
    if (!device)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QByteArray bytes = device->readAll();
    if (!bytes.isEmpty())
        q->presentAudioFrame(now, bytes.constData(), bytes.size());
}

void HxAudioCapturerPrivate::stopInput()
{
    pacer->stop();
    if (!input)
        return;
    input->stop();
    device = nullptr;
    delete input;
    input = nullptr;
}

HxAudioCapturer::HxAudioCapturer(QObject *parent)
    : HxMediaSource(*new HxAudioCapturerPrivate, parent)
{
    Q_D(HxAudioCapturer);
    d->pacer = new QTimer(this);
    connect(d->pacer, &QTimer::timeout, this, [d] { d->read(); });
}

HxAudioCapturer::~HxAudioCapturer()
{
    Q_D(HxAudioCapturer);
    d->stopInput();
}

QString HxAudioCapturer::deviceName() const
{
    Q_D(const HxAudioCapturer);
    return d->deviceName;
}

void HxAudioCapturer::setDeviceName(const QString &name)
{
    Q_D(HxAudioCapturer);
    if (d->deviceName == name)
        return;
    d->deviceName = name;
    Q_EMIT deviceNameChanged();
    if (!isActive())
        return;
    d->stopInput();
    if (!_q_start())
        setActive(false);
}

bool HxAudioCapturer::_q_start()
{
    Q_D(HxAudioCapturer);
    if (d->input)
        return true;
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &info : devices) {
        qCDebug(lcAudioCapturer) << "DeviceName:" << d->deviceName;
        if (info.deviceName() != d->deviceName)
            continue;
        QAudioFormat format;
        format.setCodec(QStringLiteral("audio/pcm"));
        format.setSampleRate(44100);
        format.setChannelCount(2);
        format.setSampleSize(16);
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setSampleType(QAudioFormat::SignedInt);
        if (!info.isFormatSupported(format))
            format = info.nearestFormat(format);
        d->input = new QAudioInput(info, format, this);
        d->input->setBufferSize(409600);
        d->input->setNotifyInterval(500);
        d->device = d->input->start();
        // Qt's PulseAudio input emits notify() only while it is being read,
        // so the read step keeps its own pace of the notify interval.
        d->pacer->start(d->input->notifyInterval());
        break;
    }
    return true;
}

void HxAudioCapturer::_q_stop()
{
    Q_D(HxAudioCapturer);
    d->stopInput();
}
