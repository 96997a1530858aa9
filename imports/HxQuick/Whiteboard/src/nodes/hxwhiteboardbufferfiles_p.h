#pragma once

#include <QString>
#include <QUrl>

// The PNG files that nodes render into, in the application's temporary
// folder: "{uuid}.png", or "{uuid}@2x.png" at any device pixel ratio other
// than 1 (Qt Quick's image loader then takes it as a high-resolution image).
//
// A node owns at most one such file: the one its bufferUrl names. A file is
// removed when a newer render replaces it, when the node drops its buffer
// (unlinked, or its page hidden) and when the node goes. The first file of a
// process clears what earlier runs left behind under this naming.
namespace HxWhiteboardBufferFiles {

// A fresh path for a buffer rendered at the given device pixel ratio.
QString newPath(qreal devicePixelRatio);

// Removes the file behind a node's bufferUrl (nothing for an empty URL).
void remove(const QUrl &bufferUrl);

// Removes every file of the plugin's naming in the temporary folder; runs
// once per process, before the first path is handed out.
int removeLeftovers();

bool isBufferFileName(const QString &fileName);

} // namespace HxWhiteboardBufferFiles
