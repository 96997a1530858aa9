#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QScopedPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class HxDBManagerPrivate;

// The signed-in user's SQLite file "<data>/database/<user>.db": courses,
// catalogue, lesson titles, lessons, downloads with play positions, and a
// small key/value configuration.
//
// The file name is the account store's user name at first use, with every
// character outside [A-Za-z0-9._@-] percent-encoded (UTF-8), so a name can
// neither leave the folder nor collide with another.
//
// Thread rules: any thread may call any operation. Each thread talks to the
// file through a connection of its own (Qt's SQL connections belong to the
// thread that made them); one store-wide lock serialises the operations,
// walking of the result rows included. A Transaction keeps the lock, and the
// writes of its thread, together until it ends.
class HxDBManager : public QObject
{
    Q_OBJECT

public:
    static HxDBManager *instance();
    ~HxDBManager() override;

    // The name of the database file for a user name (without the folder).
    static QString fileNameFor(const QString &username);
    // Empty while unopened.
    QString databasePath() const;

    // Groups the writes of one reply or one import: all of them land, or,
    // when rollback() is called or a statement fails on the way, none.
    class Transaction
    {
    public:
        explicit Transaction(HxDBManager *store);
        ~Transaction();
        bool commit();
        void rollback();

    private:
        HxDBManager *m_store;
        bool m_open;
        bool m_locked;
        Q_DISABLE_COPY(Transaction)
    };

    void insertCourse(const QVariantMap &row);
    QVariantList getCourseList();
    QJsonArray getCourseListJson();
    QString getCoursePath(const QString &courseId);

    void insertCatalog(const QVariantMap &row);
    // The same with the values in column order: what the catalogue writes
    // per reply, without a map per row.
    void insertCatalog(const QVariantList &values);
    QVariantList getCatalogList(const QString &parentId);
    QJsonArray getCatalogListJson();
    QString getCatalogParentId(const QString &catalogId);
    QString getCatalogPath(const QString &catalogId);

    void insertLessonTitle(const QVariantMap &row);
    QVariantList getLessonTitleList(const QString &parentId);
    QJsonArray getLessonTitleListJson();
    QString getLessonTitleParentId(const QString &catalogId);

    void insertLesson(const QVariantMap &row);
    void insertLesson(const QVariantList &values);
    // The lessons whose parent_id holds `parentId` as whole "_"-separated
    // parts ("7" finds "3_7_9", not "3_17_9").
    QVariantList getLessonList(const QString &parentId);
    QJsonObject getLesson(const QString &lessonId);
    QJsonArray getLessonListJson();
    int getDownloadState(const QString &lessonId);
    // Every lesson whose state is not 0, with the save path of its download
    // row (empty without one): what a whole reply's state checks need, in
    // one read.
    QHash<QString, QPair<int, QString>> getDownloadStates();
    void setDownloadState(const QString &lessonId, int state);

    void insertDownload(const QVariantMap &row);
    void insertDownload(const QVariantList &values);
    QVariantList getPlayItem(const QStringList &lessonIds);
    QVariantList getHistoryList();
    void updatePlayPosition(const QString &lessonId, int position, qint64 lastTime);
    QString getSavePath(const QString &lessonId);
    QStringList getSavePathList();
    QJsonArray getDownloadListJson();

    QString getConfigValue(const QString &key);
    void setConfigValue(const QString &key, const QString &value);

private:
    explicit HxDBManager(QObject *parent = nullptr);
    QScopedPointer<HxDBManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxDBManager)
    friend class HxDBManagerPrivate;
};
