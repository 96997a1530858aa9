#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QRect>
#include <QSharedPointer>
#include <QVariant>

// The frozen desktop picture that the screenshot items share: a pixmap in
// device pixels held by a shared pointer inside a QVariant (the property
// `originPainting` of each item).
using HxPicture = QSharedPointer<QPixmap>;
Q_DECLARE_METATYPE(QSharedPointer<QPixmap>)

namespace HxScreenshotGlobal {

// Registers the picture's type under the name "QSharedPointer<QPixmap>".
void registerPictureType();

// The integer device pixel ratio of the primary screen, read afresh.
int devicePixelRatio();

inline HxPicture pictureOf(const QVariant &value)
{
    return value.value<HxPicture>();
}

// The part `logical` (item coordinates) of the picture, in device pixels.
QPixmap copyPart(const HxPicture &picture, const QRect &logical);

// Resolves a name the QML may hand over as a file URL ("file:///home/...")
// to a local path; a path stays as it is.
QString localFileName(const QString &fileName);

} // namespace HxScreenshotGlobal
