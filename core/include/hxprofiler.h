#pragma once

#include "mivonlivecore_export.h"

#include <QScopedPointer>
#include <QtGlobal>

class HxProfilerPrivate;

// A stopwatch for finding slow steps: each mark logs its name, its number and
// the milliseconds since the previous logged mark (or construction) at debug
// level in the category "Hx.Profiler". Marks made while that category's
// debug output is switched off are counted but not timed.
class MIVONLIVECORE_EXPORT HxProfiler
{
public:
    HxProfiler();
    virtual ~HxProfiler();

    void mark(const char *name);

private:
    HxProfiler(const HxProfiler &) = delete;
    HxProfiler &operator=(const HxProfiler &) = delete;

    Q_DECLARE_PRIVATE(HxProfiler)
    QScopedPointer<HxProfilerPrivate> d_ptr;
};
