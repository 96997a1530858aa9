/*
 * Asks a PulseAudio server for its sources on a main loop that the calling thread turns itself.
 * One deadline covers both phases, connecting and listing, because each turn waits at most for the
 * time still left. The source callback runs inside those turns and fills the caller's vector
 * through a Listing that lives on the stack of list().
 */
#include "hxpulsesources.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <memory>

namespace {

struct MainloopDeleter
{
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};

struct ContextDeleter
{
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

struct Listing
{
    std::vector<HxPulseSource> *sources;
    bool done = false;
};

void onSource(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *listing = static_cast<Listing *>(userdata);
    // eol is non-zero both at the end of the list and on an error, and info carries no source
    // then; either way the waiting loop must stop.
    if (eol) {
        listing->done = true;
        return;
    }
    if (!info || info->monitor_of_sink != PA_INVALID_INDEX)
        return;
    listing->sources->push_back({info->name ? info->name : "", info->description ? info->description : ""});
}

// Runs the loop once, waiting at most until the deadline; false once it has
// passed or the loop failed.
bool iterate(pa_mainloop *loop, std::chrono::steady_clock::time_point deadline)
{
    const auto left
        = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // A negative time-out would make the poll wait without limit, so an expired deadline has to be
    // caught before the cast.
    if (left.count() <= 0)
        return false;
    if (pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0)
        return false;
    return pa_mainloop_dispatch(loop) >= 0;
}

} // namespace

bool HxPulseSources::list(std::vector<HxPulseSource> &sources, int timeoutMs)
{
    sources.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop)
        return false;
    // Declared after the loop, so it is destroyed first, while the loop's API that it uses still
    // exists.
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "hxcapture"));
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || !iterate(loop.get(), deadline))
            return false;
    }
    Listing listing {&sources};
    pa_operation *operation = pa_context_get_source_info_list(context.get(), &onSource, &listing);
    if (!operation)
        return false;
    bool ok = true;
    while (!listing.done && ok)
        ok = iterate(loop.get(), deadline);
    // The callback's userdata points into this stack frame, so an unfinished operation must not
    // outlive it.
    if (!listing.done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return listing.done;
}
