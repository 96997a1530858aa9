#pragma once

#include "mivonlive_export.h"

#include <QEvent>

// An info event of the media SDK, carried from the SDK's event thread to the
// object it belongs to. `kind` is 7 for a live player's measurement (then
// HxMediaObject::mediaEvent(7, value) is called) and 0 for everything else
// (HxMediaObject::mediaEvent(value)).
//
// `user` is the SDK user pointer the event came with. An object gives each of
// its SDK handles a token of its own, and an event whose token the object has
// withdrawn meanwhile (its handle was released and replaced) is dropped when
// it arrives. Null: the event is always delivered.
class MIVONLIVE_EXPORT HxMediaEvent : public QEvent
{
public:
    HxMediaEvent(int value, int kind, void *user = nullptr);
    ~HxMediaEvent() override;

    int value() const { return m_value; }
    int kind() const { return m_kind; }
    void *user() const { return m_user; }

    // The event type, registered once when the library is loaded.
    static QEvent::Type registeredType();

private:
    int m_value;
    int m_kind;
    void *m_user;
};
