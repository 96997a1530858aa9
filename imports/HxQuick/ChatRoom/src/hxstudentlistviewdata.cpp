/*
 * Stores the values of one student row and emits a change signal whenever a setter runs. The
 * values sit in a private object, and two macros generate the accessors that only store and
 * notify. The user name is the exception: setting it also derives the pinyin text, so the two stay
 * in step.
 */
#include "hxstudentlistviewdata.h"

#include "hxhanzi2pinyin.h"

// The names of these fields matter: the macros below use the getter name as the field name, so a
// field and its getter must be renamed together. Text starts empty and numbers start at 0.
class HxStudentListViewDataPrivate
{
public:
    QString userName;
    QString pinYin;
    QString userID;
    QString systemType;
    qlonglong messageID = 0;
    int isBan = 0;
    int isOust = 0;
    int isCall = 0;
    int isHandsup = 0;
    qlonglong handsupTime = 0;
};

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

// Also replaces any pinyin set by hand through setPinYin(), so a custom pinyin has to be set after
// the name.
void HxStudentListViewData::setUserName(const QString &value)
{
    d_func()->userName = value;
    // Emitted before the pinyin is converted: a slot on this signal still reads the pinyin of the
    // old name.
    Q_EMIT userNameChanged();
    HxHanzi2Pinyin converter;
    // Goes through the setter so that pinYinChanged is emitted as well.
    setPinYin(converter.convertHanzi2Pinyin(value));
}

// One name serves three purposes: isBan gives the getter isBan(), the field isBan and the signal
// isBanChanged. There is no comparison with the old value, so setting 1 twice emits twice.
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

// The same for text, with the setter taking a const reference instead of a value.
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

// This line generates the setPinYin() that setUserName() calls above.
HX_STUDENT_TEXT_PROPERTY(pinYin, setPinYin)
HX_STUDENT_TEXT_PROPERTY(userID, setUserID)
HX_STUDENT_TEXT_PROPERTY(systemType, setSystemType)
HX_STUDENT_PROPERTY(qlonglong, messageID, setMessageID)
HX_STUDENT_PROPERTY(int, isBan, setIsBan)
HX_STUDENT_PROPERTY(int, isOust, setIsOust)
HX_STUDENT_PROPERTY(int, isCall, setIsCall)
HX_STUDENT_PROPERTY(int, isHandsup, setIsHandsup)
HX_STUDENT_PROPERTY(qlonglong, handsupTime, setHandsupTime)

#undef HX_STUDENT_TEXT_PROPERTY
#undef HX_STUDENT_PROPERTY
