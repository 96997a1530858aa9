/*
 * Exports a user's course data to a folder as data.json plus the downloaded files, or imports such
 * a folder. The direction is fixed in the constructor and run() follows it. Import checks the
 * document's shape and the account before it touches the database, writes the rows inside one
 * transaction, and copies files only after the commit. The field tables tell which keys are read
 * from each JSON element and how they are converted. Every run ends with exactly one signal.
 */
#include "hxdataiothread_p.h"

#include "hxdbmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcDataIO, "Hx.DataIOThread")

namespace {

// Selects the conversion in valueOf(), as the JSON type of a value need not match what the
// database is given.
enum class Kind { Text, Int, Int64, Bool };

struct Field
{
    const char *key;
    Kind kind;
};

// This table, kCatalog and kTitle go through rowOf(), which stores values by key, so their order
// does not matter. Note that is_class is a number here but a boolean in kCatalog.
const QList<Field> kCourse
    = {{"course_id", Kind::Text},   {"course_name", Kind::Text}, {"course_path", Kind::Text},
       {"course_type", Kind::Text}, {"live_type", Kind::Text},   {"expired_date", Kind::Text},
       {"sequence", Kind::Int},     {"is_class", Kind::Int}};
const QList<Field> kCatalog
    = {{"catalog_id", Kind::Text},   {"catalog_name", Kind::Text}, {"catalog_path", Kind::Text},
       {"catalog_type", Kind::Text}, {"live_type", Kind::Text},    {"parent_id", Kind::Text},
       {"expired_date", Kind::Text}, {"sequence", Kind::Int},      {"is_class", Kind::Bool}};
const QList<Field> kTitle = {{"catalog_id", Kind::Text},
                             {"catalog_name", Kind::Text},
                             {"lesson_count", Kind::Text},
                             {"parent_id", Kind::Text}};
// Handed over by position: the order must be the one insertLesson() expects.
// HxLessonNode::saveToStore() fills the same eight places, so the two must change together.
const QList<Field> kLesson
    = {{"lesson_id", Kind::Text},    {"lesson_name", Kind::Text}, {"lesson_type", Kind::Text},
       {"download_url", Kind::Text}, {"parent_id", Kind::Text},   {"sequence", Kind::Int},
       {"video_length", Kind::Int},  {"is_download", Kind::Int}};
// Also positional, and importData() relies on save_path being at index 4. The odd spellings are
// the keys looked up in data.json; a key that does not match yields an empty text or zero, not an
// error.
const QList<Field> kDownload
    = {{"lesson_id", Kind::Text},      {"lesson_name", Kind::Text}, {"file_name", Kind::Text},
       {"download_url", Kind::Text},   {"save_path", Kind::Text},   {"downlaod_time", Kind::Int64},
       {"current_postion", Kind::Int}, {"totle_time", Kind::Int},   {"last_time", Kind::Int64},
       {"parent_id", Kind::Text}};
// The names hasTheShape() checks; importData() reads the same five.
const char *const kArrays[] = {"course", "catalog", "lessonTitle", "lesson", "download"};

QVariant valueOf(const QJsonValue &value, Kind kind)
{
    switch (kind) {
    // A number given where text is expected is converted, so 12 becomes "12". A missing or null
    // value becomes an empty string.
    case Kind::Text:
        return value.isString() ? value.toString() : value.toVariant().toString();
    // True and false become 1 and 0. Text is not parsed: "5" gives 0.
    case Kind::Int:
        return value.isBool() ? int(value.toBool()) : value.toInt();
    // Goes through double because toInt() returns 0 for a number outside the int range, such as
    // 1700000000000. Whole numbers stay exact up to 2 to the power of 53.
    case Kind::Int64:
        return qint64(value.toDouble());
    // A number other than zero counts as true, but text such as "1" gives false.
    case Kind::Bool:
        return value.isBool() ? value.toBool() : value.toInt() != 0;
    }
    return QVariant();
}

// The values in the table's column order, written over those of the
// previous element: one list serves a whole array.
void fillValues(QVariantList &values, const QJsonObject &element, const QList<Field> &fields)
{
    // The list is rebuilt only when the table changes, as when importData() goes from the eight
    // lesson fields to the ten download fields. Every place is then assigned, even for a missing
    // key, so no value of the previous element survives.
    if (values.size() != fields.size()) {
        values.clear();
        values.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            values << QVariant();
    }
    for (int i = 0; i < fields.size(); ++i)
        values[i] = valueOf(element.value(QLatin1String(fields.at(i).key)), fields.at(i).kind);
}

QVariantMap rowOf(const QJsonObject &element, const QList<Field> &fields)
{
    QVariantMap row;
    for (const Field &field : fields)
        row.insert(QLatin1String(field.key), valueOf(element.value(QLatin1String(field.key)), field.kind));
    return row;
}

// The Part's shape: an object whose tables, where present, are arrays.
bool hasTheShape(const QJsonDocument &document)
{
    if (!document.isObject())
        return false;
    const QJsonObject top = document.object();
    for (const char *name : kArrays) {
        const QJsonValue value = top.value(QLatin1String(name));
        // A missing table passes, but one present as null is refused, because null is neither
        // undefined nor an array.
        if (!value.isUndefined() && !value.isArray())
            return false;
    }
    return true;
}

void copyMissing(const QString &from, const QString &to)
{
    // A target that already exists is kept, and a source that is missing or is a folder is
    // skipped.
    if (QFileInfo(from).isFile() && !QFileInfo::exists(to))
        QFile::copy(from, to);
}

} // namespace

