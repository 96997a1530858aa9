/*
 * Keeps the room's staff as items in a list model and finds them by walking the rows. Records
 * arrive as maps, become items through build and join the model; both append slots then bring the
 * active pusher to row 0. Inserting does not reorder, it puts the new row behind the first.
 */
#include "hxteacherlistviewhandler.h"

#include "hxchatkernel.h"
#include "hxlistmodel.h"
#include "hxteacherlistviewdata.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTeacherList, "Hx.ChatRoom.TeacherList")

using Teacher = HxTeacherListViewData;

class HxTeacherListViewHandlerPrivate
{
public:
    explicit HxTeacherListViewHandlerPrivate(HxTeacherListViewHandler *q)
        : q_ptr(q)
        , model(new HxListModel<Teacher>(q))
    {
    }

    // Makes the item a child of the handler. Missing keys give empty strings or 0.
    Teacher *build(const QVariantMap &map) const
    {
        auto *item = new Teacher(q_ptr);
        item->setUserName(map.value(QStringLiteral("userName")).toString());
        item->setUserID(map.value(QStringLiteral("userID")).toString());
        item->setMessageID(map.value(QStringLiteral("messageID")).toLongLong());
        item->setUserType(map.value(QStringLiteral("userType")).toString());
        // The picture follows from the user type, so the type must be set first: "host" gives
        // "host.png" in the headimage folder. A later setUserType does not change the picture.
        item->setHeadImage(QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/headimage/") + item->userType()
                           + QStringLiteral(".png"));
        return item;
    }
    // Gives the first row with that id, or null. Only items already in the model are seen.
    Teacher *find(const QString &userID) const
    {
        for (int row = 0; row < model->size(); ++row) {
            if (model->at(row)->userID() == userID)
                return model->at(row);
        }
        return nullptr;
    }
    void moveActivePusherFirst()
    {
        // The kernel that owns this list, else the current one (a list made in QML).
        auto *kernel = qobject_cast<HxChatKernel *>(q_ptr->parent());
        // With no kernel at all the order stays as it is.
        if (!kernel)
            kernel = HxChatKernel::instance();
        if (kernel)
            q_ptr->slotMoveToFirst(kernel->activePusher());
    }

    HxTeacherListViewHandler *const q_ptr;
    HxListModel<Teacher> *const model;
    int count = 0;
    int currentIndex = -1;
};

HxTeacherListViewHandler::HxTeacherListViewHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxTeacherListViewHandlerPrivate(this))
{
}

HxTeacherListViewHandler::~HxTeacherListViewHandler() = default;

QAbstractListModel *HxTeacherListViewHandler::teacherDatas() const
{
    return d_func()->model;
}

int HxTeacherListViewHandler::count() const
{
    return d_func()->count;
}

void HxTeacherListViewHandler::setCount(int count)
{
    Q_D(HxTeacherListViewHandler);
    if (d->count == count)
        return;
    d->count = count;
    Q_EMIT countChanged();
}

int HxTeacherListViewHandler::currentIndex() const
{
    return d_func()->currentIndex;
}

void HxTeacherListViewHandler::setCurrentIndex(int index)
{
    Q_D(HxTeacherListViewHandler);
    // The bound is the count set from outside, not the model's size: with count 3 the indexes 0 to
    // 2 are accepted, and while count is still 0 none is. The initial -1 cannot be set again.
    if (index < 0 || index >= d->count || index == d->currentIndex)
        return;
    d->currentIndex = index;
    Q_EMIT currentIndexChanged();
}

QVariantMap HxTeacherListViewHandler::userInfoAtUserID(const QString &userID) const
{
    const Teacher *item = d_func()->find(userID);
    if (!item)
        return {};
    return {{QStringLiteral("userName"), item->userName()},
            {QStringLiteral("userID"), item->userID()},
            {QStringLiteral("userType"), item->userType()}};
}

bool HxTeacherListViewHandler::containsUserID(const QString &userID) const
{
    return d_func()->find(userID) != nullptr;
}

void HxTeacherListViewHandler::slotAppendData(const QVariantList &data)
{
    Q_D(HxTeacherListViewHandler);
    QList<Teacher *> kept;
    for (const QVariant &element : data) {
        Teacher *item = d->build(element.toMap());
        // The batch joins the model only after the loop, so this drops ids listed earlier, while
        // two records with one id in the same batch both stay.
        if (d->find(item->userID()))
            delete item;
        else
            kept.append(item);
    }
    qCDebug(lcTeacherList) << "get teacher member list";
    d->model->append(kept);
    d->moveActivePusherFirst();
}

// A single record is added without a look at its id, so the same person can stand in two rows.
void HxTeacherListViewHandler::slotAppendData(const QVariantMap &data)
{
    Q_D(HxTeacherListViewHandler);
    d->model->append(d->build(data));
    d->moveActivePusherFirst();
}

void HxTeacherListViewHandler::slotInsertData(const QVariantMap &data)
{
    Q_D(HxTeacherListViewHandler);
    // Behind the first row, which is normally the active pusher.
    d->model->insert(d->model->size() == 0 ? 0 : 1, d->build(data));
}

void HxTeacherListViewHandler::slotRemoveDataAtIndex(int index)
{
    d_func()->model->remove(index);
}

void HxTeacherListViewHandler::slotRemoveDataAtUserID(const QString &userID)
{
    Q_D(HxTeacherListViewHandler);
    // The row advances only past an item that stays, as a removal brings the next one to the same
    // place. For ids A, A, B and the id A, row 0 is removed twice before B is passed.
    for (int row = 0; row < d->model->size();) {
        if (d->model->at(row)->userID() == userID)
            d->model->remove(row);
        else
            ++row;
    }
}

// Row 0 needs no move, so the walk starts at 1; A, P, B becomes P, A, B. A move shifts only the
// rows above the current one, so the walk misses nobody. If several rows carry the id, each goes
// to the top in turn and the last one found ends up first.
void HxTeacherListViewHandler::slotMoveToFirst(const QString &pusher)
{
    Q_D(HxTeacherListViewHandler);
    if (pusher.isEmpty())
        return;
    for (int row = 1; row < d->model->size(); ++row) {
        if (d->model->at(row)->userID() == pusher)
            d->model->move(row, 0);
    }
}

void HxTeacherListViewHandler::slotSetUserName(const QString &name, const QString &id)
{
    Q_D(HxTeacherListViewHandler);
    for (int row = 0; row < d->model->size(); ++row) {
        if (d->model->at(row)->userID() == id)
            d->model->at(row)->setUserName(name);
    }
}

void HxTeacherListViewHandler::slotClear()
{
    d_func()->model->clear();
}

// Reaches the rows present now; items added later start with their own default text.
void HxTeacherListViewHandler::slotSetButtonText(const QString &text)
{
    Q_D(HxTeacherListViewHandler);
    for (int row = 0; row < d->model->size(); ++row)
        d->model->at(row)->setButtonText(text);
}
