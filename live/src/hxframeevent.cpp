/*
 * Carries a video frame or a status number to a receiver through the Qt event queue, so a thread
 * other than the receiver's can post it. Status -1 marks an event that is about a frame.
 */
#include "hxframeevent.h"

#include <QCoreApplication>

namespace {
const QEvent::Type frameEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

HxFrameEvent::HxFrameEvent(HxFrameRecord *record)
    : QEvent(frameEventType)
    , m_record(record ? record : new HxFrameRecord)
{
}

HxFrameEvent::~HxFrameEvent() = default;

QEvent::Type HxFrameEvent::registeredType()
{
    return frameEventType;
}

void postFrameEvent(QObject *receiver, const QVideoFrame &frame)
{
    if (!receiver || !QCoreApplication::instance())
        return;
    // The event queue owns the event once it is posted; the check above returns before anything is
    // allocated.
    QCoreApplication::postEvent(receiver, new HxFrameEvent(new HxFrameRecord {frame, -1}));
}

void postStatusEvent(QObject *receiver, int status)
{
    if (!receiver || !QCoreApplication::instance())
        return;
    QCoreApplication::postEvent(receiver, new HxFrameEvent(new HxFrameRecord {QVideoFrame(), status}));
}
