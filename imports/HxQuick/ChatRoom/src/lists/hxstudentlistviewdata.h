#pragma once

#include <QObject>
#include <QScopedPointer>

class HxStudentListViewDataPrivate;
class HxStudentListViewHandlerPrivate;

// One student of the room. Setters store and notify on every write;
// setUserName also derives pinYin, the key the boards search by.
class HxStudentListViewData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString pinYin READ pinYin WRITE setPinYin NOTIFY pinYinChanged)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY userIDChanged)
    Q_PROPERTY(QString systemType READ systemType WRITE setSystemType NOTIFY systemTypeChanged)
    Q_PROPERTY(qlonglong messageID READ messageID WRITE setMessageID NOTIFY messageIDChanged)
    Q_PROPERTY(int isBan READ isBan WRITE setIsBan NOTIFY isBanChanged)
    Q_PROPERTY(int isOust READ isOust WRITE setIsOust NOTIFY isOustChanged)
    Q_PROPERTY(int isCall READ isCall WRITE setIsCall NOTIFY isCallChanged)
    Q_PROPERTY(int isHandsup READ isHandsup WRITE setIsHandsup NOTIFY isHandsupChanged)
    Q_PROPERTY(qlonglong handsupTime READ handsupTime WRITE setHandsupTime NOTIFY handsupTimeChanged)
    // The key the lists order raised hands by: the time of the raise while the
    // hand is up, 0 once it is down (handsupTime keeps the last raise). One
    // comparable value per row lets a plain role sorter do the ordering.
    Q_PROPERTY(qlonglong handsupOrder READ handsupOrder NOTIFY handsupOrderChanged)

public:
    explicit HxStudentListViewData(QObject *parent = nullptr);
    ~HxStudentListViewData() override;

    QString userName() const;
    void setUserName(const QString &value);
    QString pinYin() const;
    void setPinYin(const QString &value);
    QString userID() const;
    void setUserID(const QString &value);
    QString systemType() const;
    void setSystemType(const QString &value);
    qlonglong messageID() const;
    void setMessageID(qlonglong value);
    int isBan() const;
    void setIsBan(int value);
    int isOust() const;
    void setIsOust(int value);
    int isCall() const;
    void setIsCall(int value);
    int isHandsup() const;
    void setIsHandsup(int value);
    qlonglong handsupTime() const;
    void setHandsupTime(qlonglong value);
    qlonglong handsupOrder() const;

Q_SIGNALS:
    void userNameChanged();
    void pinYinChanged();
    void userIDChanged();
    void systemTypeChanged();
    void messageIDChanged();
    void isBanChanged();
    void isOustChanged();
    void isCallChanged();
    void isHandsupChanged();
    void handsupTimeChanged();
    void handsupOrderChanged();

private:
    // The list that holds the item keeps its index by user id in the item.
    friend class HxStudentListViewHandlerPrivate;
    Q_DECLARE_PRIVATE(HxStudentListViewData)
    QScopedPointer<HxStudentListViewDataPrivate> d_ptr;
};
