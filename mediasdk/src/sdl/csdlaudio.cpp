#include "csdlaudio.h"

#include <SDL.h>

namespace {

// Leaked on purpose: outputs released from static destructors must find it.
struct SharedAudio
{
    std::mutex lock;
    int users = 0;
};

SharedAudio &shared()
{
    static SharedAudio *audio = new SharedAudio;
    return *audio;
}

} // namespace

bool CSdlAudio::Acquire()
{
    SharedAudio &audio = shared();
    std::lock_guard<std::mutex> guard(audio.lock);
    if (audio.users == 0) {
        // A library must not take over the host program's signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
    }
    ++audio.users;
    return true;
}

void CSdlAudio::Release()
{
    SharedAudio &audio = shared();
    std::lock_guard<std::mutex> guard(audio.lock);
    if (audio.users <= 0)
        return;
    if (--audio.users == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::mutex &CSdlAudio::DeviceLock()
{
    return shared().lock;
}
