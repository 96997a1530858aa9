/*
 * Names, deletes and cleans up the image files that nodes render into. Asking for the first path
 * of the process also sweeps the folder, so the sweep cannot hit a file this process has written
 * under such a path.
 */
#include "hxwhiteboardbufferfiles_p.h"

#include "mvstandardpaths.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUuid>

Q_LOGGING_CATEGORY(lcBufferFiles, "Hx.WhiteboardBufferFiles")

namespace HxWhiteboardBufferFiles {

bool isBufferFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}(@2x)?\\.png$"));
    return pattern.match(fileName).hasMatch();
}

int removeLeftovers()
{
    QDir folder(MvStandardPaths::tempPath());
    int removed = 0;
    const QStringList names = folder.entryList({QStringLiteral("{*}*.png")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // The wildcard is only a coarse filter; the full pattern decides, so a file such as
        // "{notes}.png" stays.
        if (isBufferFileName(name) && folder.remove(name))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcBufferFiles) << "removed" << removed << "whiteboard buffers of an earlier run";
    return removed;
}

QString newPath(qreal devicePixelRatio)
{
    // A static initialiser runs once, so later calls skip the sweep and leave buffers in use
    // alone.
    static const bool cleared = (removeLeftovers(), true);
    Q_UNUSED(cleared)
    const QString suffix
        = qFuzzyCompare(devicePixelRatio, 1.0) ? QStringLiteral(".png") : QStringLiteral("@2x.png");
    return MvStandardPaths::tempPath(QUuid::createUuid().toString() + suffix);
}

void remove(const QUrl &bufferUrl)
{
    if (!bufferUrl.isValid() || !bufferUrl.isLocalFile())
        return;
    const QString path = bufferUrl.toLocalFile();
    // A file that is already gone is no failure, so only one that still exists is reported.
    if (!QFile::remove(path) && QFile::exists(path))
        qCWarning(lcBufferFiles) << "cannot remove" << path;
}

} // namespace HxWhiteboardBufferFiles
