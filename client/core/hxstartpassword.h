#pragma once

#include <QString>
#include <QtGlobal>

// The private way in for the start password: the environment variable
// HX_START_PASSWORD, which the program takes and erases (also from
// /proc/<pid>/environ) as the first thing in main(), so that no process the
// run starts inherits it. A restart of the client passes the password this
// way instead of on the command line, which any local user can read.
//
// The program takes it in main() while the core route that reads it runs from
// a module of its own: the class is visible outside the program and the
// program exports it, so that the module's use binds to the program's copy,
// the one that took the password.
class Q_DECL_EXPORT HxStartPassword
{
public:
    // Takes the variable; call before MvScheduler::initialize().
    static void take();
    // The taken password, empty when none was given.
    static QString value();

    HxStartPassword() = delete;
};
