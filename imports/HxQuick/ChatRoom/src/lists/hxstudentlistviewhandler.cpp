/*
 * Holds a room's students as items in a list model, with two side tables over them: user id to
 * items in row order, and the items marked as called. A record map becomes an item through build,
 * enters the model and is then adopted, which stores its row and files it in the tables. Changes
 * by id find their items there instead of walking the rows. On insert and removal the model must
 * change first, because renumbering reads the rows from it.
 */
#include "hxstudentlistviewhandler.h"

#include "hxlistmodel.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewdata_p.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStudentList, "Hx.ChatRoom.StudentList")

using Student = HxStudentListViewData;

// Between slots these must agree: an item's stored row is its place in the model, each bucket of
// byId is in ascending row order and never left empty, and called holds the listed items whose
// isCall is 1.
class HxStudentListViewHandlerPrivate
{
public:
    explicit HxStudentListViewHandlerPrivate(HxStudentListViewHandler *q)
        : q_ptr(q)
        , model(new HxListModel<Student>(q))
    {
    }

    static HxStudentListViewDataPrivate *state(Student *item) { return item->d_func(); }
    static int rowOf(const Student *item) { return item->d_func()->row; }
    Student *build(const QVariantMap &record, bool withSystemType) const;
    // Files an item that now stands at `row` under its id; from then on the
    // item reports its id and call mark changes here.
    void adopt(Student *item, int row);
    void file(Student *item);
    void forget(Student *item);
    void renumberFrom(int row);
    const QList<Student *> &matching(const QString &userID) const;
    // Puts the item back into its own row so that the model reports it as changed; the stored row
    // must be current.
    void reportChanged(Student *item) { model->replace(rowOf(item), item); }
    void removeRow(int row);

    HxStudentListViewHandler *const q_ptr;
    HxListModel<Student> *const model;
    // Each id's items in row order, and the items marked as called.
    QHash<QString, QList<Student *>> byId;
    QSet<Student *> called;
};

// The item already carries its new id, so forget goes by indexedID to reach the old bucket. An
// item at row 2 that takes an id held by rows 0 and 5 is filed between them.
void hxStudentUserIDChanged(HxStudentListViewHandlerPrivate *list, HxStudentListViewData *item)
{
    list->forget(item);
    list->file(item);
}

void hxStudentIsCallChanged(HxStudentListViewHandlerPrivate *list, HxStudentListViewData *item)
{
    if (item->isCall() == 1)
        list->called.insert(item);
    else
        list->called.remove(item);
}

Student *HxStudentListViewHandlerPrivate::build(const QVariantMap &record, bool withSystemType) const
{
    auto *item = new Student(q_ptr);
    item->setUserName(record.value(QStringLiteral("userName")).toString());
    item->setUserID(record.value(QStringLiteral("userID")).toString());
    if (withSystemType)
        item->setSystemType(record.value(QStringLiteral("systemType")).toString());
    item->setMessageID(record.value(QStringLiteral("messageID")).toLongLong());
    item->setIsBan(record.value(QStringLiteral("isBan")).toInt());
    item->setIsOust(record.value(QStringLiteral("isOust")).toInt());
    item->setIsCall(record.value(QStringLiteral("isCall")).toInt());
    item->setIsHandsup(record.value(QStringLiteral("isHandsup")).toInt());
    item->setHandsupTime(record.value(QStringLiteral("handsupTime")).toLongLong());
    return item;
}

void HxStudentListViewHandlerPrivate::adopt(Student *item, int row)
{
    HxStudentListViewDataPrivate *s = state(item);
    s->list = this;
    s->row = row;
    file(item);
}

void HxStudentListViewHandlerPrivate::file(Student *item)
{
    HxStudentListViewDataPrivate *s = state(item);
    s->indexedID = s->userID;
    QList<Student *> &bucket = byId[s->userID];
    // In row order: appends land behind their namesakes, row 0 before them.
    if (bucket.isEmpty() || rowOf(bucket.last()) < s->row) {
        bucket.append(item);
    } else {
        const auto at = std::lower_bound(bucket.begin(), bucket.end(), s->row,
                                         [](const Student *other, int r) { return rowOf(other) < r; });
        bucket.insert(at, item);
    }
    if (s->isCall == 1)
        called.insert(item);
}

