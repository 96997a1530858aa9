#include "csdkhandle.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace {

// Leaked on purpose: handles released from static destructors of the caller
// must still find the table.
struct LiveHandles
{
    std::shared_mutex lock;
    std::unordered_set<const void *> handles;
};

LiveHandles &liveHandles()
{
    static LiveHandles *table = new LiveHandles;
    return *table;
}

} // namespace

CSdkHandle::CSdkHandle(HandleFamily family)
    : m_family(family)
{
    LiveHandles &table = liveHandles();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    table.handles.insert(static_cast<const void *>(this));
}

CSdkHandle::~CSdkHandle()
{
    LiveHandles &table = liveHandles();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    table.handles.erase(static_cast<const void *>(this));
}

CSdkHandle *CSdkHandle::find(HX_HANDLE h, HandleFamily family)
{
    if (!h)
        return nullptr;
    LiveHandles &table = liveHandles();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    if (table.handles.count(h) == 0)
        return nullptr;
    auto *object = static_cast<CSdkHandle *>(h);
    return object->family() == family ? object : nullptr;
}

CSdkHandle *CSdkHandle::retire(HX_HANDLE h, HandleFamily family)
{
    if (!h)
        return nullptr;
    LiveHandles &table = liveHandles();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    const auto found = table.handles.find(h);
    if (found == table.handles.end())
        return nullptr;
    auto *object = static_cast<CSdkHandle *>(h);
    if (object->family() != family)
        return nullptr;
    table.handles.erase(found);
    return object;
}
