/*
 * Holds one student's state and signals each write, with some setters doing more. Writing the name
 * also derives pinYin, writing the user id or isCall also tells the list that holds the item, and
 * writing isHandsup or handsupTime also signals handsupOrder if that derived key really changed.
 * Plain accessors come from two macros; those with extra work are written out.
 */
#include "hxstudentlistviewdata.h"

#include "hxhanzi2pinyin.h"
#include "hxstudentlistviewdata_p.h"

HxStudentListViewData::HxStudentListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxStudentListViewDataPrivate)
{
}

HxStudentListViewData::~HxStudentListViewData() = default;

QString HxStudentListViewData::userName() const
{
    return d_func()->userName;
}

void HxStudentListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    Q_EMIT userNameChanged();
    // A value given through setPinYin lasts until the next setUserName. Handlers of
    // userNameChanged still see the old pinYin, as it is replaced after that signal.
    HxHanzi2Pinyin converter;
    setPinYin(converter.convertHanzi2Pinyin(value));
}

// getter names three things at once: the method, the field in the private class and, with Changed
// pasted on, the signal. isBan thus needs a field isBan and a signal isBanChanged.
#define HX_STUDENT_PROPERTY(Type, getter, setter)                                                            \
    Type HxStudentListViewData::getter() const                                                               \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxStudentListViewData::setter(Type value)                                                           \
    {                                                                                                        \
        d_func()->getter = value;                                                                            \
        Q_EMIT getter##Changed();                                                                            \
    }

// The same pattern for QString, whose setter takes a const reference to match the header.
#define HX_STUDENT_TEXT_PROPERTY(getter, setter)                                                             \
    QString HxStudentListViewData::getter() const                                                            \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxStudentListViewData::setter(const QString &value)                                                 \
    {                                                                                                        \
        d_func()->getter = value;                                                                            \
        Q_EMIT getter##Changed();                                                                            \
    }

HX_STUDENT_TEXT_PROPERTY(pinYin, setPinYin)
QString HxStudentListViewData::userID() const
{
    return d_func()->userID;
}

void HxStudentListViewData::setUserID(const QString &value)
{
    Q_D(HxStudentListViewData);
    d->userID = value;
    Q_EMIT userIDChanged();
    // The list is told after the new id is stored, and is given the item but not the old id. An
    // item with no list skips this.
    if (d->list)
        hxStudentUserIDChanged(d->list, this);
}

int HxStudentListViewData::isCall() const
{
    return d_func()->isCall;
}

void HxStudentListViewData::setIsCall(int value)
{
    Q_D(HxStudentListViewData);
    d->isCall = value;
    Q_EMIT isCallChanged();
    if (d->list)
        hxStudentIsCallChanged(d->list, this);
}

HX_STUDENT_TEXT_PROPERTY(systemType, setSystemType)
HX_STUDENT_PROPERTY(qlonglong, messageID, setMessageID)
HX_STUDENT_PROPERTY(int, isBan, setIsBan)
HX_STUDENT_PROPERTY(int, isOust, setIsOust)

int HxStudentListViewData::isHandsup() const
{
    return d_func()->isHandsup;
}

void HxStudentListViewData::setIsHandsup(int value)
{
    Q_D(HxStudentListViewData);
    // The key is read before the write and compared after it. Lowering a hand raised at 500 takes
    // it from 500 to 0 and signals; raising one whose time is still 0 leaves it at 0 and does not.
    const qlonglong order = handsupOrder();
    d->isHandsup = value;
    Q_EMIT isHandsupChanged();
    if (handsupOrder() != order)
        Q_EMIT handsupOrderChanged();
}

qlonglong HxStudentListViewData::handsupTime() const
{
    return d_func()->handsupTime;
}

void HxStudentListViewData::setHandsupTime(qlonglong value)
{
    Q_D(HxStudentListViewData);
    // While the hand is down the key stays 0, so a new time does not signal it. With an old time
    // of 500 stored, raising first and then writing 800 moves the key to 500 and then 800; writing
    // the time first gives one step.
    const qlonglong order = handsupOrder();
    d->handsupTime = value;
    Q_EMIT handsupTimeChanged();
    if (handsupOrder() != order)
        Q_EMIT handsupOrderChanged();
}

qlonglong HxStudentListViewData::handsupOrder() const
{
    Q_D(const HxStudentListViewData);
    // Any isHandsup other than 1 counts as down.
    return d->isHandsup == 1 ? d->handsupTime : 0;
}

#undef HX_STUDENT_TEXT_PROPERTY
#undef HX_STUDENT_PROPERTY
