/*
 * Defines a QObject whose private part holds nothing but the pointer back to its owner.
 */
#include "hxhistoryinfo.h"

class HxHistoryInfoPrivate
{
public:
    explicit HxHistoryInfoPrivate(HxHistoryInfo *q)
        : q_ptr(q)
    {
    }

    HxHistoryInfo *const q_ptr;
};

HxHistoryInfo::HxHistoryInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHistoryInfoPrivate(this))
{
}

HxHistoryInfo::~HxHistoryInfo() = default;
