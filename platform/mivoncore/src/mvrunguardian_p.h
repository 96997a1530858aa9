#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// The guardian of a run: a small process of the program's own executable,
// started by the first process (the core) before any Qt object exists. It
// starts the route processes on the core's behalf, so they are its children
// and never the core's, notices the core's end through the end of their
// shared channel (a SIGKILL included), then ends the run's processes, runs
// the cleanup route once and removes the run folder.
//
// Only async-signal-safe calls and plain C++ run in it: no Qt.
namespace MvRunGuardian {

// Environment markers of the processes a run starts.
constexpr const char RouteVariable[] = "HX_SCHEDULER_ROUTE";
constexpr const char RunVariable[] = "HX_SCHEDULER_RUN";
constexpr const char GuardianRoute[] = "@guardian";
constexpr const char CleanupRoute[] = "@cleanup";

// Creates the run's private folder under the user's runtime folder. Empty on
// failure (with a message on stderr).
std::string makeRunFolder();

// Starts the guardian of the run in `runFolder`; returns the core's end of
// the channel, or -1.
int start(const std::string &runFolder);

// The guardian's body; `channel` is its end. Never returns.
[[noreturn]] void run(int channel, const std::string &runFolder);

// Asks the guardian to start `route` with `arguments` (argv[1..]); returns
// the new process id, or -1.
pid_t requestSpawn(int channel, const std::string &route, const std::vector<std::string> &arguments);

} // namespace MvRunGuardian
