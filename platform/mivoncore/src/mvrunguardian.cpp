#include "mvrunguardian_p.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace MvRunGuardian {

namespace {

constexpr int GuardianChannelFd = 3;
constexpr int EndGraceMs = 5000;
constexpr int ReplyTimeoutMs = 10000;
constexpr int RouteEndGraceMs = 3000;
constexpr size_t MaxMessage = 256 * 1024;
// A route process that ran this long before it ended starts a new row.
constexpr long long StableRunMs = 30000;
constexpr int MaxRestarts = 3;

bool isPrivateFolder(const std::string &path)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string runtimeBase()
{
    const char *xdg = getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && isPrivateFolder(xdg))
        return xdg;
    const char *tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/mivon-run-" + std::to_string(getuid());
    mkdir(base.c_str(), 0700);
    // Someone else's folder, or one that others can enter, is not ours to use.
    return isPrivateFolder(base) ? base : std::string();
}

std::string selfExecutable()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return path;
}

// The environment of a new process: ours without the scheduler's markers,
// plus the route, the run and who started it.
std::vector<std::string> childEnvironment(const std::string &route, const std::string &runFolder)
{
    std::vector<std::string> env;
    const std::string routePrefix = std::string(RouteVariable) + "=";
    const std::string runPrefix = std::string(RunVariable) + "=";
    const std::string starterPrefix = std::string(StarterVariable) + "=";
    for (char **e = environ; e && *e; ++e) {
        const std::string entry(*e);
        if (entry.compare(0, routePrefix.size(), routePrefix) != 0
            && entry.compare(0, runPrefix.size(), runPrefix) != 0
            && entry.compare(0, starterPrefix.size(), starterPrefix) != 0)
            env.push_back(entry);
    }
    env.push_back(routePrefix + route);
    env.push_back(runPrefix + runFolder);
    env.push_back(starterPrefix + std::to_string(getpid()));
    return env;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &s : strings)
        result.push_back(&s[0]);
    result.push_back(nullptr);
    return result;
}

// -1 when the program cannot be started; `error` then says why.
pid_t spawnSelf(const std::string &route, const std::string &runFolder, std::vector<std::string> arguments,
                const posix_spawn_file_actions_t *actions, int *error = nullptr)
{
    const std::string exe = selfExecutable();
    if (exe.empty()) {
        if (error)
            *error = errno;
        return -1;
    }
    arguments.insert(arguments.begin(), exe);
    std::vector<std::string> env = childEnvironment(route, runFolder);
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(env);
    pid_t pid = -1;
    // glibc reports a failed exec here too, not as a child that exits 127.
    if (const int failed = posix_spawn(&pid, exe.c_str(), actions, nullptr, argv.data(), envp.data())) {
        if (error)
            *error = failed;
        return -1;
    }
    return pid;
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A process of the run that is still going (one that was starting when its
// guardian went) may add a file while the folder is being emptied; the
// folder is emptied again then, for a while, rather than left behind.
void removeFolder(const std::string &path)
{
    const long long deadline = nowMs() + 2000;
    for (;;) {
        if (DIR *dir = opendir(path.c_str())) {
            while (dirent *entry = readdir(dir)) {
                if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                    unlink((path + "/" + entry->d_name).c_str());
            }
            closedir(dir);
        }
        if (rmdir(path.c_str()) == 0 || errno != ENOTEMPTY || nowMs() >= deadline)
            return;
        usleep(1000);
    }
}

struct Child
{
    pid_t pid;
    std::string route;
    std::vector<std::string> arguments;
    long long startedMs;
    // Starts in a row after ends the run did not ask for.
    int restarts;
};

// Processes the guardian itself is ending: their end is expected.
std::vector<pid_t> endingPids;
// Route processes that ended by a signal nobody of the run sent: to be
// started again by the main loop.
std::vector<Child> crashed;

std::string guardedRunFolder;
// HX_SCHEDULER_END_LOG: where each end of a process of the run is added as a
// line (-1: nowhere).
int endLog = -1;

// One line per process of the run that ended, on stderr and in the end log:
// "<route> <pid> exit <code>" or "<route> <pid> signal <number>". What ends
// a route is seen by the guardian alone: the core never waits for them.
void noteEnd(const std::string &route, pid_t pid, int status)
{
    char how[64];
    if (WIFSIGNALED(status))
        snprintf(how, sizeof how, "signal %d", WTERMSIG(status));
    else
        snprintf(how, sizeof how, "exit %d", WEXITSTATUS(status));
    const std::string line = route + ' ' + std::to_string(pid) + ' ' + how + '\n';
    fprintf(stderr, "MvScheduler: route process ended: %s", line.c_str());
    // One write: the lines of processes that share the file stay whole.
    if (endLog >= 0) {
        const ssize_t ignored = write(endLog, line.data(), line.size());
        (void)ignored;
    }
}

// Ended by the guardian, or asked by anyone to end (the route process noted
// it in the run folder before it began to go).
bool isEnding(pid_t pid)
{
    if (std::find(endingPids.begin(), endingPids.end(), pid) != endingPids.end())
        return true;
    return access((guardedRunFolder + "/ending." + std::to_string(pid)).c_str(), F_OK) == 0;
}

// A signal that asks a process to end is a wish; any other one (a crash, a
// kill -9) took the route away from its run.
bool endedUnexpectedly(int status)
{
    if (!WIFSIGNALED(status))
        return false;
    const int signal = WTERMSIG(status);
    return signal != SIGTERM && signal != SIGINT && signal != SIGHUP;
}

void reap(std::vector<Child> &children, bool block)
{
    int status = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &status, block ? 0 : WNOHANG)) > 0) {
        const auto found
            = std::find_if(children.begin(), children.end(), [pid](const Child &c) { return c.pid == pid; });
        if (found != children.end()) {
            noteEnd(found->route, pid, status);
            if (!isEnding(pid) && endedUnexpectedly(status))
                crashed.push_back(*found);
            children.erase(found);
        }
        endingPids.erase(std::remove(endingPids.begin(), endingPids.end(), pid), endingPids.end());
        unlink((guardedRunFolder + "/ending." + std::to_string(pid)).c_str());
        if (block && children.empty())
            break;
    }
}

