#include "hxstartpassword.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string &taken()
{
    static std::string password;
    return password;
}

} // namespace

void HxStartPassword::take()
{
    char *value = getenv("HX_START_PASSWORD");
    if (!value)
        return;
    taken() = value;
    // The initial environment is what /proc/<pid>/environ shows: blank it
    // there before the variable goes.
    memset(value, 0, strlen(value));
    unsetenv("HX_START_PASSWORD");
}

QString HxStartPassword::value()
{
    return QString::fromStdString(taken());
}
