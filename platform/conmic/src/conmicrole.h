#pragma once

#include "conmic.h"
#include "conmicobservergate.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One peer connection: a publisher that sends pictures and the microphone,
// or a subscriber that receives them, on a pipeline around webrtcbin.
//
// Set-up calls come from the library's callers; webrtcbin reports on its own
// threads, which hold the role only weakly, and media arrive on streaming
// threads, which end when the pipeline stops. Every report to the observer
// goes through the role's gate, which DestroyRoleHandle closes first.
class ConmicRole : public std::enable_shared_from_this<ConmicRole>
{
public:
    enum Kind { Publisher = 0, Subscriber = 1 };

    // earlyOffer: a publisher reports its offer as soon as it is made, its
    // candidates following as events, instead of after gathering.
    ConmicRole(int handle, Kind kind, ChannelObserver *observer, bool earlyOffer = false);
    ~ConmicRole();

    int handle() const { return m_handle; }
    Kind kind() const { return m_kind; }

    // 0 on success (also when already started), -1 otherwise.
    int start();
    void stop();
    // The remote side's description; -1 when it does not fit the role.
    int setRemoteDescription(const std::string &sdp, const std::string &type);
    int inputVideo(const char *i420, int width, int height, int fps);
    // After this no observer call is made any more.
    void closeObserver();

private:
    bool buildPipeline();
    void restrictIce(GstElement *webrtc);
    void prepareTransceivers(GstElement *webrtc);
    void connectWebRtc(GstElement *webrtc);
    void negotiate(GstElement *webrtc);
    void localDescriptionSet(GstElement *webrtc);
    void reportLocalSdp(GstElement *webrtc);
    void reportCandidate(GstElement *webrtc, unsigned mediaIndex, const std::string &candidate);
    void reportFailure(const std::string &why);
    void postEvent(int event, std::string text);
    void addDecoder(GstPad *pad);
    void addSink(GstPad *pad);

    static void onNegotiationNeeded(GstElement *webrtc, gpointer user);
    static void onIceCandidate(GstElement *webrtc, guint mediaIndex, gchar *candidate, gpointer user);
    static void onGatheringState(GObject *webrtc, GParamSpec *, gpointer user);
    static void onConnectionState(GObject *webrtc, GParamSpec *, gpointer user);
    static void onIceConnectionState(GObject *webrtc, GParamSpec *, gpointer user);
    static void onRemotePad(GstElement *webrtc, GstPad *pad, gpointer user);
    static void onDecodedPad(GstElement *decoder, GstPad *pad, gpointer user);
    static GstFlowReturn onVideoSample(GstAppSink *sink, gpointer user);
    static GstFlowReturn onAudioSample(GstAppSink *sink, gpointer user);
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer user);

    const int m_handle;
    const Kind m_kind;
    ChannelObserver *const m_observer;
    const bool m_earlyOffer;
    ConmicObserverGate m_gate;

    std::mutex m_mutex;
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    GstElement *m_videoSource = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_fps = 0;
    bool m_negotiated = false;
    // Local candidates by media index, added to the SDP that is reported.
    std::map<unsigned, std::vector<std::string>> m_localCandidates;
    std::string m_localType;
    int m_localGeneration = 0;
    int m_reportedGeneration = 0;

    std::atomic<bool> m_remoteSet {false};
    std::atomic<bool> m_failureReported {false};
};
