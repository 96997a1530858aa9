/*
 * Holds the title, image address and link of one homepage entry, used for ads and news alike. The
 * fields start empty and are filled through the setters after construction; each setter signals
 * its own property.
 */
#include "hxhomepagenewsitem.h"

class HxHomepageNewsItemPrivate
{
public:
    QString newsTitle;
    QString imageUrl;
    QString newsWebkit;
};

HxHomepageNewsItem::HxHomepageNewsItem(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHomepageNewsItemPrivate)
{
}

HxHomepageNewsItem::~HxHomepageNewsItem() = default;

// Makes a getter and setter for one field. The name has to match the private member and the
// signal, since newsTitle becomes d->newsTitle and newsTitleChanged(). A setter given the value
// already held returns early, so bindings aren't woken for nothing, and the new value is stored
// before the signal so that listeners read it.
#define HX_NEWS_FIELD(name, Name)                                                                            \
    QString HxHomepageNewsItem::name() const                                                                 \
    {                                                                                                        \
        return d_func()->name;                                                                               \
    }                                                                                                        \
    void HxHomepageNewsItem::set##Name(const QString &value)                                                 \
    {                                                                                                        \
        Q_D(HxHomepageNewsItem);                                                                             \
        if (d->name == value)                                                                                \
            return;                                                                                          \
        d->name = value;                                                                                     \
        Q_EMIT name##Changed();                                                                              \
    }

HX_NEWS_FIELD(newsTitle, NewsTitle)
HX_NEWS_FIELD(imageUrl, ImageUrl)
HX_NEWS_FIELD(newsWebkit, NewsWebkit)
#undef HX_NEWS_FIELD
