#pragma once

#include <hxclassroomlistener.h>

#include <QPointer>

#include "hxhttphandler.h"

// "live/lottery_cancel": the server has cancelled the open draw.
//
// Anyone in the room can publish on the path, so a message that names its
// sender ("uuid") is heard only when that is this user. With a `handler` (the
// page's own), the message must also confirm the cancel that handler asked
// for and has not heard yet (HxHttpHandler::takeCancelConfirmation), so a
// stranger's cancel, or a late one of an earlier window, counts nothing down.
//
// The property is typed QObject: the answer sheet and appraise plugins each
// register a class of the same name, and where all of them are loaded (the
// client) QML finds the first "HxHttpHandler*" by name and refuses ours.
class HxCancelMessageInterface : public HxClassroomListener
{
    Q_OBJECT
    Q_PROPERTY(QObject *handler READ handler WRITE setHandler NOTIFY handlerChanged)

public:
    explicit HxCancelMessageInterface(QObject *parent = nullptr);

    HxHttpHandler *handler() const;
    // Anything but the lucky draw's own handler is taken as none.
    void setHandler(QObject *handler);

Q_SIGNALS:
    void cancelSuccessed();
    void handlerChanged();

protected:
    void handleMessage(const QJsonObject &data) override;

private:
    QPointer<HxHttpHandler> m_handler;
};
