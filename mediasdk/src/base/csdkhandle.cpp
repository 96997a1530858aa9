#include "csdkhandle.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

// Leaked on purpose: handles released from static destructors of the caller
// must still find the table.
struct LiveHandles
{
    std::shared_mutex lock;
    std::unordered_map<uintptr_t, CSdkHandle *> objects;
    uintptr_t last = 0;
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
    // Numbers are not given twice while a process could use them up; past a
    // wrap, one still in use is passed over.
    uintptr_t number = table.last;
    do
        ++number;
    while (number == 0 || table.objects.count(number) != 0);
    table.last = number;
    table.objects.emplace(number, this);
    m_handle = reinterpret_cast<HX_HANDLE>(number);
}

CSdkHandle::~CSdkHandle()
{
    LiveHandles &table = liveHandles();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(m_handle));
    if (found != table.objects.end() && found->second == this)
        table.objects.erase(found);
}

CSdkHandle *CSdkHandle::find(HX_HANDLE h, HandleFamily family)
{
    if (!h)
        return nullptr;
    LiveHandles &table = liveHandles();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(h));
    if (found == table.objects.end() || found->second->family() != family)
        return nullptr;
    return found->second;
}

CSdkHandle *CSdkHandle::retire(HX_HANDLE h, HandleFamily family)
{
    if (!h)
        return nullptr;
    LiveHandles &table = liveHandles();
    std::unique_lock<std::shared_mutex> guard(table.lock);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(h));
    if (found == table.objects.end() || found->second->family() != family)
        return nullptr;
    CSdkHandle *object = found->second;
    table.objects.erase(found);
    return object;
}
