#pragma once

#include <QString>

// What every chat source shares: the folder words, the free functions for
// folders, disk space and waiting, and the room database's statements.

// The chat picture folder below the data folder, and the object-storage
// folder of chat pictures ("ChatPictures/<file name>").
extern const QString kChatPicturesFolder;
extern const QString kChatPicturesObjectFolder;

// True when the folder exists or could be made with all missing parents.
bool ensurePath(const QString &path);
// Free bytes of the volume holding path, in MiB; 0 (logged) when unknown.
qint64 diskFreeSpaceMB(const QString &path);
// The folder of the room databases.
QString chatDataPath();
// The folder of screenshots and downloaded chat pictures.
QString chatPicturesPath();
bool isFile(const QString &path);
// Content elements keep fields after a comma: a mention is "name,id" and a
// picture "url,width,height". Names and URLs may hold commas themselves, so
// the fields are split off from the end. False when a field is missing.
bool splitMention(const QString &data, QString *name, QString *id);
bool splitPicture(const QString &data, QString *url, QString *width, QString *height);
// Runs the event loop (all events, at most 50 ms a call) until msec have
// passed; other slots may run meanwhile.
void waitProcessingEvents(int msec);

// The room database: one table per board, same columns.
namespace HxChatSql {
inline constexpr char discussTable[] = "discuss_tbl";
inline constexpr char administrationTable[] = "administration_tbl";
QString createTable(const QString &table);
QString dropTable(const QString &table);
QString insertRow(const QString &table);
QString selectPage(const QString &table);
QString countRows(const QString &table);
} // namespace HxChatSql

// Shared by the question messages and the question loader for the whole
// process: each question with content takes the next number (1, 2, ...).
int takeQuestionNumber();
// The id of the last answer message handled, 0 before the first.
qint64 lastAnswerID();
void setLastAnswerID(qint64 id);

// The translation (context "QObject") of a member role, "teacher",
// "assistant", "host" or "student"; empty for any other text.
QString hxRoleWord(const QString &role);
