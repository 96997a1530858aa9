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

// The first base of every class behind an HX_HANDLE. Construction enters the
// object in a process-wide table of live handles and destruction takes it
// out again, so a shim can tell a live handle from any other pointer without
// reading memory that may have been freed.
//
// It is polymorphic so that it is the primary base of every family class,
// at offset 0 also beside other polymorphic bases: the object's own `this`,
// which the callbacks pass as their handle, is the handle the caller got.
class CSdkHandle
{
public:
    CSdkHandle(const CSdkHandle &) = delete;
    CSdkHandle &operator=(const CSdkHandle &) = delete;
    virtual ~CSdkHandle();

    HandleFamily family() const { return m_family; }
    // What the Create function hands out.
    HX_HANDLE handle() { return this; }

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
