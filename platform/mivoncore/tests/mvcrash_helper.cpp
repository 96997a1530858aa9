// Crashes as its second argument says, with the dump folder of its first:
// "segv" (a write through a null pointer), "overflow" (endless recursion),
// "abort", "wait" (until a signal comes). A secret lies in its memory the
// whole time, on the stack and on the heap.
#include "mvcrashhandler.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

volatile int *nowhere = nullptr;

int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return recurse(depth + 1) + frame[0];
}

} // namespace

// The crashes are meant: the sanitizers must not stop them before the signal.
__attribute__((no_sanitize("undefined"))) int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    MvCrashHandler::install();
    MvCrashHandler::setDumpFolder(QString::fromLocal8Bit(argv[1]), QStringLiteral("helper"));
    char onStack[64];
    strcpy(onStack, "token=SECRET-ON-THE-STACK");
    char *onHeap = strdup("password=SECRET-ON-THE-HEAP");
    printf("ready %s %p\n", onStack[0] ? "" : "-", static_cast<void *>(onHeap));
    fflush(stdout);
    const QByteArray how(argv[2]);
    if (how == "segv")
        *nowhere = 1;
    else if (how == "overflow")
        return recurse(0);
    else if (how == "abort")
        abort();
    else if (how == "wait")
        pause();
    return 0;
}
