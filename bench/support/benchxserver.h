#pragma once

// An Xvfb of the benchmark's own, 1280x800 like the tests' displays unless
// the benchmark names another screen ("WIDTHxHEIGHTxDEPTH"), started before
// the application and stopped when the benchmark ends. DISPLAY names it and
// Qt is set to use it.
#include <QSurfaceFormat>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

namespace benchx {

inline pid_t &serverPid()
{
    static pid_t pid = 0;
    return pid;
}

inline void stopXServer()
{
    if (serverPid() > 0)
        kill(serverPid(), SIGTERM);
}

inline bool startXServer(const std::string &screen = "1280x800x24")
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0)
        return false;
    serverPid() = pid;
    atexit(stopXServer);
    // Xvfb writes the number and its line break in two writes, and ends
    // with a fatal error when the second finds the pipe closed: read up to
    // the line break, not only what the first read brings.
    std::string number;
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n' || number.size() > 16)
            break;
        if (c != ' ')
            number += c;
    }
    close(fds[0]);
    if (number.empty() || c != '\n')
        return false;
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

// For benchmarks that time rendering: an X server (our own unless DISPLAY
// names one), the threadless OpenGL render loop, a frame rendered as soon as
// it is asked for (not 5 ms later) and buffer swaps that wait for no display.
// Before the application is made.
inline bool prepareUnpacedRendering()
{
    const char *display = getenv("DISPLAY");
    if ((!display || !*display) && !startXServer())
        return false;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_QUICK_BACKEND");
    setenv("QSG_RENDER_LOOP", "basic", 1);
    setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 1);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    return true;
}

} // namespace benchx
