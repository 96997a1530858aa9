#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVector>

class HxlessonInfoItem;
class HxLessonNode;

// A chapter's lesson page as one flat list for a ListView: each title, then
// its lessons while it is open. It copies nothing of the titles and lessons
// and shows its rows a step at a time, so that a chapter of a thousand
// lessons shows its first title at once; opening or closing a title inserts
// or removes only that title's rows.
class HxLessonRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, TitleRole, LessonRole, LastRole };

    explicit HxLessonRows(QObject *parent = nullptr);

    void setTitles(const QList<HxlessonInfoItem *> &titles);
    // True while rows are still to be shown.
    bool isFilling() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows shown at once, and per later step.
    static constexpr int FirstStep = 50;
    static constexpr int Step = 200;

Q_SIGNALS:
    void fillingChanged();

private:
    struct Row
    {
        HxlessonInfoItem *title;
        int lesson; // -1: the title's own row
    };
    void watch(HxlessonInfoItem *title);
    QVector<Row> rowsOf(HxlessonInfoItem *title) const;
    void layOut();
    void showMore(int count);
    void titleToggled(HxlessonInfoItem *title);
    HxLessonNode *lessonAt(const Row &row) const;
    int lessonCount(HxlessonInfoItem *title) const;

    QList<QPointer<HxlessonInfoItem>> m_titles;
    QVector<Row> m_rows;
    int m_shown = 0;
    QTimer m_step;
    QList<QMetaObject::Connection> m_watching;
};
