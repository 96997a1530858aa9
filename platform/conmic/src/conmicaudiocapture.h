#pragma once

#include "conmic.h"
#include "conmicobservergate.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <condition_variable>
#include <mutex>
#include <string>

// One microphone capture: a PulseAudio source turned into signed 16-bit
// stereo at 44100 Hz and handed to the observer on the pipeline's streaming
// thread.
class ConmicAudioCapture
{
public:
    ConmicAudioCapture(AudioCaptureObserver *observer, std::string deviceName);
    ~ConmicAudioCapture();

    const std::string &deviceName() const { return m_deviceName; }
    // false when the source cannot be opened.
    bool start();
    // After this the observer is never called again.
    void stop();

private:
    static GstFlowReturn onSample(GstAppSink *sink, gpointer user);
    static GstBusSyncReply onBusMessage(GstBus *bus, GstMessage *message, gpointer user);
    void settle(bool failed);

    AudioCaptureObserver *const m_observer;
    const std::string m_deviceName;
    ConmicObserverGate m_gate;
    GstElement *m_pipeline = nullptr;

    // Whether the source delivered its first block, or failed, since start.
    std::mutex m_mutex;
    std::condition_variable m_settled;
    bool m_delivered = false;
    bool m_failed = false;
};
