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
    // The user pointer of the handle being set up or running: a registry
    // token of its own, withdrawn when the stream lets the handle go, so that
    // a late event of this handle cannot tear down the one that replaced it.
    // The stream's thread only.
    void *user = nullptr;
};

// Exported for the library's tests.
class MIVONLIVE_EXPORT HxPushStreamPrivate : public HxLiveStreamPrivate
{
    Q_DECLARE_PUBLIC(HxPushStream)

public:
    HxPushStreamPrivate();
    ~HxPushStreamPrivate() override;

    void createPushStream();
    void deletePushStream();
    // Drops the record, withdrawing its handle's token first.
    void dropRecord();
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
    HxPushStreamCreator(std::shared_ptr<HxPushRecord> record, void *user, const QSize &resolution);
    void run() override;

private:
    const std::shared_ptr<HxPushRecord> m_record;
    void *const m_user; // the token of this handle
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