void HxStudentListViewHandlerPrivate::forget(Student *item)
{
    auto bucket = byId.find(state(item)->indexedID);
    if (bucket != byId.end()) {
        bucket->removeOne(item);
        // An empty bucket must go, since containsUserID and the batch append take the mere
        // presence of a key as "listed".
        if (bucket->isEmpty())
            byId.erase(bucket);
    }
    called.remove(item);
}

void HxStudentListViewHandlerPrivate::renumberFrom(int row)
{
    for (int r = row; r < model->size(); ++r)
        state(model->at(r))->row = r;
}

// The reference points into the index and holds only until the index changes; an unknown id yields
// a shared empty list.
const QList<Student *> &HxStudentListViewHandlerPrivate::matching(const QString &userID) const
{
    static const QList<Student *> none;
    const auto it = byId.constFind(userID);
    return it == byId.cend() ? none : *it;
}

// Once the item is taken out, renumbering from the same row reaches those that moved up: without
// row 1 of 4, old rows 2 and 3 become 1 and 2. Their relative order stays, so the buckets remain
// sorted.
void HxStudentListViewHandlerPrivate::removeRow(int row)
{
    Student *item = model->take(row);
    forget(item);
    state(item)->list = nullptr;
    renumberFrom(row);
    delete item;
}

HxStudentListViewHandler::HxStudentListViewHandler(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxStudentListViewHandlerPrivate(this))
{
}

HxStudentListViewHandler::~HxStudentListViewHandler()
{
    // The items are children of the handler and outlive its private part.
    Q_D(HxStudentListViewHandler);
    for (int row = 0; row < d->model->size(); ++row)
        d->state(d->model->at(row))->list = nullptr;
}

QAbstractListModel *HxStudentListViewHandler::studentDatas() const
{
    return d_func()->model;
}

int HxStudentListViewHandler::count() const
{
    return d_func()->model->size();
}

QVariantList HxStudentListViewHandler::studentList() const
{
    Q_D(const HxStudentListViewHandler);
    QVariantList list;
    list.reserve(d->model->size());
    for (int row = 0; row < d->model->size(); ++row) {
        const Student *item = d->model->at(row);
        list.append(QVariantMap {{QStringLiteral("userID"), item->userID()},
                                 {QStringLiteral("userName"), item->userName()}});
    }
    return list;
}

bool HxStudentListViewHandler::containsUserID(const QString &userID) const
{
    return d_func()->byId.contains(userID);
}

void HxStudentListViewHandler::slotAppendData(const QVariantList &data)
{
    Q_D(HxStudentListViewHandler);
    QList<Student *> kept;
    for (const QVariant &element : data) {
        Student *item = d->build(element.toMap(), true);
        // Only rows already listed count: namesakes within one batch both stay.
        if (d->byId.contains(item->userID()))
            delete item;
        else
            kept.append(item);
    }
    qCDebug(lcStudentList) << "get student member list";
    if (!kept.isEmpty()) {
        const int first = d->model->size();
        // The items enter the model as one block and get their rows afterwards: with 3 rows
        // listed, a batch of 2 is adopted at rows 3 and 4.
        d->model->append(kept);
        for (int i = 0; i < kept.size(); ++i)
            d->adopt(kept.at(i), first + i);
    }
    Q_EMIT countChanged();
}

// The id is not looked up here, so a student already listed gets a further row; byId keeps a list
// per id for such cases.
void HxStudentListViewHandler::slotAppendData(const QVariantMap &data)
{
    Q_D(HxStudentListViewHandler);
    Student *item = d->build(data, true);
    const int row = d->model->size();
    d->model->append(item);
    d->adopt(item, row);
    Q_EMIT countChanged();
}

