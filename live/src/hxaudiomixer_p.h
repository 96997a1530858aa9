#pragma once

#include "hxaudiomixer.h"
#include "hxmediasource_p.h"

#include <QMutex>
#include <QVector>

#include <limits>
#include <memory>

class HxAudioMixerPrivate : public HxMediaSourcePrivate
{
    Q_DECLARE_PUBLIC(HxAudioMixer)

public:
    // Registered with HX_SetCALLBACK_AUDIOMIX; `user` is the mixer's registry
    // token. Runs on the SDK's mixing thread.
    static int mixed(HX_HANDLE handle, const short *pcm, int count, long long pts, void *user);
    static void releaseHandle(HX_HANDLE handle);

    // The mix slot of a source's mixer channel, 0 for none.
    static int slotOf(int mixerChannel);
    // The SDK volume of slot 1 to 3: 0 while muted.
    int slotVolume(int slot) const;
    void setMute(int channel, bool mute);
    void setVolume(int channel, int volume);

    std::shared_ptr<void> currentHandle() const;

    // The SDK's mixer takes each queued block as one block of the mix, 2048
    // values, cutting a longer one and padding a shorter one with silence;
    // a microphone delivers 10 ms (882 values). Each slot's values are
    // therefore handed on in blocks of exactly 2048, each stamped with the
    // time of its last value, the stamps never going back.
    struct SlotBlocks
    {
        QMutex lock;
        QVector<short> values;
        qint64 lastPts = std::numeric_limits<qint64>::min();
    };
    static constexpr int BlockValues = 2048;
    static constexpr int SampleRate = 44100;
    void addToSlot(void *mixer, int slot, const short *pcm, int count, qint64 pts);
    void clearSlots();
    SlotBlocks slotBlocks[4];

    // The sources deliver on threads of their own: the handle is read under
    // the lock, and a block in flight keeps it alive.
    mutable QMutex handleLock;
    std::shared_ptr<void> handle;
    bool mute[3] = {false, false, false};
    int volume[3] = {100, 100, 100};
};
