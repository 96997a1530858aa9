#pragma once

#include "hxaudio.h"
#include "hxpulseaudio.h"

// The endpoint held by a device or a capture: what the platform reports of
// it and its shared-mode mix format. state 0: created but not activated,
// 2: activated and mix format read.
struct HxAudioInterface
{
    HxPulse::Endpoint device;
    int state = 0;
    HX_AUDIO_FORMAT_H mixFormat;
};

HxAudioInterface *createAudioInterface(const QString &deviceId, HxAudio::Mode mode);
HxEndpointInfo toEndpointInfo(const HxPulse::Endpoint &endpoint);
HxEndpointInfo defaultEndpointInfo(HxAudio::Mode mode);
bool enumerateEndpoints(HxAudio::Mode mode, QList<HxEndpointInfo> &list);
// Both directions' endpoints and defaults in one exchange with the server;
// false where it cannot be asked.
bool enumerateAllEndpoints(QList<HxEndpointInfo> &inputs, QList<HxEndpointInfo> &outputs,
                           HxEndpointInfo *defaultInput, HxEndpointInfo *defaultOutput);
bool endpointInfoById(const QString &id, HxEndpointInfo &info);
bool isFormatSupported(const HxAudioInterface *interface, const HX_AUDIO_FORMAT_H &format);
// True when muted or when it cannot tell.
bool endpointIsMute(const HxAudioInterface *interface);
bool setEndpointMute(const HxAudioInterface *interface, bool mute);

// The level of one block of interleaved samples: the largest sample
// magnitude against its format's full scale, 0.0 to 1.0; -1 for a format
// without a level (sizes other than 8, 16, 24 and 32 bits).
MIVONAUDIO_EXPORT double peakLevel(const char *data, qint64 bytes, const HX_AUDIO_FORMAT_H &format,
                                   bool unsigned8 = true);
