/*
 * Carries an SDK notice, its value and kind, to an object's thread, with the user pointer so the
 * receiver can check that it is still meant.
 */
#include "hxmediaevent.h"

namespace {
const QEvent::Type mediaEventType = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

HxMediaEvent::HxMediaEvent(int value, int kind, void *user)
    : QEvent(mediaEventType)
    , m_value(value)
    , m_kind(kind)
    , m_user(user)
{
}

HxMediaEvent::~HxMediaEvent() = default;

QEvent::Type HxMediaEvent::registeredType()
{
    return mediaEventType;
}
