#pragma once

#include <conmic.h>

// Notices of the real-time publish/subscribe library, written to the log.
class HxGlobalObserver : public GlobalObserver
{
public:
    void OnGlobalEvent(int code, const char *text) override;
};
