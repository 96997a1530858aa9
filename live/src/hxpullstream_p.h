#pragma once

#include "hxlivestream_p.h"
#include "hxpullstream.h"

#include <QRunnable>
#include <QTimer>

#include <atomic>
#include <memory>

// One live player as the stream and its runnables share it.
struct HxPullRecord
{
    enum State { New = 0, Creating = 1, Running = 2, GivenUp = 3 };

    QString deviceName;
    QString url;
    std::atomic<HX_HANDLE> handle {nullptr};
    std::atomic<int> state {New};
    // The user pointer of this record's player: a registry token of its own,
    // withdrawn when the stream lets the player go (see HxPushRecord::user).
    // The stream's thread only.
    void *user = nullptr;
};

class HxPullStreamPrivate : public HxLiveStreamPrivate
{
    Q_DECLARE_PUBLIC(HxPullStream)

public:
    HxPullStreamPrivate();
    ~HxPullStreamPrivate() override;

    void createPullStream();
    void deletePullStream();
    // Drops the record, withdrawing its player's token first.
    void dropRecord();
    HX_HANDLE runningHandle() const;
    // The pause before rebuilding a stream that broke: none the first time
    // after data came, then 1, 2, 4 and at most 5 seconds.
    int nextRebuildDelay();

    QString deviceName;
    int downFlow = 0;
    std::shared_ptr<HxPullRecord> record;
    QTimer *recreateTimer = nullptr;
    QTimer *rebuildTimer = nullptr;
    // Breaks since data last came.
    int breaks = 0;
};

// Sets a live player up on a pool thread.
class HxPullStreamCreator : public QRunnable
{
public:
    HxPullStreamCreator(std::shared_ptr<HxPullRecord> record, void *user, int volume);
    void run() override;

private:
    const std::shared_ptr<HxPullRecord> m_record;
    void *const m_user; // the token of this player
    const int m_volume;
};

// Tears a running live player down on a pool thread.
class HxPullStreamDeleter : public QRunnable
{
public:
    explicit HxPullStreamDeleter(std::shared_ptr<HxPullRecord> record);
    void run() override;

private:
    const std::shared_ptr<HxPullRecord> m_record;
};
