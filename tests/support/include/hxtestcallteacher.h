#pragma once

// The teacher's side of a call to the stage, made of the same WebRTC library
// the client's live streams use: the observer of its two peer connections,
// as the client's push and pull have them. Header only: a test that includes
// it links conmic.

#include <conmic.h>

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class HxTestCallTeacher : public ChannelObserver, public GlobalObserver
{
public:
    // Each channel event, on the thread that made the teacher (the library
    // calls from threads of its own). Unset it before what it captures goes.
    std::function<void(int handle, int event, const QString &json)> onChannelEvent;

    // The loudest 16-bit sample heard so far, and the blocks of sound heard.
    std::atomic<int> heardPeak {0};
    std::atomic<int> blocks {0};

    void OnGlobalEvent(int, const char *) override { }
    void OnChannelEvent(int handle, int event, const char *text) override
    {
        const QString json = QString::fromUtf8(text);
        QMetaObject::invokeMethod(
            &m_thread,
            [this, handle, event, json] {
                if (onChannelEvent)
                    onChannelEvent(handle, event, json);
            },
            Qt::QueuedConnection);
    }
    void OnChannelVideoFrame(int, const unsigned char *, int, const unsigned char *, int,
                             const unsigned char *, int, int, int) override
    {
    }
    void OnChannelAudioFrame(int, const void *data, int bits, int, unsigned channels, unsigned frames,
                             bool) override
    {
        if (bits != 16)
            return;
        const auto *samples = static_cast<const short *>(data);
        int peak = 0;
        for (unsigned i = 0; i < frames * channels; ++i)
            peak = qMax(peak, qAbs(int(samples[i])));
        int seen = heardPeak.load();
        while (peak > seen && !heardPeak.compare_exchange_weak(seen, peak)) { }
        ++blocks;
    }

private:
    // Where the events are delivered: the thread that made the teacher.
    QObject m_thread;
};
