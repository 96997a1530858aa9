#include "caudiohandle.h"

#include "caudiomix.h"

CAudioHandle::CAudioHandle() = default;

// The objects' destructors stop their threads before their memory goes.
CAudioHandle::~CAudioHandle() = default;

CAudioHandle::Callback CAudioHandle::mixCallback() const
{
    std::lock_guard<std::mutex> guard(lock);
    return mix;
}

void CAudioHandle::setMixCallback(HX_CALLBACK_AUDIO audio, void *user)
{
    std::lock_guard<std::mutex> guard(lock);
    mix = Callback {audio, user};
}
