#include "cx11errorguard.h"

#include "sdklog.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex s_mutex;
// Window id -> number of targets drawing into it.
std::unordered_map<unsigned long, int> s_held;
std::atomic<XErrorHandler> s_previous {nullptr};
thread_local bool t_inHandler = false;

bool isHeld(unsigned long window)
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    return s_held.count(window) != 0;
}

// Xlib's own handler, which prints the error and ends the process. Setting a
// null handler makes it current; it is read back and the guard put in front
// again at once.
XErrorHandler xlibDefault();

int guardHandler(Display *display, XErrorEvent *event)
{
    if (isHeld(event->resourceid)) {
        WriteLog(LOGLEVEL_ERRORR,
                 "CX11ErrorGuard: X error %d (request %d) on window 0x%lx ignored: it has gone",
                 int(event->error_code), int(event->request_code), event->resourceid);
        return 0;
    }
    const XErrorHandler previous = s_previous.load();
    // A handler installed after the guard that hands back to it (SDL's keeps
    // what it found) would lead round in a circle: the circle ends in Xlib's.
    if (t_inHandler || !previous)
        return xlibDefault()(display, event);
    t_inHandler = true;
    const int result = previous(display, event);
    t_inHandler = false;
    return result;
}

XErrorHandler xlibDefault()
{
    static const XErrorHandler handler = [] {
        const XErrorHandler current = XSetErrorHandler(nullptr);
        const XErrorHandler xlib = XSetErrorHandler(current);
        return xlib;
    }();
    return handler;
}

void installInFront()
{
    const XErrorHandler old = XSetErrorHandler(guardHandler);
    if (old != guardHandler)
        s_previous.store(old);
}

} // namespace

namespace CX11ErrorGuard {

void Hold(unsigned long window)
{
    xlibDefault();
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        ++s_held[window];
    }
    installInFront();
}

void Release(unsigned long window)
{
    const std::lock_guard<std::mutex> lock(s_mutex);
    const auto found = s_held.find(window);
    if (found != s_held.end() && --found->second == 0)
        s_held.erase(found);
}

} // namespace CX11ErrorGuard
