/*
 * Keeps a page's two strings and announces real changes only: a setter given the value it already
 * holds returns before its signal, so reading an unchanged folder again leaves bound views
 * undisturbed.
 */
#include "hxonlinepageinfo.h"

class HxOnlinePageInfoPrivate
{
public:
    QString name;
    QString source;
};

HxOnlinePageInfo::HxOnlinePageInfo(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxOnlinePageInfoPrivate)
{
}

HxOnlinePageInfo::~HxOnlinePageInfo() = default;

QString HxOnlinePageInfo::name() const
{
    return d_func()->name;
}

void HxOnlinePageInfo::setName(const QString &name)
{
    Q_D(HxOnlinePageInfo);
    if (d->name == name)
        return;
    d->name = name;
    Q_EMIT nameChanged();
}

QString HxOnlinePageInfo::source() const
{
    return d_func()->source;
}

void HxOnlinePageInfo::setSource(const QString &source)
{
    Q_D(HxOnlinePageInfo);
    if (d->source == source)
        return;
    d->source = source;
    Q_EMIT sourceChanged();
}
