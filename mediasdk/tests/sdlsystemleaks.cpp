// Leak checking for tests that open SDL video on X11: the system libraries
// below it (D-Bus, the OpenGL loader and Mesa's software driver with LLVM)
// keep allocations that they never free, and SDL unloads some of them at
// its video quit, which hides whose they were. The libraries are pinned
// here so that their frames stay named, and their own leaks are waived.
// Leaks of the SDK itself are still reported.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct PinnedLibraries
{
    PinnedLibraries()
    {
        for (const char *name : {"libGL.so.1", "libGLX_mesa.so.0", "libGLX.so.0", "libdbus-1.so.3",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE);
    }
};

const PinnedLibraries pinned;

} // namespace

// Looked up by the sanitizer runtime, so it must be visible.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libGL.so\n"
           "leak:libGLX.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}
