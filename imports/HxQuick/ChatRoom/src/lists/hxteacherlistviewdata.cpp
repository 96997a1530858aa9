/*
 * Stores the fields of one staff entry in a private object and sends the matching change signal
 * after each write, so a handler already reads the new value. The text properties come from one
 * macro, the numeric message id is written out.
 */
#include "hxteacherlistviewdata.h"

#include <QCoreApplication>

class HxTeacherListViewDataPrivate
{
public:
    QString userName;
    QString userID;
    qlonglong messageID = 0;
    QString userType;
    QString headImage;
    // Translated once, when the item is made; a later change of language does not reach it. The
    // text is looked up under the "QObject" context, so translations must be filed there.
    QString buttonText = QCoreApplication::translate("QObject", "exchange");
};

HxTeacherListViewData::HxTeacherListViewData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTeacherListViewDataPrivate)
{
}

HxTeacherListViewData::~HxTeacherListViewData() = default;

// The getter's name is also the name of the private field and, with "Changed" added, of the
// signal: userName reads and writes d->userName and emits userNameChanged. All three must keep
// matching names.
#define HX_TEACHER_TEXT_PROPERTY(getter, setter)                                                             \
    QString HxTeacherListViewData::getter() const                                                            \
    {                                                                                                        \
        return d_func()->getter;                                                                             \
    }                                                                                                        \
    void HxTeacherListViewData::setter(const QString &value)                                                 \
    {                                                                                                        \
        d_func()->getter = value;                                                                            \
        Q_EMIT getter##Changed();                                                                            \
    }

HX_TEACHER_TEXT_PROPERTY(userName, setUserName)
HX_TEACHER_TEXT_PROPERTY(userID, setUserID)
HX_TEACHER_TEXT_PROPERTY(userType, setUserType)
HX_TEACHER_TEXT_PROPERTY(headImage, setHeadImage)
HX_TEACHER_TEXT_PROPERTY(buttonText, setButtonText)
#undef HX_TEACHER_TEXT_PROPERTY

qlonglong HxTeacherListViewData::messageID() const
{
    return d_func()->messageID;
}

void HxTeacherListViewData::setMessageID(qlonglong value)
{
    d_func()->messageID = value;
    Q_EMIT messageIDChanged();
}
