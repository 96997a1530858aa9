#pragma once

#include "mivonlive_export.h"

#include <QEvent>
#include <QVideoFrame>

#include <memory>

class QObject;

// What an HxFrameEvent carries: either a picture for the receiver's video
// surface (status -1) or the result code of a worker (any other status, with
// a null frame).
struct HxFrameRecord
{
    QVideoFrame frame;
    int status = -1;
};

// Pictures for a video surface and results of worker runnables, handed to the
// receiver's thread. The event owns its record.
class MIVONLIVE_EXPORT HxFrameEvent : public QEvent
{
public:
    explicit HxFrameEvent(HxFrameRecord *record);
    ~HxFrameEvent() override;

    HxFrameRecord *record() const { return m_record.get(); }
    QVideoFrame frame() const { return m_record->frame; }
    int status() const { return m_record->status; }

    static QEvent::Type registeredType();

private:
    const std::unique_ptr<HxFrameRecord> m_record;
};

// Post a picture (shared with the caller, its pixels are not copied) or a
// worker's result to `receiver`. Both do nothing without a QCoreApplication
// or without a receiver. The receiver must stay alive during the call; code
// that runs on a thread where the receiver may be destroyed meanwhile posts
// through the media registry instead.
MIVONLIVE_EXPORT void postFrameEvent(QObject *receiver, const QVideoFrame &frame);
MIVONLIVE_EXPORT void postStatusEvent(QObject *receiver, int status);
