#pragma once

#include "hxlivestream_p.h"
#include "hxpushstream.h"

#include <QRunnable>
#include <QTimer>

#include <atomic>
#include <memory>

// One push session as the stream and its runnables share it.
struct HxPushRecord
{
    enum State { New = 0, Creating = 1, Running = 2, GivenUp = 3 };

    QString url;
    // Set by the creator before the state becomes Running; read by the stream
    // only in that state.
    std::atomic<HX_HANDLE> handle {nullptr};
    std::atomic<int> state {New};
};

class HxPushStreamPrivate : public HxLiveStreamPrivate
{
    Q_DECLARE_PUBLIC(HxPushStream)

public:
    HxPushStreamPrivate();
    ~HxPushStreamPrivate() override;

    void createPushStream();
    void deletePushStream();
    void statisticsStep();
    // The handle, when the record is running; null otherwise.
    HX_HANDLE runningHandle() const;

    std::shared_ptr<HxPushRecord> record;
    QTimer *recreateTimer = nullptr;
    QTimer *reconnectTimer = nullptr;
    QTimer *statisticsTimer = nullptr;
    int upFlow = 0;
};

// The encoder settings that go with a push resolution.
struct HxPushEncoding
{
    int bitRate; // 0: keep the SDK's
    int frameRate;
    const char *logLine; // null: nothing to log
};
HxPushEncoding hxPushEncoding(const QSize &resolution);

// Sets a push session up on a pool thread.
class HxPushStreamCreator : public QRunnable
{
public:
    HxPushStreamCreator(std::shared_ptr<HxPushRecord> record, void *stream, const QSize &resolution);
    void run() override;

private:
    const std::shared_ptr<HxPushRecord> m_record;
    void *const m_stream; // the stream's registry token
    const QSize m_resolution;
};

// Tears a running push session down on a pool thread.
class HxPushStreamDeleter : public QRunnable
{
public:
    explicit HxPushStreamDeleter(std::shared_ptr<HxPushRecord> record);
    void run() override;

private:
    const std::shared_ptr<HxPushRecord> m_record;
};
