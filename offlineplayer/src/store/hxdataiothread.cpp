/*
 * Writes the store's tables to data.json in a folder together with the downloaded files, and reads
 * such a folder back. run() picks the direction, and every path through it emits exactly one
 * closing signal, on which the owner relies to let go of the worker. An import checks the file's
 * shape and user name, inserts the rows in one transaction, and copies files only once that is
 * committed. Courses, catalogs and titles go in as maps by name; lessons and downloads go in by
 * position through one reused array of typed values.
 */
#include "hxdataiothread_p.h"

#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxplayerreplyjson_p.h"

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

using HxPlayerReply::JsonValue;
using HxPlayerReply::key;

enum class Kind { Text, Int, Int64, Bool };

// A table's members in its column order, each with the type it is stored as.
struct Table
{
    // Parallel lists: kinds[i] is the type of keys[i], so both change together. A table may have
    // at most 16 entries, the size of the member arrays that gather() fills.
    QVector<HxPlayerReply::Key> keys;
    QVector<Kind> kinds;
};

const Table kCourse
    = {{key("course_id"), key("course_name"), key("course_path"), key("course_type"), key("live_type"),
        key("expired_date"), key("sequence"), key("is_class")},
       {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Int, Kind::Int}};
const Table kCatalog
    = {{key("catalog_id"), key("catalog_name"), key("catalog_path"), key("catalog_type"), key("live_type"),
        key("parent_id"), key("expired_date"), key("sequence"), key("is_class")},
       {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Int,
        Kind::Bool}};
const Table kTitle = {{key("catalog_id"), key("catalog_name"), key("lesson_count"), key("parent_id")},
                      {Kind::Text, Kind::Text, Kind::Text, Kind::Text}};
const Table kLesson
    = {{key("lesson_id"), key("lesson_name"), key("lesson_type"), key("download_url"), key("parent_id"),
        key("sequence"), key("video_length"), key("is_download")},
       {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Int, Kind::Int, Kind::Int}};
// The order counts here: these rows go to insertRow() by position, and importData() replaces
// save_path by its index 4. The keys are looked up in the file as they are spelled, so a changed
// spelling would miss the values of existing exports.
const Table kDownload
    = {{key("lesson_id"), key("lesson_name"), key("file_name"), key("download_url"), key("save_path"),
        key("downlaod_time"), key("current_postion"), key("totle_time"), key("last_time"), key("parent_id")},
       {Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Text, Kind::Int64, Kind::Int, Kind::Int,
        Kind::Int64, Kind::Text}};
// exportData() writes and importData() reads the tables under these same names; a name added there
// belongs here too, or its shape goes unchecked.
const char *const kArrays[] = {"course", "catalog", "lessonTitle", "lesson", "download"};

// The conversions of QJsonValue that every import has made: text from a
// number or a boolean as QVariant writes it, null for what has no text.
QVariant valueOf(const JsonValue *value, Kind kind)
{
    using namespace HxPlayerReply;
    const bool isBool = value && value->IsBool();
    switch (kind) {
    case Kind::Text:
        return isString(value) ? toString(value) : toScalarVariant(value).toString();
    case Kind::Int:
        return isBool ? int(toBool(value)) : toInt(value);
    case Kind::Int64:
        return qint64(toDouble(value));
    case Kind::Bool:
        return isBool ? toBool(value) : toInt(value) != 0;
    }
    return QVariant();
}

// The values in the table's column order, written over those of the
// previous element: one list serves a whole array.
void fillValues(QVariantList &values, const JsonValue &element, const Table &table)
{
    const int count = table.keys.size();
    const JsonValue *members[16];
    HxPlayerReply::gather(&element, table.keys.constData(), count, members);
    if (values.size() != count) {
        values.clear();
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values << QVariant();
    }
    for (int i = 0; i < count; ++i)
        values[i] = valueOf(members[i], table.kinds.at(i));
}

