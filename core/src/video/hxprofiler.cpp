#include "hxprofiler.h"
#include "hxprofiler_p.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfiler, "Hx.Profiler")

HxProfiler::HxProfiler()
    : d_ptr(new HxProfilerPrivate)
{
    d_ptr->timer.start();
}

HxProfiler::~HxProfiler() = default;

void HxProfiler::mark(const char *name)
{
    Q_D(HxProfiler);
    // While the category is off the timer keeps running, so the next logged
    // mark covers everything since the last one that was logged.
    if (lcProfiler().isDebugEnabled())
        qCDebug(lcProfiler) << name << "#" << d->marks << ":" << d->timer.restart();
    ++d->marks;
}