void HxStudentListViewHandler::slotInsertData(const QVariantMap &data)
{
    Q_D(HxStudentListViewHandler);
    Student *item = d->build(data, false);
    d->model->insert(0, item);
    // Everyone else moves down by one: a namesake from row 0 now counts as row 1, and the new item
    // is filed in front of it.
    d->renumberFrom(1);
    d->adopt(item, 0);
    Q_EMIT countChanged();
}

void HxStudentListViewHandler::slotRemoveDataAtIndex(int index)
{
    Q_D(HxStudentListViewHandler);
    if (index >= 0 && index < d->model->size())
        d->removeRow(index);
    Q_EMIT countChanged();
}

void HxStudentListViewHandler::slotRemoveDataAtUserID(const QString &userID)
{
    Q_D(HxStudentListViewHandler);
    // The bucket is looked up anew each time, because removeRow erases it along with its last
    // item. Each removed row sends its own countChanged; an unknown id sends none.
    while (!d->matching(userID).isEmpty()) {
        d->removeRow(d->rowOf(d->matching(userID).first()));
        Q_EMIT countChanged();
    }
}

void HxStudentListViewHandler::slotChangeIsBanAtUserID(const QString &userID, int status)
{
    for (Student *item : d_func()->matching(userID))
        item->setIsBan(status);
}

void HxStudentListViewHandler::slotChangeIsOustAtUserID(const QString &userID, int status)
{
    for (Student *item : d_func()->matching(userID))
        item->setIsOust(status);
}

void HxStudentListViewHandler::slotChangeIsHandsupAtUserID(const QString &userID, int status)
{
    Q_D(HxStudentListViewHandler);
    // A copy, so that the loop does not depend on the bucket while handlers of the items' and the
    // model's signals run.
    const QList<Student *> items = d->matching(userID);
    for (Student *item : items) {
        item->setIsHandsup(status);
        // Only a raised hand is stamped; lowering it leaves the old time in the item.
        if (status == 1)
            item->setHandsupTime(QDateTime::currentMSecsSinceEpoch());
        d->reportChanged(item);
    }
}

void HxStudentListViewHandler::slotPutAllHandsDown()
{
    Q_D(HxStudentListViewHandler);
    for (int row = 0; row < d->model->size(); ++row) {
        Student *item = d->model->at(row);
        if (item->isHandsup() != 1)
            continue;
        item->setIsHandsup(0);
        d->reportChanged(item);
    }
}

// Everyone marked under another id is set back to 0, whatever the status, and all touched items
// lose their raised hand. With A called at row 3, calling B at row 1 with status 1 first sets B to
// 1, then A to 0.
void HxStudentListViewHandler::slotChangeIsCallAtUserID(const QString &userID, int status)
{
    Q_D(HxStudentListViewHandler);
    // The student named and everyone still marked, touched in row order.
    QList<Student *> touched = d->matching(userID);
    // Items with the named id are in the list already. It is completed before the first write,
    // since writing isCall changes the called set.
    for (Student *item : qAsConst(d->called)) {
        if (item->userID() != userID)
            touched.append(item);
    }
    std::sort(touched.begin(), touched.end(),
              [d](const Student *a, const Student *b) { return d->rowOf(a) < d->rowOf(b); });
    for (Student *item : qAsConst(touched)) {
        item->setIsHandsup(0);
        item->setIsCall(item->userID() == userID ? status : 0);
        d->reportChanged(item);
    }
}

int HxStudentListViewHandler::slotGetIsBanAtUserID(const QString &userID)
{
    const QList<Student *> &items = d_func()->matching(userID);
    // -1 stands for an id that is not listed; with several rows the first one answers.
    return items.isEmpty() ? -1 : items.first()->isBan();
}

int HxStudentListViewHandler::slotGetIsOustAtUserID(const QString &userID)
{
    const QList<Student *> &items = d_func()->matching(userID);
    return items.isEmpty() ? -1 : items.first()->isOust();
}

void HxStudentListViewHandler::slotClear()
{
    Q_D(HxStudentListViewHandler);
    // The tables hold bare pointers, so they are emptied before the model drops its items.
    d->byId.clear();
    d->called.clear();
    d->model->clear();
    Q_EMIT countChanged();
}