// The same values for the store's typed rows: a text member's UTF-8 is
// bound as it stands (the document outlives the insert).
void fillRow(HxDBValue *row, const JsonValue &element, const Table &table)
{
    using namespace HxPlayerReply;
    const int count = table.keys.size();
    const JsonValue *members[16];
    gather(&element, table.keys.constData(), count, members);
    for (int i = 0; i < count; ++i) {
        const JsonValue *value = members[i];
        const bool isBool = value && value->IsBool();
        switch (table.kinds.at(i)) {
        case Kind::Text:
            // What does not pass isPlainUtf8() goes through valueOf(), and the row then holds its
            // own QString instead of a pointer into the document.
            if (isPlainUtf8(value))
                row[i].setUtf8(value->GetString(), int(value->GetStringLength()));
            else
                row[i].setText(valueOf(value, Kind::Text).toString());
            break;
        case Kind::Int:
            row[i].setNumber(HxDBValue::Int, isBool ? int(toBool(value)) : toInt(value));
            break;
        case Kind::Int64:
            row[i].setNumber(HxDBValue::Int64, qint64(toDouble(value)));
            break;
        case Kind::Bool:
            row[i].setNumber(HxDBValue::Int, isBool ? toBool(value) : toInt(value) != 0);
            break;
        }
    }
}

QVariantMap rowOf(const JsonValue &element, const Table &table)
{
    QVariantList values;
    fillValues(values, element, table);
    QVariantMap row;
    for (int i = 0; i < values.size(); ++i)
        row.insert(QString::fromLatin1(table.keys.at(i).name), values.at(i));
    return row;
}

// The Part's shape: an object whose tables, where present, are arrays.
bool hasTheShape(const JsonValue &top)
{
    if (!top.IsObject())
        return false;
    for (const char *name : kArrays) {
        const JsonValue *value = HxPlayerReply::member(&top, name, qstrlen(name));
        if (value && !value->IsArray())
            return false;
    }
    return true;
}

// A file of the import folder that may be copied: a regular file, or a link
// that stays inside the folder. A link out of it (to the learner's keys, or
// anything else the folder's author chose) is not followed.
bool offeredBy(const QString &path, const QString &canonicalFolder)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.isFile();
    const QString target = info.canonicalFilePath();
    // The slash keeps a sibling folder out: with the import folder /a/in, a link to /a/inbox/x
    // does not start with /a/in/. canonicalFilePath() is empty for a dangling link, which is
    // refused as well.
    return !target.isEmpty() && !canonicalFolder.isEmpty()
        && target.startsWith(canonicalFolder + QLatin1Char('/')) && QFileInfo(target).isFile();
}

