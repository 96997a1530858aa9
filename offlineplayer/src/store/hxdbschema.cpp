/*
 * Keeps the layout of the store's tables as data and derives their CREATE and INSERT statements
 * from it, so both follow one column list. findTable() picks a table by name, and
 * createStatement() or insertStatement() turns it into SQL text; nothing is executed here. For
 * course, catalog and lesson rows, a field list says how each selected column is converted, and a
 * column string gives the select order. Those pairs are written by hand and have to be kept in
 * step with the tables.
 */
#include "hxdbschema_p.h"

#include <QStringList>

// Reads take columns by position: the order is part of the file format.
const QList<HxDBSchema::Table> &HxDBSchema::tables()
{
    // Built on the first call and never changed, so pointers handed out by findTable() stay valid.
    // The first column of each table becomes its unique key, so putting another column in front
    // changes which rows replace each other. Names go into the SQL exactly as spelled here and
    // have to match the tables of existing files.
    static const QList<Table> all = {
        {"download_tbl",
         {{"lesson_id", "TEXT"},
          {"lesson_name", "TEXT"},
          {"file_name", "TEXT"},
          {"download_url", "TEXT"},
          {"save_path", "TEXT"},
          {"downlaod_time", "DOUBLE"},
          {"current_postion", "INTEGER"},
          {"totle_time", "INTEGER"},
          {"last_time", "DOUBLE"},
          {"parent_id", "TEXT"}},
         "create downlaod table failed!"},
        {"lesson_title_tbl",
         {{"catalog_id", "TEXT"},
          {"catalog_name", "TEXT"},
          {"depth", "TEXT"},
          {"has_guide", "TEXT"},
          {"is_audition", "TEXT"},
          {"learning_contents", "TEXT"},
          {"learning_guide", "TEXT"},
          {"learning_target", "TEXT"},
          {"lesson_count", "TEXT"},
          {"parent_id", "TEXT"},
          {"sequence", "TEXT"},
          {"suggest_time_length", "TEXT"},
          {"weight", "TEXT"}},
         "create lesson title table failed!"},
        {"lesson_tbl",
         {{"lesson_id", "TEXT"},
          {"lesson_name", "TEXT"},
          {"lesson_type", "TEXT"},
          {"download_url", "TEXT"},
          {"parent_id", "TEXT"},
          {"sequence", "INTEGER"},
          {"video_length", "INTEGER"},
          {"is_download", "INTEGER"}},
         "create lesson table failed!"},
        {"config_tbl", {{"key", "TEXT"}, {"value", "TEXT"}}, "create config table failed!"},
        {"course_tbl",
         {{"course_id", "TEXT"},
          {"course_name", "TEXT"},
          {"course_path", "TEXT"},
          {"course_type", "TEXT"},
          {"live_type", "TEXT"},
          {"expired_date", "DOUBLE"},
          {"sequence", "INTEGER"},
          {"is_class", "INTEGER"}},
         "create Course table failed!"},
        {"catalog_tbl",
         {{"catalog_id", "TEXT"},
          {"catalog_name", "TEXT"},
          {"catalog_path", "TEXT"},
          {"catalog_type", "TEXT"},
          {"live_type", "TEXT"},
          {"parent_id", "TEXT"},
          {"expired_date", "DOUBLE"},
          {"sequence", "INTEGER"},
          {"is_class", "INTEGER"}},
         "create catalog table failed!"},
    };
    return all;
}

// The match is exact and case-sensitive; an unknown name gives null, to be checked before a
// statement is built from the result.
const HxDBSchema::Table *HxDBSchema::findTable(const QString &name)
{
    for (const Table &table : tables()) {
        if (name == QLatin1String(table.name))
            return &table;
    }
    return nullptr;
}

// config_tbl gives "CREATE TABLE IF NOT EXISTS config_tbl (key TEXT UNIQUE DEFAULT '', value TEXT
// DEFAULT '')". A table that already exists is left as it is, so a column added to the list does
// not reach older files through this statement.
QString HxDBSchema::createStatement(const Table &table)
{
    QStringList columns;
    for (int i = 0; i < table.columns.size(); ++i) {
        const Column &column = table.columns.at(i);
        // TEXT columns default to an empty string and other types to 0, so a column left out of an
        // insert does not read as NULL.
        const bool text = qstrcmp(column.type, "TEXT") == 0;
        columns << QStringLiteral("%1 %2%3 DEFAULT %4")
                       .arg(QLatin1String(column.name), QLatin1String(column.type),
                            i == 0 ? QStringLiteral(" UNIQUE") : QString(),
                            text ? QStringLiteral("''") : QStringLiteral("0"));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(QLatin1String(table.name), columns.join(", "));
}

// One placeholder per column, to be bound in the order of tables(). A row whose first column is
// already present replaces the old row whole, so values worth keeping have to be bound again.
QString HxDBSchema::insertStatement(const Table &table)
{
    QStringList names;
    QStringList marks;
    for (const Column &column : table.columns) {
        names << QLatin1String(column.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table.name), names.join(", "), marks.join(", "));
}

HxDBSchema::Fields HxDBSchema::fieldsOf(std::initializer_list<QPair<const char *, As>> list)
{
    QList<QPair<QString, As>> fields;
    for (const auto &field : list)
        fields << qMakePair(QString::fromLatin1(field.first), field.second);
    return fields;
}

// expired_date is a DOUBLE in the table but is handed out as text, and is_class is an INTEGER
// handed out as a bool.
HxDBSchema::Fields HxDBSchema::courseFields()
{
    return fieldsOf({{"course_id", As::Text},
                     {"course_name", As::Text},
                     {"course_path", As::Text},
                     {"course_type", As::Text},
                     {"live_type", As::Text},
                     {"expired_date", As::Text},
                     {"sequence", As::Int},
                     {"is_class", As::Bool}});
}

// parent_id sits at position 5, so expired_date is at 6 here but at 5 in courseFields().
HxDBSchema::Fields HxDBSchema::catalogFields()
{
    return fieldsOf({{"catalog_id", As::Text},
                     {"catalog_name", As::Text},
                     {"catalog_path", As::Text},
                     {"catalog_type", As::Text},
                     {"live_type", As::Text},
                     {"parent_id", As::Text},
                     {"expired_date", As::Text},
                     {"sequence", As::Int},
                     {"is_class", As::Bool}});
}

// is_download stays an int, unlike is_class in the other two lists.
HxDBSchema::Fields HxDBSchema::lessonFields()
{
    return fieldsOf({{"lesson_id", As::Text},
                     {"lesson_name", As::Text},
                     {"lesson_type", As::Text},
                     {"download_url", As::Text},
                     {"parent_id", As::Text},
                     {"sequence", As::Int},
                     {"video_length", As::Int},
                     {"is_download", As::Int}});
}

// A column moved here but not in courseFields() would put its value under another field's name
// without any SQL error.
const char HxDBSchema::courseColumns[]
    = "course_id, course_name, course_path, course_type, live_type, expired_date, "
      "sequence, is_class";
const char HxDBSchema::catalogColumns[]
    = "catalog_id, catalog_name, catalog_path, catalog_type, live_type, parent_id, "
      "expired_date, sequence, is_class";
const char HxDBSchema::lessonColumns[]
    = "lesson_id, lesson_name, lesson_type, download_url, parent_id, sequence, "
      "video_length, is_download";
