#pragma once

#include "hxframering_p.h"
#include "hxmemorysource.h"

#include <QAbstractVideoSurface>
#include <QPointer>
#include <QSharedMemory>
#include <QTimer>

#include <memory>

class HxMemorySourcePrivate
{
    Q_DECLARE_PUBLIC(HxMemorySource)

public:
    explicit HxMemorySourcePrivate(HxMemorySource *q);

    void detach();

    HxMemorySource *const q_ptr;
    // The surface belongs to the QML scene and may go at any time.
    QPointer<QAbstractVideoSurface> surface;
    HxFrameRing ring;
    QString memoryName;
    QTimer *syncTimer = nullptr;
    qint64 lastFrameCounter = 0;
    std::shared_ptr<QSharedMemory> block;
};
