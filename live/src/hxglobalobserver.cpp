/*
 * Logs each notice at info level, printing a null text as empty.
 */
#include "hxglobalobserver_p.h"

#include <QtGlobal>

void HxGlobalObserver::OnGlobalEvent(int code, const char *text)
{
    qInfo("GlobalObserver: %d %s", code, text ? text : "");
}
