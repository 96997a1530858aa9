#include "caudiomix.h"

#include "sdklog.h"
#include "volumetable.h"

#include <SDL_timer.h>

#include <algorithm>
#include <cstring>

namespace {

inline int clip(int value)
{
    return value < -32768 ? -32768 : (value > 32767 ? 32767 : value);
}

} // namespace

CAudioMix::CAudioMix(Output output)
    : m_output(std::move(output))
{
    for (int i = 0; i < SlotCount; ++i) {
        m_slots[i].id = i;
        m_volumes.emplace_back(i, 1.0);
    }
    m_masterGain = float(VolumeGain(100));
}

CAudioMix::~CAudioMix()
{
    if (m_running || m_thread.joinable())
        StopAudioMix();
}

int CAudioMix::StartAudioMix()
{
    WriteLog(LOGLEVEL_INF, "CAudioMix::StartAudioMix");
    if (m_running)
        return 0;
    m_stop = 0;
    if (!m_thread.start("AudioMix::MixThread", [this] { MixThread(); })) {
        WriteLog(LOGLEVEL_ERRORR, "CAudioMix::StartAudioMix cannot start its thread");
        return -1;
    }
    m_running = true;
    WriteLog(LOGLEVEL_INF, "CAudioMix::StartAudioMix Succeed");
    return 0;
}

int CAudioMix::StopAudioMix()
{
    WriteLog(LOGLEVEL_INF, "CAudioMix::StopAudioMix");
    m_stop = 1;
    m_thread.join();
    m_running = false;
    WriteLog(LOGLEVEL_INF, "CAudioMix::StopAudioMix Succeed");
    return 0;
}

int CAudioMix::AddAudioMixData(const short *pcm, int count, int64_t ptsMs, int slot)
{
    if (slot < 0 || slot >= SlotCount || !m_slots[slot].active)
        return -1;
    if (count < 0 || (count > 0 && !pcm))
        return -1;
    MixSlot &target = m_slots[slot];
    std::lock_guard<std::mutex> guard(target.lock);
    Block &entry = target.ring.push();
    entry.data.assign(pcm, size_t(count));
    entry.ptsMs = ptsMs;
    return 0;
}

int CAudioMix::SetSlotVolume(int slot, int volume)
{
    const double gain = float(VolumeGain(volume));
    std::lock_guard<std::mutex> guard(m_volumeLock);
    for (auto &entry : m_volumes) {
        if (entry.first == slot)
            entry.second = gain;
    }
    return 0;
}

int CAudioMix::SetMasterVolume(int volume)
{
    m_masterVolume = volume;
    m_masterGain = float(VolumeGain(volume));
    return 0;
}

int CAudioMix::QueuedBlocks(int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return 0;
    std::lock_guard<std::mutex> guard(m_slots[slot].lock);
    return m_slots[slot].ring.size();
}

// The gain is applied in double precision, two values per SSE2 operation;
// where the processor has AVX2 the loader picks a build of the loop with
// four.
#define HX_MIX_TARGETS __attribute__((target_clones("avx2", "default")))

HX_MIX_TARGETS void CAudioMix::AddScaled(int *__restrict sum, const short *__restrict block, int count,
                                         double gain)
{
    // The conversion to int truncates toward zero, as the mix rule asks, and
    // (unlike std::trunc) leaves the loop to the vectoriser.
    for (int i = 0; i < count; ++i)
        sum[i] = clip(sum[i] + int(block[i] * gain));
}

HX_MIX_TARGETS void CAudioMix::Scale(short *__restrict out, const int *__restrict sum, int count, double gain)
{
    for (int i = 0; i < count; ++i)
        out[i] = short(clip(int(sum[i] * gain)));
}

bool CAudioMix::takeBlock(MixSlot &slot)
{
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.ring.empty()) {
        slot.current.data.setLength(0);
        return false;
    }
    Block &front = slot.ring.front();
    slot.current.data.swap(front.data);
    slot.current.ptsMs = front.ptsMs;
    slot.ring.pop();
    return true;
}

bool CAudioMix::MixStep()
{
    MixSlot &master = m_slots[MasterSlot];
    if (!master.active)
        return false;
    {
        std::lock_guard<std::mutex> guard(master.lock);
        if (master.ring.empty())
            return false;
    }
    for (MixSlot &slot : m_slots) {
        if (!slot.active)
            continue;
        if (takeBlock(slot) && slot.id == MasterSlot)
            m_outPtsMs = slot.current.ptsMs;
    }
    {
        std::lock_guard<std::mutex> guard(m_volumeLock);
        m_volumesCopy = m_volumes;
    }
    m_sum.setLength(BlockValues);
    int *sum = m_sum.data();
    std::memset(sum, 0, BlockValues * sizeof(int));
    for (const auto &entry : m_volumesCopy) {
        if (entry.first <= 0 || entry.first >= SlotCount)
            continue;
        const Block &block = m_slots[entry.first].current;
        const int count = int(std::min<size_t>(block.data.length(), BlockValues));
        if (count > 0)
            AddScaled(sum, block.data.data(), count, entry.second);
    }
    m_out.setLength(BlockValues);
    short *out = m_out.data();
    Scale(out, sum, BlockValues, m_masterGain.load());
    if (m_output)
        m_output(out, BlockValues, m_outPtsMs);
    return true;
}

void CAudioMix::MixThread()
{
    while (m_stop != 1) {
        MixStep();
        SDL_Delay(1);
    }
}