// SIGTERM to each, SIGKILL to what is left after the grace time; returns
// once all of them have been reaped.
void endProcesses(std::vector<Child> &children, const std::vector<pid_t> &targets, int graceMs)
{
    auto alive = [&children, &targets] {
        for (pid_t target : targets) {
            for (const Child &c : children) {
                if (c.pid == target)
                    return true;
            }
        }
        return false;
    };
    for (pid_t target : targets) {
        endingPids.push_back(target);
        kill(target, SIGTERM);
    }
    const long long deadline = nowMs() + graceMs;
    while (alive() && nowMs() < deadline) {
        reap(children, false);
        usleep(10 * 1000);
    }
    for (pid_t target : targets)
        kill(target, SIGKILL);
    while (alive())
        reap(children, true);
}

void endChildren(std::vector<Child> &children)
{
    std::vector<pid_t> all;
    for (const Child &c : children)
        all.push_back(c.pid);
    endProcesses(children, all, EndGraceMs);
}

// The core has asked an earlier process of the route to quit already; one
// that was still starting, and never heard it, goes here.
void endRoute(std::vector<Child> &children, const std::string &route)
{
    std::vector<pid_t> earlier;
    for (const Child &c : children) {
        if (c.route == route)
            earlier.push_back(c.pid);
    }
    if (!earlier.empty())
        endProcesses(children, earlier, RouteEndGraceMs);
}

// One request: the route, then each argument, each ended by a NUL.
void serveRequest(int channel, const char *data, size_t size, const std::string &runFolder,
                  std::vector<Child> &children)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            parts.emplace_back(data + start, i - start);
            start = i + 1;
        }
    }
    int32_t reply = -1;
    if (!parts.empty()) {
        const std::string route = parts.front();
        parts.erase(parts.begin());
        endRoute(children, route);
        // The core starts the route afresh: an end seen before is history.
        crashed.erase(std::remove_if(crashed.begin(), crashed.end(),
                                     [&route](const Child &c) { return c.route == route; }),
                      crashed.end());
        const pid_t pid = spawnSelf(route, runFolder, parts, nullptr);
        if (pid > 0)
            children.push_back({pid, route, parts, nowMs(), 0});
        reply = pid;
    }
    send(channel, &reply, sizeof reply, MSG_NOSIGNAL);
}

