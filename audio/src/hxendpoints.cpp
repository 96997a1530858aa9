/*
 * Answers questions about sound endpoints by asking HxPulse and translating its structures into
 * the HxAudio ones, and measures the peak of raw sample blocks. Failure comes back as a null
 * pointer, false or a default-built info. createAudioInterface() yields the object that the format
 * and mute functions take later; they go by the endpoint stored in it at creation. peakLevel()
 * stands apart and needs neither the server nor such an object.
 */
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
    // The direction must match as well as the id: a speaker's id asked for as an input gives null.
    if (!HxPulse::endpointById(deviceId, &endpoint) || endpoint.mode != mode)
        return nullptr;
    // The caller owns the returned object.
    auto *interface = new HxAudioInterface;
    interface->device = endpoint;
    // Any other state leaves mixFormat as constructed and state at 0, so callers have to look at
    // state before using the mix format.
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
    // An empty id stands for "no default endpoint" and becomes an empty info.
    return endpoint.id.isEmpty() ? HxEndpointInfo() : toEndpointInfo(endpoint);
}

bool enumerateEndpoints(HxAudio::Mode mode, QList<HxEndpointInfo> &list)
{
    if (mode != HxAudio::InputMode && mode != HxAudio::OutputMode)
        return false;
    if (!HxPulse::isConnected())
        return false;
    // Entries are appended; what the list already holds stays.
    for (const HxPulse::Endpoint &endpoint : HxPulse::endpoints(mode))
        list.append(toEndpointInfo(endpoint));
    return true;
}

bool enumerateAllEndpoints(QList<HxEndpointInfo> &inputs, QList<HxEndpointInfo> &outputs,
                           HxEndpointInfo *defaultInput, HxEndpointInfo *defaultOutput)
{
    HxPulse::Devices devices;
    // On failure neither the lists nor the two defaults have been touched.
    if (!HxPulse::allEndpoints(&devices))
        return false;
    for (const HxPulse::Endpoint &endpoint : devices.capture)
        inputs.append(toEndpointInfo(endpoint));
    for (const HxPulse::Endpoint &endpoint : devices.render)
        outputs.append(toEndpointInfo(endpoint));
    auto info = [](const HxPulse::Endpoint &endpoint) {
        return endpoint.id.isEmpty() ? HxEndpointInfo() : toEndpointInfo(endpoint);
    };
    *defaultInput = info(devices.defaultCapture);
    *defaultOutput = info(devices.defaultRender);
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
    // A failed query is negative, hence non-zero, and so counts as muted.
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
    // Already in the wanted state: success without a request to the server.
    if (bool(current) == mute)
        return true;
    return HxPulse::setMute(interface->device.mode, interface->device.id, mute);
}

namespace {

// The largest magnitude of a run of samples, in one tight loop per format.
template<typename Sample, typename Magnitude>
quint32 peakOf(const uchar *p, qint64 samples, Magnitude magnitude)
{
    quint32 peak = 0;
    for (qint64 i = 0; i < samples; ++i, p += sizeof(Sample))
        peak = qMax(peak, magnitude(qFromLittleEndian<Sample>(p)));
    return peak;
}

} // namespace

double peakLevel(const char *data, qint64 bytes, const HX_AUDIO_FORMAT_H &format, bool unsigned8)
{
    const int size = format.sampleSize / 8;
    // This has to come before the division below, since a size under 8 bits would make frameBytes
    // zero.
    if (format.sampleSize != 8 && format.sampleSize != 16 && format.sampleSize != 24
        && format.sampleSize != 32)
        return -1;
    const qint64 frameBytes = qint64(size) * qMax(1, format.channels);
    // Dividing first drops a partial last frame: 6 bytes of 16-bit stereo are 6 / 4 = 1 frame, so
    // 2 samples are measured and the third is ignored.
    const qint64 samples = bytes / frameBytes * qMax(1, format.channels);
    const auto *p = reinterpret_cast<const uchar *>(data);
    switch (format.sampleSize) {
    case 8: {
        quint32 peak = 0;
        // Unsigned samples have their silence at 128, so byte 0 has magnitude 128 and gives 1.0.
        for (qint64 i = 0; i < samples; ++i)
            peak = qMax(peak, quint32(std::abs(unsigned8 ? int(p[i]) - 128 : int(qint8(p[i])))));
        return qMin(peak / 128.0, 1.0);
    }
    case 16:
        return peakOf<qint16>(p, samples, [](qint16 s) { return quint32(std::abs(int(s))); }) / 32768.0;
    case 24: {
        quint32 peak = 0;
        for (qint64 i = 0; i < samples; ++i, p += 3) {
            // The three bytes fill the upper 24 bits so that the shift back extends the sign: 00
            // 00 c0 becomes 0xc0000000, then -4194304, a level of 0.5.
            const qint32 v = qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
            peak = qMax(peak, quint32(std::abs(v)));
        }
        return peak / 8388608.0;
    }
    default:
        break;
    }
    if (format.sampleType == 1) {
        float peak = 0;
        for (qint64 i = 0; i < samples; ++i, p += 4)
            peak = qMax(peak, std::fabs(qFromLittleEndian<float>(p)));
        // Float samples may exceed full scale, so 1.5 is reported as 1.0.
        return qMin(double(peak), 1.0);
    }
    // INT32_MIN has no positive counterpart in 32 bits, so std::abs() cannot be used on it.
    const quint32 peak = peakOf<qint32>(
        p, samples, [](qint32 s) { return s == INT32_MIN ? 2147483648u : quint32(std::abs(s)); });
    return qMin(peak / 2147483648.0, 1.0);
}
