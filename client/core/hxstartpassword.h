#pragma once

#include <QString>

// The private way in for the start password: the environment variable
// HX_START_PASSWORD, which the program takes and erases (also from
// /proc/<pid>/environ) as the first thing in main(), so that no process the
// run starts inherits it. A restart of the client passes the password this
// way instead of on the command line, which any local user can read.
class HxStartPassword
{
public:
    // Takes the variable; call before MvScheduler::initialize().
    static void take();
    // The taken password, empty when none was given.
    static QString value();

    HxStartPassword() = delete;
};
