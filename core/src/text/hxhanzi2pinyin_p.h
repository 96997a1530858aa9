/*
 * Private part of HxHanzi2Pinyin, holding just a fixed pointer back to its public object.
 */
#pragma once

#include "hxhanzi2pinyin.h"

class HxHanzi2PinyinPrivate
{
    Q_DECLARE_PUBLIC(HxHanzi2Pinyin)

public:
    explicit HxHanzi2PinyinPrivate(HxHanzi2Pinyin *q)
        : q_ptr(q)
    {
    }

    HxHanzi2Pinyin *const q_ptr;
};
