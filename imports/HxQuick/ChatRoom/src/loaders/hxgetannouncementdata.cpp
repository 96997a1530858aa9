/*
 * Loads announcements page by page and feeds them to the kernel's announcement list. The page walk
 * hands each page to takePage, which turns its records into maps and appends them in one go; when
 * the walk reports its end, the list's signalDatasAdded is sent. The kernel is looked up anew at
 * each step, and a step without one does nothing to the list.
 */
#include "hxgetannouncementdata.h"

#include "hxannouncementlistviewhandler.h"
#include "hxchatkernel.h"
#include "hxmessagecontent.h"
#include "hxpagewalk.h"

#include <QJsonArray>

namespace {

// "date time" gives the time of day; any other form gives nothing.
QString timeOfDay(const QString &createTime)
{
    // Empty parts count too, so two spaces between date and time make three parts and give an
    // empty string.
    const QStringList parts = createTime.split(QLatin1Char(' '));
    return parts.size() == 2 ? parts.at(1) : QString();
}

QVariantMap announcementRecord(const QJsonObject &record, HxChatKernel *kernel)
{
    QVariantMap map;
    // Copies a key only if the record has it, so that an absent field stays absent in the map
    // instead of becoming an empty value.
    const auto copy = [&](const char *from, const char *to) {
        if (record.contains(QLatin1String(from)))
            map.insert(QLatin1String(to), record.value(QLatin1String(from)).toVariant());
    };
    copy("nickname", "userName");
    copy("uuid", "userID");
    copy("id", "messageID");
    if (record.contains(QLatin1String("create_time")))
        map.insert(QStringLiteral("time"), timeOfDay(record.value(QLatin1String("create_time")).toString()));
    // A record without content is still listed, but without a body, a user type or the special
    // mark.
    if (!record.contains(QLatin1String("content")))
        return map;
    const HxMessageContent content = HxMessageContent::fromJson(
        record.value(QLatin1String("content")).toArray(), HxMessageContent::Announcement);
    map.insert(QStringLiteral("messageBody"), content.body);
    map.insert(QStringLiteral("isSpecialMessage"), 0);
    map.insert(QStringLiteral("userType"), QStringLiteral("announcement"));
    // Pictures go to the kernel while the page is being converted, before its records reach the
    // list.
    kernel->insertAnnouncementImage(content.pictures);
    return map;
}

} // namespace

class HxGetAnnouncementDataPrivate
{
public:
    explicit HxGetAnnouncementDataPrivate(HxGetAnnouncementData *q)
        : q_ptr(q)
        , walk(q, QStringLiteral("api/v1/announce"), QStringLiteral("httpGet api/v1/announce failed:"))
    {
        walk.setPageHandler([this](const QJsonObject &page) { takePage(page); });
        walk.setFinished([this] {
            if (HxChatKernel *kernel = hxLoaderKernel(q_ptr))
                Q_EMIT kernel->announcementListViewHandler()->signalDatasAdded();
        });
    }
    void takePage(const QJsonObject &page)
    {
        HxChatKernel *kernel = hxLoaderKernel(q_ptr);
        if (!kernel)
            return;
        QVariantList list;
        for (const QJsonValue &element : page.value(QLatin1String("data")).toArray()) {
            if (element.isObject()) // anything else is no announcement
                list.append(announcementRecord(element.toObject(), kernel));
        }
        kernel->announcementListViewHandler()->slotAppendData(list);
    }

    HxGetAnnouncementData *const q_ptr;
    HxPageWalk walk;
};

HxGetAnnouncementData::HxGetAnnouncementData(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxGetAnnouncementDataPrivate(this))
{
}

HxGetAnnouncementData::~HxGetAnnouncementData() = default;

void HxGetAnnouncementData::slotGetAnnouncementData()
{
    // Cleared before the walk starts, so that the first page does not land behind the old rows.
    // Without a kernel the walk starts all the same.
    if (HxChatKernel *kernel = hxLoaderKernel(this))
        kernel->announcementListViewHandler()->slotClear();
    d_func()->walk.startFull();
}

// Asks the walk for its next page and keeps the rows already loaded.
void HxGetAnnouncementData::slotQueryPartAnnouncementData()
{
    d_func()->walk.requestNext();
}
