/*
 * Answers false on every call without reading or changing any state.
 */
#include "hxcompatibilityassistant.h"

bool RegWritePca()
{
    return false;
}
