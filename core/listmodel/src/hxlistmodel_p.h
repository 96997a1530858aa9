/*
 * Holds the count cache outside the exported class; counting stays off until
 * setCountEnabled(true), and count starts at 0.
 */
#pragma once

#include "hxlistmodel.h"

namespace Internals {

class HxListModelPrivate
{
    Q_DECLARE_PUBLIC(HxListModel)

public:
    explicit HxListModelPrivate(HxListModel *q)
        : q_ptr(q)
    {
    }
    virtual ~HxListModelPrivate() = default;

    HxListModel *const q_ptr;
    int count = 0;
    bool countEnabled = false;
};

} // namespace Internals
