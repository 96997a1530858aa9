// Families whose objects are not built yet: every export exists, refuses a
// null handle and answers -1 (or nothing) otherwise. Each family's section
// is replaced by the family's own shim file when the family is built.
#include "mediasdk.h"

#include "sdklog.h"

#define HX_NOT_AVAILABLE(name)                                                                               \
    do {                                                                                                     \
        WriteLog(LOGLEVEL_ERRORR, "%s is not available in this build", name);                                \
        return -1;                                                                                           \
    } while (0)

#define HX_REFUSE(h, name)                                                                                   \
    do {                                                                                                     \
        if (!(h))                                                                                            \
            return -1;                                                                                       \
        HX_NOT_AVAILABLE(name);                                                                              \
    } while (0)

