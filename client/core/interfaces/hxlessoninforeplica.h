#pragma once

#include <QByteArray>
#include <QRemoteObjectReplica>
#include <QString>

class HxLessonInfoReplicaPrivate;

// The last room-information and address-book replies, shared with the core.
class HxLessonInfoReplica : public QRemoteObjectReplica
{
    Q_OBJECT
    Q_CLASSINFO("RemoteObject Type", "HxLessonInfo")
    Q_CLASSINFO("RemoteObject Signature", "8e887fb160e86b9f0399e86b19643ac885e4c357")
    Q_PROPERTY(QByteArray roomInfo READ roomInfo WRITE setRoomInfo NOTIFY roomInfoChanged)
    Q_PROPERTY(QByteArray addressBook READ addressBook WRITE setAddressBook NOTIFY addressBookChanged)

public:
    // Binds the replica to `node` under `name`; an empty name is the type name.
    explicit HxLessonInfoReplica(QRemoteObjectNode *node, const QString &name = QString());
    ~HxLessonInfoReplica() override;

    // The process-wide replica, or null.
    static HxLessonInfoReplica *instance();

    QByteArray roomInfo() const;
    QByteArray addressBook() const;

    void setRoomInfo(const QByteArray &roomInfo);
    void setAddressBook(const QByteArray &addressBook);

Q_SIGNALS:
    void roomInfoChanged();
    void addressBookChanged();

protected:
    void initialize() override;

private:
    QScopedPointer<HxLessonInfoReplicaPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLessonInfoReplica)
};
