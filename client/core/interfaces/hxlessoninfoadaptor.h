#pragma once

#include <QByteArray>
#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxLessonInfoAdaptorPrivate;

// The core's source of the lesson information: the last room-information
// and address-book replies that the ready process wrote, kept as bytes.
class HxLessonInfoAdaptor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxLessonInfo")
    Q_CLASSINFO("RemoteObject Signature", "8e887fb160e86b9f0399e86b19643ac885e4c357")
    Q_PROPERTY(QByteArray roomInfo READ roomInfo WRITE setRoomInfo NOTIFY roomInfoChanged)
    Q_PROPERTY(QByteArray addressBook READ addressBook WRITE setAddressBook NOTIFY addressBookChanged)

public:
    explicit HxLessonInfoAdaptor(QObject *parent = nullptr);
    ~HxLessonInfoAdaptor() override;

    // The process-wide source, or null.
    static HxLessonInfoAdaptor *instance();

    QByteArray roomInfo() const;
    QByteArray addressBook() const;

    void setRoomInfo(const QByteArray &roomInfo);
    void setAddressBook(const QByteArray &addressBook);

Q_SIGNALS:
    void roomInfoChanged();
    void addressBookChanged();

protected:
    HxLessonInfoAdaptor(HxLessonInfoAdaptorPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxLessonInfoAdaptorPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLessonInfoAdaptor)
};
