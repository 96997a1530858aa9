/*
 * Extends HxPlayerState with a pointer back to the adaptor whose state it holds.
 */
#pragma once

#include "hxfieldeffectadaptor.h"
#include "hxplayerstate_p.h"

class HxFieldEffectAdaptorPrivate : public HxPlayerState
{
public:
    explicit HxFieldEffectAdaptorPrivate(HxFieldEffectAdaptor *q)
        : q_ptr(q)
    {
    }

    virtual ~HxFieldEffectAdaptorPrivate() = default;

    HxFieldEffectAdaptor *const q_ptr;
};
