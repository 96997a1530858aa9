#include "hxhistorypassword.h"

#include "hxkernelreplica.h"
#include "hxteacherkernel.h"

#include <hxlistmodel.h>

#include <QDateTime>

#define HX_HISTORY_SETTER(setter, field, signal)                                                             \
    void HxHistoryPasswordData::setter(const QString &value)                                                 \
    {                                                                                                        \
        if (field == value)                                                                                  \
            return;                                                                                          \
        field = value;                                                                                       \
        Q_EMIT signal();                                                                                     \
    }

HX_HISTORY_SETTER(setRoomid, m_roomid, roomidChanged)
HX_HISTORY_SETTER(setPassword, m_password, passwordChanged)
HX_HISTORY_SETTER(setTime, m_time, timeChanged)

class HxHistoryPasswordPrivate
{
public:
    HxHistoryPassword *owner;
    HxListModel<HxHistoryPasswordData> *items;
};

HxHistoryPassword::HxHistoryPassword(HxTeacherKernel *parent)
    : QObject(parent)
    , d_ptr(new HxHistoryPasswordPrivate {this, new HxListModel<HxHistoryPasswordData>(this)})
{
    qRegisterMetaType<HxHistoryPasswordData *>("HxHistoryPasswordData*");
    HxKernelReplica *kernel = HxKernelReplica::instance();
    const QStringList entries = kernel ? kernel->passwordList() : QStringList();
    QList<HxHistoryPasswordData *> items;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() != 3)
            continue;
        auto *item = new HxHistoryPasswordData(this);
        item->setRoomid(parts[0]);
        item->setPassword(parts[1]);
        item->setTime(QDateTime::fromString(parts[2], QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          .toString(QStringLiteral("hh:mm:ss")));
        items.append(item);
    }
    d_func()->items->append(items);
}

HxHistoryPassword::~HxHistoryPassword() = default;

QAbstractListModel *HxHistoryPassword::passwordDatas() const
{
    return d_func()->items;
}
