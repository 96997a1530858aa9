/*
 * Declares the item type that the staff list shows, with properties that QML can read, write and
 * bind to. The values live in a private class, so fields can change without touching this header.
 */
#pragma once

#include <QObject>
#include <QScopedPointer>

class HxTeacherListViewDataPrivate;

// One member of the room's staff. Setters store and notify on every write.
class HxTeacherListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(QString userType READ userType WRITE setUserType NOTIFY userTypeChanged)
    Q_PROPERTY(QString headImage READ headImage WRITE setHeadImage NOTIFY headImageChanged)
    Q_PROPERTY(QString buttonText READ buttonText WRITE setButtonText NOTIFY buttonTextChanged)

public:
    explicit HxTeacherListViewData(QObject *parent = nullptr);
    // Declared here and defined in the source file, because QScopedPointer needs the complete
    // private class to delete it.
    ~HxTeacherListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    QString userType() const;
    void setUserType(const QString &value);
    QString headImage() const;
    void setHeadImage(const QString &value);
    // Starts with a translated default; the list handler can overwrite it on all its rows at once.
    QString buttonText() const;
    void setButtonText(const QString &value);

Q_SIGNALS:
    void userNameChanged();
    void userIDChanged();
    void messageIDChanged();
    void userTypeChanged();
    void headImageChanged();
    void buttonTextChanged();

private:
    Q_DECLARE_PRIVATE(HxTeacherListViewData)
    QScopedPointer<HxTeacherListViewDataPrivate> d_ptr;
};
