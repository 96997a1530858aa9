/* The interface header compiled as C: values handed back through pointers. */
#include "mediasdk.h"

#include <stddef.h>

/* The return value is the number of failed checks, so 0 means that they all passed. */
int hx_c_header_calls(void)
{
    int failures = 0;
    long long now = 0;
    if (HX_GetCurrentTime(&now) != 0 || now <= 0)
        ++failures;

    /* The 7 is a marker: with a null handle the call must leave the caller's value alone, and any
       write would show. */
    int rate = 7;
    HX_GetSendFrameRate(NULL, &rate);
    if (rate != 7)
        ++failures;
    long long bytes = 9;
    HX_GetSendTotalBytes(NULL, &bytes);
    if (bytes != 9)
        ++failures;

    if (HX_InitPush(NULL, NULL, NULL, "rtmp://127.0.0.1/live/x", false, 100) != -1)
        ++failures;
    if (HX_SetAudioMixVolume(NULL, 0, 50) != -1)
        ++failures;

    short silence[4] = {0, 0, 0, 0};
    if (HX_SimpleCalculate_DB(silence, 4) != 0)
        ++failures;
    return failures;
}
