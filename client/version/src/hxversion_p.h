#pragma once

#include "hxversion.h"

class HxVersionPrivate
{
public:
    explicit HxVersionPrivate(HxVersion *q)
        : q_ptr(q)
    {
    }
    virtual ~HxVersionPrivate() = default;

    // Fills the three values from the JSON file at `path`.
    void read(const QString &path);

    HxVersion *const q_ptr;
    QString version;
    QString commitId;
    QString buildTime;
};
