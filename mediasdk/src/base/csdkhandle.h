#ifndef CSDKHANDLE_H
#define CSDKHANDLE_H

#include "mediasdk.h"

#include <cstdint>

// The families of HX_HANDLE. A handle of one family given to another
// family's function, or a handle already released, must be refused instead
// of being cast to the wrong class.
enum class HandleFamily : uint32_t {
    Push = 0x48585055, // "HXPU"
    Audio, // HX_CreateAudioCapture and HX_CreateAudioMix make the same record
    AudioDivide,
    AudioFile,
    Pull,
    Player, // the live (PullEx) and the file (LocalPlayer) players
    VideoEffect,
};

// The first base of every class behind an HX_HANDLE. The handle a caller
// gets is not the object's address but a number of its own, drawn from a
// process-wide count when the object is made and entered in a table of live
// handles; destruction takes it out again. An address freed by a release
// comes back for a later object, a number does not: a caller's stale handle
// is refused instead of reaching someone else's push or player, and no shim
// reads memory that may have been freed.
class CSdkHandle
{
public:
    CSdkHandle(const CSdkHandle &) = delete;
    CSdkHandle &operator=(const CSdkHandle &) = delete;
    virtual ~CSdkHandle();

    HandleFamily family() const { return m_family; }
    // What the Create function hands out, and what every callback and info
    // event of the object passes as its handle.
    HX_HANDLE handle() const { return m_handle; }

    // The live object behind h if it is of the family, else null.
    static CSdkHandle *find(HX_HANDLE h, HandleFamily family);
    // As find, and takes the object out of the table: from here on every
    // shim refuses the handle, also while the object's destructor stops its
    // threads.
    static CSdkHandle *retire(HX_HANDLE h, HandleFamily family);

protected:
    explicit CSdkHandle(HandleFamily family);

private:
    const HandleFamily m_family;
    HX_HANDLE m_handle = nullptr;
};

// The one way from a handle to its object: null for a null handle, a handle
// of another family and a released one. T names its family in T::Family.
template<typename T> T *HandleObject(HX_HANDLE h)
{
    return static_cast<T *>(CSdkHandle::find(h, T::Family));
}

// The Release functions: frees the object behind h when it is a live one of
// T's family, and does nothing otherwise.
template<typename T> void ReleaseHandle(HX_HANDLE h)
{
    delete static_cast<T *>(CSdkHandle::retire(h, T::Family));
}

#endif // CSDKHANDLE_H