void copyMissing(const QString &from, const QString &to)
{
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
    // The pool would otherwise delete the object when run() returns, while the owner still holds a
    // pointer to it and deletes it later.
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
    // Both separators count, so a path saved on Windows is also cut elsewhere. Without a separator
    // lastIndexOf() gives -1 and the whole text is the name; "/v/a.mp4" is cut at 2 and gives
    // "a.mp4".
    const int cut = qMax(savePath.lastIndexOf(QLatin1Char('/')), savePath.lastIndexOf(QLatin1Char('\\')));
    const QString name = savePath.mid(cut + 1);
    // Joined to a folder, these names would mean the folder itself or its parent rather than a
    // file in it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

QByteArray HxDataIOThread::lastSegment(const char *utf8, int size)
{
    // Neither separator is ever part of a longer UTF-8 sequence.
    int cut = size;
    // For "/v/a.mp4", 8 bytes long, the walk stops at 3 and leaves a name of 5 bytes.
    while (cut > 0 && utf8[cut - 1] != '/' && utf8[cut - 1] != '\\')
        --cut;
    const int length = size - cut;
    const char *name = utf8 + cut;
    if (length == 0 || (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
        return QByteArray();
    return QByteArray::fromRawData(name, length);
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
    // QFile buffers its output, so write() can accept everything while the disk refuses it;
    // flush() brings such an error to light before success is reported.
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
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        Q_EMIT importFileError();
        return;
    }
    HxPlayerReply::JsonDocument document;
    // Parsing, shape and user name are all checked before the transaction opens, so a file refused
    // by them leaves the store as it was.
    if (!document.parse(file.readAll()) || !hasTheShape(document.root())) {
        qCWarning(lcDataIO) << "data.json is not an export of this program";
        Q_EMIT importFileError();
        return;
    }
    using HxPlayerReply::elements;
    using HxPlayerReply::member;
    const JsonValue *top = &document.root();
    if (HxPlayerReply::text(top, "username") != m_username) {
        Q_EMIT accountMismatch();
        return;
    }
    HxDBManager *store = HxDBManager::instance();
    HxDBManager::Transaction transaction(store);
    for (const JsonValue &v : elements(member(top, "course")))
        store->insertCourse(rowOf(v, kCourse));
    for (const JsonValue &v : elements(member(top, "catalog")))
        store->insertCatalog(rowOf(v, kCatalog));
    for (const JsonValue &v : elements(member(top, "lessonTitle")))
        store->insertLessonTitle(rowOf(v, kTitle));
    // One array serves lessons and downloads; its 16 places cover the wider of the two, the ten
    // columns of kDownload.
    HxDBValue row[16];
    for (const JsonValue &v : elements(member(top, "lesson"))) {
        fillRow(row, v, kLesson);
        HxDBManagerPrivate::insertRow("lesson_tbl", row, kLesson.keys.size());
    }
    // Only the files the folder offers are copied: each folder is listed
    // once rather than asked about every file, and a name becomes a QString
    // only when its file is there.
    QSet<QByteArray> offered;
    // Resolved once, so that link targets, which are canonical too, can be compared with it as
    // text even when the import folder is itself reached through a link.
    const QString canonicalFolder = QFileInfo(m_folder).canonicalFilePath();
    for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
        if (offeredBy(m_folder + QLatin1Char('/') + name, canonicalFolder))
            offered.insert(name.toUtf8());
        else
            qCWarning(lcDataIO) << "a link out of the import folder is not followed:" << name;
    }
    QStringList files;
    const QByteArray folder = m_downloadPath.toUtf8() + '/';
    // One buffer for every row's new save path.
    QByteArray savePath = folder;
    savePath.reserve(folder.size() + 256);
    constexpr int SavePath = 4;
    for (const JsonValue &v : elements(member(top, "download"))) {
        fillRow(row, v, kDownload);
        // The name may point into the document's bytes but not into savePath, so rewriting that
        // buffer below cannot change it. A NULL save path gives an empty name, and the row is
        // skipped.
        QByteArray name = row[SavePath].kind == HxDBValue::Utf8
            ? lastSegment(row[SavePath].utf8, row[SavePath].size)
            : lastSegment(row[SavePath].toString()).toUtf8();
        if (name.isEmpty()) {
            qCWarning(lcDataIO) << "a download row without a file name is left out";
            continue;
        }
        // With the folder "/d/" the buffer is cut back to 3 bytes, and "a.mp4" makes it
        // "/d/a.mp4". The row points into this buffer, so it may change again only after
        // insertRow() has returned.
        savePath.truncate(folder.size());
        savePath.append(name);
        row[SavePath].setUtf8(savePath.constData(), savePath.size());
        HxDBManagerPrivate::insertRow("download_tbl", row, kDownload.keys.size());
        // The row is inserted whether or not its file is offered; only the copy depends on that.
        if (offered.contains(name))
            files << QString::fromUtf8(name);
    }
    if (!transaction.commit()) {
        Q_EMIT importFileError();
        return;
    }
    // One listing rules out the names already held. QDir::System also brings in dangling links on
    // Unix, which QFileInfo::exists() in copyMissing() would report as missing.
    const QStringList held = QDir(m_downloadPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QSet<QString> taken(held.cbegin(), held.cend());
    for (const QString &name : qAsConst(files)) {
        const QString from = m_folder + QLatin1Char('/') + name;
        // Asked again just before the copy: the folder may have changed since it was listed.
        if (!taken.contains(name) && offeredBy(from, canonicalFolder))
            copyMissing(from, m_downloadPath + QLatin1Char('/') + name);
    }
    Q_EMIT importFinished();
}
