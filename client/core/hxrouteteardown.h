#ifndef HXROUTETEARDOWN_H
#define HXROUTETEARDOWN_H

#include <QSharedPointer>

class QObject;

namespace HxRouteTeardown {

// Releases a route's object after its event loop has ended, while the
// application object still lives, so that every window the route's QML made
// goes with its scene graph, glyph caches and font engines.
void release(QSharedPointer<QObject> &owner);

} // namespace HxRouteTeardown

#endif // HXROUTETEARDOWN_H
