#pragma once

#include "hxmediaobject.h"

#include <mediasdk.h>

#include <QAtomicInt>

// Exported for the library's tests, which drive the SDK callbacks directly.
class MIVONLIVE_EXPORT HxMediaObjectPrivate
{
    Q_DECLARE_PUBLIC(HxMediaObject)

public:
    // The first instance of the process initialises the media SDK, the last
    // one uninitialises it.
    HxMediaObjectPrivate();
    virtual ~HxMediaObjectPrivate();

    // Withdraws the object's SDK user pointer: from then on no SDK callback or
    // info event reaches the object. Classes whose handles call back on SDK
    // threads call it first thing in their destructor, before their own
    // members go; HxMediaObject's destructor calls it in any case.
    void detachCallbacks();

    // The user pointer this object hands to the media SDK (a registry token,
    // not the object's address).
    void *user() const { return token; }

    // Registered with HX_SetCALLBACK_INFO and HX_SetCALLBACK_LOG.
    static int info(void *handle, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int value, void *user);
    static int log(void *handle, LOGLEVEL level, char *text, void *user);

    // Live media objects of the process.
    static QAtomicInt mediasdkRef;

    HxMediaObject *q_ptr = nullptr;
    void *token = nullptr;
};
