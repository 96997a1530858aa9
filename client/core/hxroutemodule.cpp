#include "hxroutes.h"

#include <QtGlobal>

// One route module: HX_ROUTE_BODY names the HxRoutes body it carries. The
// program's route resolves this entry by name.
extern "C" Q_DECL_EXPORT QObject *hxRouteBody()
{
    return HxRoutes::HX_ROUTE_BODY();
}
