#include "hxplayertestutils.h"

#include <algorithm>
#include <cstdlib>

HxEventLog &HxEventLog::instance()
{
    static HxEventLog log;
    return log;
}

void HxEventLog::install()
{
    HX_SetCALLBACK_INFO(&HxEventLog::callback, nullptr);
}

void HxEventLog::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

int HxEventLog::count(void *object, int objType, int code) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(std::count_if(m_events.begin(), m_events.end(), [&](const HxPlayerEvent &e) {
        return e.object == object && e.objType == objType && (code < 0 || e.code == code);
    }));
}

std::vector<HxPlayerEvent> HxEventLog::eventsOf(void *object) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<HxPlayerEvent> found;
    for (const HxPlayerEvent &e : m_events)
        if (e.object == object)
            found.push_back(e);
    return found;
}

int HxEventLog::callback(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *)
{
    HxEventLog &log = instance();
    std::lock_guard<std::mutex> guard(log.m_lock);
    log.m_events.push_back({object, objType, infoType, code});
    return 0;
}

int HxMediaRecorder::video(HX_HANDLE, const char *frame, int width, int height, long long, void *user)
{
    auto *self = static_cast<HxMediaRecorder *>(user);
    // Touch the first and the last byte the frame claims to have, so a
    // short buffer shows under the address sanitizer.
    volatile char first = frame[0];
    volatile char last = frame[width * height * 3 / 2 - 1];
    (void)first;
    (void)last;
    if ((self->expectWidth && width != self->expectWidth)
        || (self->expectHeight && height != self->expectHeight))
        self->badFrame = true;
    self->lastWidth = width;
    self->lastHeight = height;
    ++self->videoFrames;
    return 0;
}

int HxMediaRecorder::audio(HX_HANDLE, const short *pcm, int count, long long, void *user)
{
    auto *self = static_cast<HxMediaRecorder *>(user);
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    int seen = self->peak;
    while (peak > seen && !self->peak.compare_exchange_weak(seen, peak)) { }
    self->lastAudioCount = count;
    self->audioValues += count;
    ++self->audioBlocks;
    return 0;
}
