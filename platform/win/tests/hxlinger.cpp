// Stands in for a running application that must be stopped: it waits until
// a signal ends it. With "--ignore-term" it ignores SIGTERM, as a program
// busy elsewhere would, so only SIGKILL ends it. It prints "ready" once its
// signal handling is in place.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--ignore-term") == 0)
        std::signal(SIGTERM, SIG_IGN);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}
