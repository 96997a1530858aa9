#pragma once

#include "mivonlive_export.h"

#include <QByteArray>
#include <QEvent>

// One picture produced off the source's thread, handed to the source's
// thread. The picture is the one copy made of it; every sink shares it.
class MIVONLIVE_EXPORT HxVideoFrameEvent : public QEvent
{
public:
    HxVideoFrameEvent(qint64 pts, const QByteArray &data);
    ~HxVideoFrameEvent() override;

    qint64 pts() const { return m_pts; }
    const QByteArray &data() const { return m_data; }

    static QEvent::Type registeredType();

private:
    qint64 m_pts;
    QByteArray m_data;
};