HxDataIOThread::HxDataIOThread(const QString &folder, bool isImport, const QString &username,
                               const QString &downloadPath)
    : m_folder(folder)
    , m_import(isImport)
    , m_username(username)
    , m_downloadPath(downloadPath)
{
    // Keeps a thread pool from deleting the object after run(), so whoever creates it must also
    // delete it.
    setAutoDelete(false);
}

void HxDataIOThread::run()
{
    if (m_import)
        importData();
    else
        exportData();
}

QString HxDataIOThread::lastSegment(const QString &savePath)
{
    // Both separators count on every platform, since an imported path may come from another
    // system: "D:\old\a.mp4" and "/old/a.mp4" both give "a.mp4". Without a separator both searches
    // return -1 and the whole text is taken.
    const int cut = qMax(savePath.lastIndexOf(QLatin1Char('/')), savePath.lastIndexOf(QLatin1Char('\\')));
    const QString name = savePath.mid(cut + 1);
    // An empty name or a dot name would denote a folder, so callers get an empty string and skip
    // the entry.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

void HxDataIOThread::exportData()
{
    HxDBManager *store = HxDBManager::instance();
    const QJsonObject data {{QStringLiteral("username"), m_username},
                            {QStringLiteral("course"), store->getCourseListJson()},
                            {QStringLiteral("catalog"), store->getCatalogListJson()},
                            {QStringLiteral("lessonTitle"), store->getLessonTitleListJson()},
                            {QStringLiteral("lesson"), store->getLessonListJson()},
                            {QStringLiteral("download"), store->getDownloadListJson()}};
    const QStringList savePaths = store->getSavePathList();
    QFile file(m_folder + QStringLiteral("/data.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCInfo(lcDataIO) << "export data.json file Open failed.";
        Q_EMIT exportFailed();
        return;
    }
    const QByteArray text = QJsonDocument(data).toJson(QJsonDocument::Indented);
    // write() may only fill the buffer, so a full disk can show up as late as flush(); both are
    // checked before any file is copied.
    if (file.write(text) != text.size() || !file.flush()) {
        qCWarning(lcDataIO) << "data.json could not be written:" << file.errorString();
        Q_EMIT exportFailed();
        return;
    }
    file.close();
    for (const QString &path : savePaths) {
        const QString name = lastSegment(path);
        if (!name.isEmpty())
            copyMissing(path, m_folder + QLatin1Char('/') + name);
    }
    Q_EMIT exportFinished();
}

void HxDataIOThread::importData()
{
    QFile file(m_folder + QStringLiteral("/data.json"));
    // A missing data.json and one that cannot be opened are reported alike.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        Q_EMIT importFileError();
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!hasTheShape(document)) {
        qCWarning(lcDataIO) << "data.json is not an export of this program";
        Q_EMIT importFileError();
        return;
    }
    const QJsonObject top = document.object();
    // Compared before the transaction begins, so data of another account leaves the database
    // untouched.
    if (top.value(QLatin1String("username")).toString() != m_username) {
        Q_EMIT accountMismatch();
        return;
    }
    HxDBManager *store = HxDBManager::instance();
    QStringList files;
    HxDBManager::Transaction transaction(store);
    for (const QJsonValue &v : top.value(QLatin1String("course")).toArray())
        store->insertCourse(rowOf(v.toObject(), kCourse));
    for (const QJsonValue &v : top.value(QLatin1String("catalog")).toArray())
        store->insertCatalog(rowOf(v.toObject(), kCatalog));
    for (const QJsonValue &v : top.value(QLatin1String("lessonTitle")).toArray())
        store->insertLessonTitle(rowOf(v.toObject(), kTitle));
    QVariantList row;
    for (const QJsonValue &v : top.value(QLatin1String("lesson")).toArray()) {
        fillValues(row, v.toObject(), kLesson);
        store->insertLesson(row);
    }
    constexpr int SavePath = 4;
    for (const QJsonValue &v : top.value(QLatin1String("download")).toArray()) {
        fillValues(row, v.toObject(), kDownload);
        // Only the file name of the exported path is kept, and the folder is replaced by this
        // machine's: "D:/old/a.mp4" with the download folder "/home/u/dl" becomes
        // "/home/u/dl/a.mp4". A row without a usable name is skipped, and the rest of the import
        // goes on.
        const QString name = lastSegment(row.at(SavePath).toString());
        if (name.isEmpty()) {
            qCWarning(lcDataIO) << "a download row without a file name is left out";
            continue;
        }
        row[SavePath] = m_downloadPath + QLatin1Char('/') + name;
        store->insertDownload(row);
        files << name;
    }
    // Files are copied only once the rows are committed, so a failed import puts none into the
    // download folder.
    if (!transaction.commit()) {
        Q_EMIT importFileError();
        return;
    }
    // Each folder is listed once rather than asked about every file.
    const QStringList offered = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    const QSet<QString> present(offered.cbegin(), offered.cend());
    // Folders, hidden and system entries are listed too, because anything bearing the name blocks
    // the copy.
    const QStringList held = QDir(m_downloadPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QSet<QString> taken(held.cbegin(), held.cend());
    // A name can occur twice in the list. The taken set is not updated during the loop, so the
    // second copy is stopped by the check in copyMissing().
    for (const QString &name : qAsConst(files)) {
        if (present.contains(name) && !taken.contains(name))
            copyMissing(m_folder + QLatin1Char('/') + name, m_downloadPath + QLatin1Char('/') + name);
    }
    Q_EMIT importFinished();
}
