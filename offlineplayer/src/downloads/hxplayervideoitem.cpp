/*
 * Keeps the details of one playlist video behind getters and setters that a single macro
 * generates. A setter given the value already held returns without a signal, so listeners hear of
 * real changes only.
 */
#include "hxplayervideoitem.h"

class HxPlayerVideoItemPrivate
{
public:
    QString name;
    int duration = 0;
    QString url;
    QString lessonId;
    // The spelling is part of the interface: the macro builds postion(), setPostion() and
    // postionChanged() on it.
    int postion = 0;
};

HxPlayerVideoItem::HxPlayerVideoItem(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxPlayerVideoItemPrivate)
{
}

HxPlayerVideoItem::~HxPlayerVideoItem() = default;

// The name parameter serves as getter, private field and signal prefix at once, so a field must be
// spelt exactly like its getter. For example, duration with Duration gives duration(),
// setDuration() and durationChanged(). The value is stored before the signal goes out, so a slot
// that calls the getter reads the new one.
#define HX_VIDEO_FIELD(Type, Arg, name, Name)                                                                \
    Type HxPlayerVideoItem::name() const                                                                     \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxPlayerVideoItem::set##Name(Arg value)                                                             \
    {                                                                                                        \
        Q_D(HxPlayerVideoItem);                                                                              \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_VIDEO_FIELD(QString, const QString &, name, Name)
HX_VIDEO_FIELD(int, int, duration, Duration)
HX_VIDEO_FIELD(QString, const QString &, url, Url)
HX_VIDEO_FIELD(QString, const QString &, lessonId, LessonId)
HX_VIDEO_FIELD(int, int, postion, Postion)
#undef HX_VIDEO_FIELD
