#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The guardian of a run: a copy of the first process (the core), made
// before any Qt object exists (or, where the core has a thread already, a
// new start of the program's own executable). It
// starts the route processes on the core's behalf, so they are its children
// and never the core's, notices the core's end through the end of their
// shared channel (a SIGKILL included), then ends the run's processes, runs
// the cleanup route once and removes the run folder. A route process that
// ends by a crash or a kill is started again with its arguments (a few
// times in a row at most; then, or when it cannot be started again, the run
// ends), and the core is told.
//
// Only async-signal-safe calls and plain C++ run in it: no Qt.
namespace MvRunGuardian {

// Environment markers of the processes a run starts.
constexpr const char RouteVariable[] = "HX_SCHEDULER_ROUTE";
constexpr const char RunVariable[] = "HX_SCHEDULER_RUN";
constexpr const char GuardianRoute[] = "@guardian";
constexpr const char CleanupRoute[] = "@cleanup";
// The pid of the process that started this one: a route process learns
// from it whether its guardian went before it could ask to follow it.
constexpr const char StarterVariable[] = "HX_SCHEDULER_STARTER";
// A file to which the guardian adds a line for each process of its run that
// ended, with its exit code or signal (see MvScheduler); for tests and
// diagnosis, read from the guardian's own environment.
constexpr const char EndLogVariable[] = "HX_SCHEDULER_END_LOG";
// The first byte of a notice from the guardian to the core ("route\0count\0"
// follow): a route process that ended unexpectedly was started again.
constexpr char NoticeMarker = '\x01';

// Creates the run's private folder under the user's runtime folder. Empty on
// failure (with a message on stderr).
std::string makeRunFolder();

// The name of a run's owner: the same program for the same user and data
// folder. Written into the run folder, read by a later start.
std::string ownerKey();
void writeOwner(const std::string &runFolder);

// A live run of the same owner, answering on its core's socket: asks it to
// bring its windows forward and returns true. `routeSocketName` is the file
// name of the core's socket in a run folder.
bool activateLiveRun(const std::string &routeSocketName);

// Starts the guardian of the run in `runFolder`; returns the core's end of
// the channel, or -1.
int start(const std::string &runFolder);

// Starts the cleanup route of the run in a process of its own and does not
// wait; for a core whose guardian has gone. The run folder goes with it.
void startCleanup(const std::string &runFolder);

// The guardian's body; `channel` is its end (-1: the fixed descriptor a
// new start of the program is given). Never returns.
[[noreturn]] void run(int channel, const std::string &runFolder);

// Asks the guardian to start `route` with `arguments` (argv[1..]); returns
// the new process id, or -1. Notices that arrive meanwhile go to `notices`.
pid_t requestSpawn(int channel, const std::string &route, const std::vector<std::string> &arguments,
                   std::vector<std::string> *notices = nullptr);

// Reads what the guardian sent without being asked: each notice (without
// its marker) into `notices`. False once the guardian has gone.
bool readNotices(int channel, std::vector<std::string> &notices);

} // namespace MvRunGuardian
