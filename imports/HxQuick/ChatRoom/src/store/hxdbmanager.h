#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QVariantList>
#include <memory>

class HxDBManagerPrivate;

// The cache of one room's live chat entries: "<data>/mivon/<room>.db" with a
// table per board (discuss_tbl for the students', administration_tbl for the
// teachers'). Every open empties both tables; it is a working cache for
// paging, not a history store.
//
// A room id made only of letters, digits, "-" and "_" is the file name as it
// is; any other id (empty, or with "/", "." ...) is written as "%" and the
// hex digits of its UTF-8 bytes, so no id can reach outside the folder.
//
// The manager uses a connection of its own name, never the process's default
// one, and follows the room: opening another room closes the previous file.
// A batch is one transaction; a failing row rolls the whole batch back.
// GUI thread only; errors are only logged.
class HxDBManager : public QObject
{
    Q_OBJECT
public:
    static HxDBManager *instance();
    ~HxDBManager() override;

    static QString databaseFileName(const QString &roomID);

    void open(const QString &roomID);
    bool dropTables();
    bool createTables();
    int discussCount();
    int administrationCount();
    bool insertDiscussDatas(const QVariantList &list);
    bool insertAdministrationDatas(const QVariantList &list);
    QVariantList queryDiscussDatas(int limit, int pageIndex);
    QVariantList queryAdministrationDatas(int limit, int pageIndex);
    // limit rows newest first, skipping the offset newest ones.
    QVariantList queryDatasFrom(bool isFromDiscussBoard, int limit, qint64 offset);

private:
    HxDBManager();
    Q_DECLARE_PRIVATE(HxDBManager)
    QScopedPointer<HxDBManagerPrivate> d_ptr;
};