// Starts again each route process that ended unexpectedly, with the
// arguments it had, and tells the core. A route that keeps ending soon
// after its start, or that cannot be started again (the program file gone
// or made unrunnable), cannot be helped: the run ends, as if the core had
// been asked to quit, rather than going on without it. Returns false then.
bool restartCrashed(int channel, const std::string &runFolder, std::vector<Child> &children, pid_t core)
{
    std::vector<Child> pending;
    pending.swap(crashed);
    for (const Child &dead : pending) {
        const int restarts = nowMs() - dead.startedMs < StableRunMs ? dead.restarts + 1 : 1;
        if (restarts > MaxRestarts) {
            fprintf(stderr, "MvScheduler: route %s ended %d times in a row; the run ends\n", dead.route.c_str(),
                    restarts);
            kill(core, SIGTERM);
            return false;
        }
        int error = 0;
        const pid_t pid = spawnSelf(dead.route, runFolder, dead.arguments, nullptr, &error);
        if (pid <= 0) {
            fprintf(stderr, "MvScheduler: route %s ended and cannot be started again (%s); the run ends\n",
                    dead.route.c_str(), strerror(error));
            kill(core, SIGTERM);
            return false;
        }
        children.push_back({pid, dead.route, dead.arguments, nowMs(), restarts});
        // A notice, told apart from the 4-byte replies by its marker.
        std::string notice = std::string(1, NoticeMarker) + dead.route + '\0' + std::to_string(restarts) + '\0';
        send(channel, notice.data(), notice.size(), MSG_NOSIGNAL);
    }
    return true;
}

} // namespace

std::string ownerKey()
{
    const char *data = getenv("HX_DATA_PATH");
    const char *home = getenv("HOME");
    return selfExecutable() + '\n' + (data ? data : "") + '\n' + (home ? home : "") + '\n';
}

void writeOwner(const std::string &runFolder)
{
    const std::string path = runFolder + "/owner";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string key = ownerKey();
    const ssize_t ignored = write(fd, key.data(), key.size());
    (void)ignored;
    close(fd);
}

namespace {

std::string readSmallFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    char buffer[8192];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// "activate" to the core of the run in `folder`; true when a process of
// this user took it.
bool sendActivate(const std::string &socketPath)
{
    sockaddr_un address {};
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        ucred peer {};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) {
            const char request[] = "activate\n";
            sent = send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == ssize_t(sizeof request - 1);
        }
    }
    close(fd);
    return sent;
}

} // namespace

bool activateLiveRun(const std::string &routeSocketName)
{
    const std::string base = runtimeBase();
    if (base.empty())
        return false;
    const std::string key = ownerKey();
    DIR *dir = opendir(base.c_str());
    if (!dir)
        return false;
    bool activated = false;
    while (dirent *entry = readdir(dir)) {
        if (strncmp(entry->d_name, "mivon-run.", 10) != 0)
            continue;
        const std::string folder = base + "/" + entry->d_name;
        if (!isPrivateFolder(folder) || readSmallFile(folder + "/owner") != key)
            continue;
        if (sendActivate(folder + "/" + routeSocketName)) {
            activated = true;
            break;
        }
    }
    closedir(dir);
    return activated;
}

std::string makeRunFolder()
{
    const std::string base = runtimeBase();
    if (base.empty()) {
        fprintf(stderr, "MvScheduler: no private runtime folder for this user\n");
        return {};
    }
    std::string pattern = base + "/mivon-run.XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        fprintf(stderr, "MvScheduler: cannot create a run folder in %s\n", base.c_str());
        return {};
    }
    return pattern;
}

namespace {

// Field `number` (counted from 1, as proc(5) does) of /proc/self/stat;
// -1 when it cannot be read.
long long ownStatField(int number)
{
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[2048];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    // Counted after the name's closing parenthesis: the name may hold spaces.
    const char *field = strrchr(text, ')');
    for (int i = 2; field && i < number; ++i)
        field = strchr(field + 1, ' ');
    return field ? strtoll(field + 1, nullptr, 10) : -1;
}

// Whether this process has one thread: only then may a forked copy of it
// run on (no lock of another thread is left held in it).
bool singleThreaded()
{
    return ownStatField(20) == 1;
}

// A copy of the core shows the core's command line, where a pass code may
// stand; the guardian shows the program's name alone, as a new start of the
// program would. The argument area is overwritten in place, the way
// setproctitle does it: a last byte that is not NUL makes the kernel show
// the area up to its first NUL.
void showProgramNameOnly()
{
    const long long start = ownStatField(48);
    const long long end = ownStatField(49);
    if (start <= 0 || end <= start)
        return;
    char *area = reinterpret_cast<char *>(start);
    const size_t size = size_t(end - start);
    const size_t name = strnlen(area, size);
    if (name + 2 > size)
        return; // the name alone: nothing to hide
    memset(area + name + 1, 0, size - name - 1);
    area[size - 1] = ' ';
}

// What an exec would have closed: every descriptor marked close-on-exec
// but `keep`.
void closeExecOnlyDescriptors(int keep)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = dirfd(dir);
    std::vector<int> doomed;
    while (dirent *entry = readdir(dir)) {
        const int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == own || fd == keep)
            continue;
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC))
            doomed.push_back(fd);
    }
    closedir(dir);
    for (int fd : doomed)
        close(fd);
}

} // namespace

