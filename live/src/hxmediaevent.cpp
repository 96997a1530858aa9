#include "hxmediaevent.h"

namespace {
const QEvent::Type mediaEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

HxMediaEvent::HxMediaEvent(int value, int kind)
    : QEvent(mediaEventType)
    , m_value(value)
    , m_kind(kind)
{
}

HxMediaEvent::~HxMediaEvent() = default;

QEvent::Type HxMediaEvent::registeredType()
{
    return mediaEventType;
}
