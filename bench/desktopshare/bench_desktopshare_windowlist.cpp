// The window list the area selection snaps to, built among 100 mapped
// top-level windows, beside `xwininfo -root -tree` listing the same display
// in the same run (a user's way to list the windows, process start
// included). Target: xwininfo's time or better.
#include "../support/benchxserver.h"
#include "hxx11desktop.h"

#include "../support/ratioreporter.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>

namespace {

constexpr int Windows = 100;

// The windows belong to a client of their own, as other programs' would.
xcb_connection_t *openWindows()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return nullptr;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    for (int i = 0; i < Windows; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t((i % 10) * 120),
                          int16_t((i / 10) * 75), 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, w);
    }
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return c;
}

void BM_WindowList(benchmark::State &state)
{
    size_t listed = 0;
    for (auto _ : state) {
        const QList<HxX11TopLevel> list = HxX11Desktop::topLevelWindows();
        listed = size_t(list.size());
        benchmark::DoNotOptimize(list.constFirst());
    }
    state.counters["windows"] = double(listed);
    if (listed < Windows)
        state.SkipWithError("windows missing from the list");
}

void BM_XwininfoTree(benchmark::State &state)
{
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execlp("xwininfo", "xwininfo", "-root", "-tree", nullptr);
            _exit(127);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
            || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xwininfo failed");
            break;
        }
    }
}

BENCHMARK(BM_WindowList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XwininfoTree)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!benchx::startXServer()) {
        std::fprintf(stderr, "no X server: Xvfb did not start\n");
        return 1;
    }
    xcb_connection_t *others = openWindows();
    if (!others) {
        std::fprintf(stderr, "no X connection\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("the list of %d windows:\n", Windows);
    const bool ok = reporter.printRatio("BM_WindowList", "BM_XwininfoTree", 1.0);
    xcb_disconnect(others);
    return ok ? 0 : 1;
}
