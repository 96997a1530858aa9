#pragma once

#include "mivonlive_export.h"

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxMemorySourcePrivate;
class QAbstractVideoSurface;

// Shows the frames that another process writes into a shared-memory block
// on a video surface (a QML VideoOutput's), checking for a new one every
// 40 ms.
//
// The block starts with five 32-bit little-endian fields (frame counter,
// QVideoFrame pixel format, width, height, payload size) followed by the
// payload, a planar frame with width bytes per line. A frame is shown when
// the counter differs from the last one shown and is not 0; frames whose
// payload does not fit the block or is too small for their format are
// skipped.
class MIVONLIVE_EXPORT HxMemorySource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ surface WRITE setSurface)
    Q_PROPERTY(QString memoryName READ memoryName WRITE setMemoryName NOTIFY memoryNameChanged)

public:
    explicit HxMemorySource(QObject *parent = nullptr);
    ~HxMemorySource() override;

    QAbstractVideoSurface *surface() const;
    void setSurface(QAbstractVideoSurface *surface);

    QString memoryName() const;
    // Attaches to the block of that name (read-only) and starts over.
    void setMemoryName(const QString &name);

Q_SIGNALS:
    void memoryNameChanged();

protected Q_SLOTS:
    void sync();

private:
    const QScopedPointer<HxMemorySourcePrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxMemorySource)
    Q_DISABLE_COPY(HxMemorySource)
};
