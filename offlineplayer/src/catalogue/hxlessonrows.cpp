/*
 * Flattens titles and the lessons of the open ones into one list model that reaches the view in
 * portions. m_rows holds the whole layout, while m_shown counts the leading rows the view knows
 * of; a timer adds the rest step by step. setTitles() leads to layOut(), which rebuilds everything
 * and subscribes to the titles through watch(). A later toggle goes to titleToggled(), which
 * replaces only that title's lesson rows if the title is already shown.
 */
#include "hxlessonrows.h"

#include "hxlessoninfoitem.h"
#include "hxlessonnode.h"
#include "hxlistmodel.h"

HxLessonRows::HxLessonRows(QObject *parent)
    : QAbstractListModel(parent)
{
    // Each timeout shows one portion and showMore() restarts the timer while rows remain, so the
    // event loop can handle other work in between.
    m_step.setSingleShot(true);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, [this] { showMore(Step); });
}

bool HxLessonRows::isFilling() const
{
    return m_shown < m_rows.size();
}

int HxLessonRows::lessonCount(HxlessonInfoItem *title) const
{
    const QAbstractListModel *lessons = title->lessonsModel();
    return lessons ? lessons->rowCount() : 0;
}

HxLessonNode *HxLessonRows::lessonAt(const Row &row) const
{
    if (row.lesson < 0)
        return nullptr;
    // The titles' lesson models are all HxListModel<HxLessonNode>.
    const auto *lessons = static_cast<const HxListModel<HxLessonNode> *>(row.title->lessonsModel());
    return lessons ? lessons->at(row.lesson) : nullptr;
}

QVector<HxLessonRows::Row> HxLessonRows::rowsOf(HxlessonInfoItem *title) const
{
    QVector<Row> rows;
    if (!title->isOpen())
        return rows;
    const int count = lessonCount(title);
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({title, i});
    return rows;
}

// The connections are kept in m_watching so that layOut() can drop them before connecting again;
// otherwise every new layout would add another set and one toggle would be handled several times.
void HxLessonRows::watch(HxlessonInfoItem *title)
{
    m_watching << connect(title, &HxlessonInfoItem::isOpenChanged, this, [this, title] { titleToggled(title); });
    // A title whose lessons were read again is laid out again, whole.
    m_watching << connect(title, &HxlessonInfoItem::lessonsModelChanged, this, [this] { layOut(); });
    if (QAbstractListModel *lessons = title->lessonsModel()) {
        m_watching << connect(lessons, &QAbstractItemModel::modelReset, this, [this] { layOut(); });
        m_watching << connect(lessons, &QAbstractItemModel::rowsInserted, this, [this] { layOut(); });
        m_watching << connect(lessons, &QAbstractItemModel::rowsRemoved, this, [this] { layOut(); });
    }
}

void HxLessonRows::setTitles(const QList<HxlessonInfoItem *> &titles)
{
    m_titles.clear();
    for (HxlessonInfoItem *title : titles)
        m_titles << title;
    layOut();
}

void HxLessonRows::layOut()
{
    // Read before the rows change, so that fillingChanged goes out only if the answer differs
    // afterwards.
    const bool wasFilling = isFilling();
    for (const QMetaObject::Connection &connection : qAsConst(m_watching))
        disconnect(connection);
    m_watching.clear();
    beginResetModel();
    m_rows.clear();
    for (const QPointer<HxlessonInfoItem> &title : qAsConst(m_titles)) {
        if (!title)
            continue;
        watch(title);
        // A lesson index of -1 marks the title's own row: an open title with three lessons gives
        // -1, 0, 1, 2.
        m_rows.append({title, -1});
        m_rows += rowsOf(title);
    }
    m_shown = qMin(int(m_rows.size()), FirstStep);
    endResetModel();
    if (isFilling())
        m_step.start();
    if (wasFilling != isFilling())
        Q_EMIT fillingChanged();
}

void HxLessonRows::showMore(int count)
{
    const int last = qMin(int(m_rows.size()), m_shown + count) - 1;
    // Reached when the timer fires with nothing left to show: with 50 rows, all shown, last is 49
    // and m_shown is 50.
    if (last < m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, last);
    m_shown = last + 1;
    endInsertRows();
    if (isFilling())
        m_step.start();
    else
        Q_EMIT fillingChanged();
}

void HxLessonRows::titleToggled(HxlessonInfoItem *title)
{
    int at = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).title == title && m_rows.at(i).lesson < 0) {
            at = i;
            break;
        }
    }
    // A title that is not found or not yet shown has no row in the view to change around, so
    // everything is laid out again.
    if (at < 0 || at >= m_shown) {
        layOut();
        return;
    }
    int end = at + 1;
    while (end < m_rows.size() && m_rows.at(end).lesson >= 0)
        ++end;
    // Rows past the shown ones go without the view: they were never in it.
    const int shownGone = qMax(0, qMin(end, m_shown) - (at + 1));
    // With the title at row 4, its lessons in rows 5 to 14 and 10 rows shown, shownGone is 5: the
    // view loses rows 5 to 9, while all ten leave m_rows.
    if (shownGone > 0)
        beginRemoveRows(QModelIndex(), at + 1, at + shownGone);
    m_rows.remove(at + 1, end - at - 1);
    m_shown -= shownGone;
    if (shownGone > 0)
        endRemoveRows();
    // The title row is shown, so its lessons, right below it, are shown too.
    const QVector<Row> lessons = rowsOf(title);
    if (!lessons.isEmpty()) {
        beginInsertRows(QModelIndex(), at + 1, at + lessons.size());
        for (int i = 0; i < lessons.size(); ++i)
            m_rows.insert(at + 1 + i, lessons.at(i));
        m_shown += lessons.size();
        endInsertRows();
    }
    // The title's own row draws its divider by whether it is open.
    const QModelIndex head = index(at);
    Q_EMIT dataChanged(head, head);
}

int HxLessonRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant HxLessonRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.lesson < 0 ? QStringLiteral("title") : QStringLiteral("lesson");
    case TitleRole:
        return QVariant::fromValue<QObject *>(row.title);
    case LessonRole:
        return QVariant::fromValue<QObject *>(lessonAt(row));
    case LastRole:
        // Counted afresh from the title's model: of three lessons, the row with index 2 is the
        // last one.
        return row.lesson >= 0 && row.lesson == lessonCount(row.title) - 1;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HxLessonRows::roleNames() const
{
    return {{KindRole, "kind"}, {TitleRole, "title"}, {LessonRole, "lesson"}, {LastRole, "last"}};
}
