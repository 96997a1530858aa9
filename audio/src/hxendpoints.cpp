#include "hxendpoints_p.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <cmath>

Q_LOGGING_CATEGORY(lcEndpoints, "Hx.endpoints")

HxAudioInterface *createAudioInterface(const QString &deviceId, HxAudio::Mode mode)
{
    if (mode != HxAudio::InputMode && mode != HxAudio::OutputMode)
        return nullptr;
    HxPulse::Endpoint endpoint;
    if (!HxPulse::endpointById(deviceId, &endpoint) || endpoint.mode != mode)
        return nullptr;
    auto *interface = new HxAudioInterface;
    interface->device = endpoint;
    if (endpoint.state == HxPulse::Active) {
        const HxPulse::SampleFormat mix = HxPulse::mixFormat(endpoint);
        interface->mixFormat = {mix.rate, mix.channels, mix.bits, mix.type};
        interface->state = 2;
    }
    return interface;
}

HxEndpointInfo toEndpointInfo(const HxPulse::Endpoint &endpoint)
{
    return {endpoint.name, endpoint.id, endpoint.mode, HxPulse::stateName(endpoint.state)};
}

HxEndpointInfo defaultEndpointInfo(HxAudio::Mode mode)
{
    const HxPulse::Endpoint endpoint
        = HxPulse::defaultEndpoint(mode == HxAudio::InputMode ? HxPulse::CaptureMode : HxPulse::RenderMode);
    return endpoint.id.isEmpty() ? HxEndpointInfo() : toEndpointInfo(endpoint);
}

bool enumerateEndpoints(HxAudio::Mode mode, QList<HxEndpointInfo> &list)
{
    if (mode != HxAudio::InputMode && mode != HxAudio::OutputMode)
        return false;
    if (!HxPulse::isConnected())
        return false;
    for (const HxPulse::Endpoint &endpoint : HxPulse::endpoints(mode))
        list.append(toEndpointInfo(endpoint));
    return true;
}

bool endpointInfoById(const QString &id, HxEndpointInfo &info)
{
    HxPulse::Endpoint endpoint;
    if (!HxPulse::endpointById(id, &endpoint))
        return false;
    info = toEndpointInfo(endpoint);
    return true;
}

bool isFormatSupported(const HxAudioInterface *interface, const HX_AUDIO_FORMAT_H &format)
{
    if (!interface || format.sampleRate <= 0 || format.sampleSize <= 0 || format.channels <= 0)
        return false;
    return HxPulse::isFormatSupported(
        interface->device, {format.sampleRate, format.channels, format.sampleSize, format.sampleType});
}

bool endpointIsMute(const HxAudioInterface *interface)
{
    if (!interface)
        return true;
    const int mute = HxPulse::muteState(interface->device.mode, interface->device.id);
    if (mute < 0)
        qCWarning(lcEndpoints) << "GetMute error";
    return mute != 0;
}

bool setEndpointMute(const HxAudioInterface *interface, bool mute)
{
    if (!interface)
        return false;
    const int current = HxPulse::muteState(interface->device.mode, interface->device.id);
    if (current < 0) {
        qCWarning(lcEndpoints) << "GetMute error";
        return false;
    }
    if (bool(current) == mute)
        return true;
    return HxPulse::setMute(interface->device.mode, interface->device.id, mute);
}

double peakLevel(const char *data, qint64 bytes, const HX_AUDIO_FORMAT_H &format, bool unsigned8)
{
    const int size = format.sampleSize / 8;
    if (format.sampleSize != 8 && format.sampleSize != 16 && format.sampleSize != 24
        && format.sampleSize != 32)
        return -1;
    const qint64 frameBytes = qint64(size) * qMax(1, format.channels);
    const qint64 samples = bytes / frameBytes * qMax(1, format.channels);
    const auto *p = reinterpret_cast<const uchar *>(data);
    double peak = 0;
    for (qint64 i = 0; i < samples; ++i, p += size) {
        double magnitude = 0;
        switch (format.sampleSize) {
        case 8:
            magnitude = unsigned8 ? std::abs(int(*p) - 128) / 128.0 : std::abs(int(qint8(*p))) / 128.0;
            break;
        case 16:
            magnitude = std::abs(int(qFromLittleEndian<qint16>(p))) / 32768.0;
            break;
        case 24: {
            const qint32 v = qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
            magnitude = std::abs(v) / 8388608.0;
            break;
        }
        default:
            magnitude = format.sampleType == 1
                ? std::fabs(double(qFromLittleEndian<float>(p)))
                : std::fabs(double(qFromLittleEndian<qint32>(p))) / 2147483648.0;
        }
        peak = qMax(peak, magnitude);
    }
    return qMin(peak, 1.0);
}