int start(const std::string &runFolder)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    // A copy of this process is the guardian at once, where a new start of
    // the program would load every library of it first while the core's
    // first call of a route waits. It is made before any Qt object exists;
    // with a thread about (a library's, a sanitizer's), the program is
    // started anew instead.
    if (singleThreaded()) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            closeExecOnlyDescriptors(ends[1]);
            showProgramNameOnly();
            run(ends[1], runFolder);
        }
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            return -1;
        }
        return ends[0];
    }
    // Above the standard streams, so dup2 onto the fixed number always
    // makes a fresh descriptor without close-on-exec.
    const int guardianEnd = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    close(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, guardianEnd, GuardianChannelFd);
    const pid_t pid = spawnSelf(GuardianRoute, runFolder, {}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(guardianEnd);
    if (pid <= 0) {
        close(ends[0]);
        return -1;
    }
    return ends[0];
}

void startCleanup(const std::string &runFolder)
{
    if (runFolder.empty())
        return;
    spawnSelf(CleanupRoute, runFolder, {}, nullptr);
    removeFolder(runFolder);
}

void run(int channel, const std::string &runFolder)
{
    const int fd = channel >= 0 ? channel : GuardianChannelFd;
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    // A terminal's Ctrl-C or hang-up ends the core; the guardian still has
    // to end the rest of the run and clean up after it.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);

    const pid_t core = getppid();
    guardedRunFolder = runFolder;
    if (const char *path = getenv(EndLogVariable); path && *path)
        endLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::vector<Child> children;
    std::vector<char> buffer(MaxMessage);
    bool ending = false;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        reap(children, false);
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                serveRequest(fd, buffer.data(), size_t(n), runFolder, children);
                continue;
            }
            break; // the core has gone
        }
        if (ready > 0)
            break; // the core has gone
        if (!ending && !crashed.empty())
            ending = !restartCrashed(fd, runFolder, children, core);
    }
    close(fd);
    endChildren(children);
    int error = 0;
    const pid_t cleanup = spawnSelf(CleanupRoute, runFolder, {}, nullptr, &error);
    if (cleanup > 0) {
        int status = 0;
        if (waitpid(cleanup, &status, 0) == cleanup)
            noteEnd(CleanupRoute, cleanup, status);
    } else {
        fprintf(stderr, "MvScheduler: the cleanup route cannot be started (%s)\n", strerror(error));
    }
    removeFolder(runFolder);
    _exit(0);
}

pid_t requestSpawn(int channel, const std::string &route, const std::vector<std::string> &arguments,
                   std::vector<std::string> *notices)
{
    if (channel < 0)
        return -1;
    std::string message = route + '\0';
    for (const std::string &argument : arguments)
        message += argument + '\0';
    if (message.size() > MaxMessage || send(channel, message.data(), message.size(), MSG_NOSIGNAL) < 0)
        return -1;
    const long long deadline = nowMs() + ReplyTimeoutMs;
    std::vector<char> buffer(MaxMessage);
    for (;;) {
        const long long left = deadline - nowMs();
        pollfd p {channel, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0 || !(p.revents & POLLIN))
            return -1;
        const ssize_t n = recv(channel, buffer.data(), buffer.size(), 0);
        // Replies are exactly 4 bytes; a notice is always longer.
        if (n == sizeof(int32_t)) {
            int32_t reply = -1;
            memcpy(&reply, buffer.data(), sizeof reply);
            return reply;
        }
        if (n <= 0)
            return -1;
        if (notices && n > ssize_t(sizeof(int32_t)) && buffer[0] == NoticeMarker)
            notices->emplace_back(buffer.data() + 1, size_t(n) - 1);
    }
}

bool readNotices(int channel, std::vector<std::string> &notices)
{
    std::vector<char> buffer(MaxMessage);
    for (;;) {
        const ssize_t n = recv(channel, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            if (n > ssize_t(sizeof(int32_t)) && buffer[0] == NoticeMarker)
                notices.emplace_back(buffer.data() + 1, size_t(n) - 1);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        return false; // closed, or broken
    }
}

} // namespace MvRunGuardian
