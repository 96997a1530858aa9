/*
 * Keeps the running timer and the mark count behind HxProfiler.
 */
#pragma once

#include "hxprofiler.h"

#include <QElapsedTimer>

class HxProfilerPrivate
{
public:
    QElapsedTimer timer;
    int marks = 0;
};
