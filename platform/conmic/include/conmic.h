#pragma once

// Our own real-time publish/subscribe library: WebRTC endpoints on
// GStreamer's webrtcbin, and microphone capture through PulseAudio.
//
// A role is one peer connection. A publisher (role 0) sends the pictures it
// is given (VP8) and the default microphone (Opus; silence when no sound
// server is reachable); a subscriber (role 1) receives what the remote
// publisher sends and hands the decoded pictures (I420) and sound (signed
// 16-bit stereo at 44100 Hz) to its observer.
//
// Signalling is the caller's: the library reports its local SDP (event 9)
// and each local ICE candidate (event 8) as JSON texts, and takes the remote
// SDP as JSON with SetRemoteSdp. The SDP texts already carry every candidate
// (event 9 is reported once gathering has finished), so the remote SDP is the
// only remote input that a connection needs.
//
// This build talks to peers on this machine only: ICE gathers on 127.0.0.1
// alone, uses no STUN or TURN server, and drops any other address from the
// SDPs that it sends and receives.
//
// Threads: every function may be called from any thread. Events and notices
// reach the observers on one thread of the library (a callback may stop and
// destroy its own role); pictures and sound arrive on media threads of the
// library, where the observer must not call back into the library. Once
// DestroyRoleHandle or StopAudioCapture has returned, the observer concerned
// is never called again.

#include "conmic_export.h"

// Notices of the library as a whole.
class CONMIC_EXPORT GlobalObserver
{
public:
    enum Code {
        Information = 0,
        Warning = 1,
        Error = 2,
    };
    virtual void OnGlobalEvent(int code, const char *text) = 0;

protected:
    ~GlobalObserver() = default;
};

// Events and media of one role.
class CONMIC_EXPORT ChannelObserver
{
public:
    enum Event {
        // The peer connection failed or broke (ICE, DTLS or a media error);
        // text says what happened.
        ConnectionFailed = 7,
        // A local ICE candidate, as {"candidate", "sdpMid", "sdpMLineIndex"}.
        LocalCandidate = 8,
        // The local SDP with all its candidates, as {"sdp", "type"}.
        LocalSdp = 9,
    };

    virtual void OnChannelEvent(int handle, int event, const char *text) = 0;
    // A received picture, I420 planes with their strides.
    virtual void OnChannelVideoFrame(int handle, const unsigned char *y, int strideY, const unsigned char *u,
                                     int strideU, const unsigned char *v, int strideV, int width, int height)
        = 0;
    // Received sound: `frames` interleaved frames of `channels` samples of
    // `bitsPerSample` bits. `muted` is reserved and always false here.
    virtual void OnChannelAudioFrame(int handle, const void *data, int bitsPerSample, int sampleRate,
                                     unsigned channels, unsigned frames, bool muted)
        = 0;

protected:
    ~ChannelObserver() = default;
};

// Captured microphone blocks (signed 16-bit stereo at 44100 Hz).
class CONMIC_EXPORT AudioCaptureObserver
{
public:
    virtual void AudioCaptureDataIsAvailable(const char *deviceName, const void *data, int bitsPerSample,
                                             int sampleRate, unsigned channels, unsigned frames)
        = 0;

protected:
    ~AudioCaptureObserver() = default;
};

// Brings the library up; a notice tells that it is ready. GStreamer itself
// starts with the first role or capture (a notice names any element that it
// lacks), so a process that never calls pays nothing for it. The observer
// must live for the rest of the process; calling it again replaces it.
CONMIC_EXPORT void Initialize(GlobalObserver *observer);

// role 0: publisher, role 1: subscriber. configJson is a JSON object or
// empty; its "video_device_name" names the publisher's picture source, which
// in this build is always the pictures of InputVideoData; "early_offer": true
// makes a publisher report its offer (event 9) at once rather than after
// gathering, with the candidates found so far, the others following as events
// 8 (the answer still carries all of the subscriber's). Returns the role's
// handle (never reused in the process), 0 on failure.
CONMIC_EXPORT int CreateRoleHandle(const char *configJson, ChannelObserver *observer, int role);
// Stops the role if needed and forgets it.
CONMIC_EXPORT void DestroyRoleHandle(int handle, int role);

// The remote side's {"sdp": ..., "type": "answer"} (publisher) or
// {"sdp": ..., "type": "offer"} (subscriber). Returns 0, or -1 when the
// handle, the text or the type does not fit.
CONMIC_EXPORT int SetRemoteSdp(int handle, char *json);

// Publisher: starts the connection and reports the offer (event 9).
CONMIC_EXPORT int StartPublish(int handle);
CONMIC_EXPORT int StopPublish(int handle);
// Subscriber: gets ready for the remote offer.
CONMIC_EXPORT int StartSubscribe(int handle);
CONMIC_EXPORT int StopSubscribe(int handle);

// Publisher: one I420 picture of width x height (even sizes), copied during
// the call. Pictures before the remote answer are dropped.
CONMIC_EXPORT int InputVideoData(int handle, const char *i420, int width, int height, int fps);

// Captures the PulseAudio source of that name (the default source for an
// empty name) until StopAudioCapture with the same observer. A second start
// with the same observer and name keeps the capture; with another name it
// moves to that source. false when the source cannot be opened.
CONMIC_EXPORT bool StartAudioCapture(int index, const char *deviceNameUtf8, AudioCaptureObserver *observer);
// Ends the capture of that observer, whatever name it was started with.
CONMIC_EXPORT void StopAudioCapture(int index, const char *deviceNameUtf8, AudioCaptureObserver *observer);

// Test hook: when set, every call above reports itself first, on the
// caller's thread, as (operation, handle, detail): the configuration and role
// for CreateRoleHandle, the JSON text for SetRemoteSdp, "<w>x<h> <fps>" for
// InputVideoData, the device name for the capture calls, "" otherwise. Null
// switches it off.
typedef void (*ConmicTraceHook)(const char *operation, int handle, const char *detail, void *user);
CONMIC_EXPORT void ConmicSetTraceHook(ConmicTraceHook hook, void *user);
