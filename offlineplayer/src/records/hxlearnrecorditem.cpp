/*
 * Holds one learning record as plain values in a private object, with getters, setters and change
 * signals all produced by one macro. A setter returns early when the value is unchanged, so
 * bindings are not run again for nothing, and it stores the new value before it emits, so a slot
 * reads the new one.
 */
#include "hxlearnrecorditem.h"

class HxLearnRecordItemPrivate
{
public:
    QString name;
    int duration = 0;
    QString url;
    QString lessonId;
    QString coursePath;
    QString catalogPath;
    // HxLearnRecordList puts a shortened id here, at most the first two "_"-separated parts.
    QString parentId;
    int postion = 0;
    // A larger value means a later record; HxLearnRecordList relies on this to merge and sort.
    qlonglong lastTime = 0;
};

HxLearnRecordItem::HxLearnRecordItem(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxLearnRecordItemPrivate)
{
}

HxLearnRecordItem::~HxLearnRecordItem() = default;

// The third argument names the getter, the private field and the signal's stem at once, so the
// three must be spelled alike; the fourth serves the setter only. For example, duration and
// Duration give duration(), setDuration() and durationChanged(). Arg is apart from Type so that
// strings arrive by const reference and numbers by value.
#define HX_RECORD_FIELD(Type, Arg, name, Name)                                                               \
    Type HxLearnRecordItem::name() const                                                                     \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxLearnRecordItem::set##Name(Arg value)                                                             \
    {                                                                                                        \
        Q_D(HxLearnRecordItem);                                                                              \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_RECORD_FIELD(QString, const QString &, name, Name)
HX_RECORD_FIELD(int, int, duration, Duration)
HX_RECORD_FIELD(QString, const QString &, url, Url)
HX_RECORD_FIELD(QString, const QString &, lessonId, LessonId)
HX_RECORD_FIELD(QString, const QString &, coursePath, CoursePath)
HX_RECORD_FIELD(QString, const QString &, catalogPath, CatalogPath)
HX_RECORD_FIELD(QString, const QString &, parentId, ParentId)
HX_RECORD_FIELD(int, int, postion, Postion)
HX_RECORD_FIELD(qlonglong, qlonglong, lastTime, LastTime)
#undef HX_RECORD_FIELD
