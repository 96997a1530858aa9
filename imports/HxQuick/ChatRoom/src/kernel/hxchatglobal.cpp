#include "hxchatglobal.h"

#include "mvstandardpaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>

#include <sys/stat.h>
#include <sys/statvfs.h>

Q_LOGGING_CATEGORY(lcChatGlobal, "Hx.ChatRoom")

const QString kChatPicturesFolder = QStringLiteral("pictures");
const QString kChatPicturesObjectFolder = QStringLiteral("ChatPictures");

bool ensurePath(const QString &path)
{
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

qint64 diskFreeSpaceMB(const QString &path)
{
    struct statvfs info
    {
    };
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0) {
        qCDebug(lcChatGlobal) << "statvfs failed for" << path << ":" << qt_error_string(errno);
        return 0;
    }
    // All free blocks, as the volume counts them (also those kept for root).
    return qint64((quint64(info.f_bfree) * quint64(info.f_frsize)) >> 20);
}

QString chatDataPath()
{
    return MvStandardPaths::dataPath(QStringLiteral("mivon"));
}

QString chatPicturesPath()
{
    // Asked for every picture of every board message, where working the
    // folder out (and making sure the data folder stands) costs more than
    // the rest of the picture's handling: it is worked out again only when
    // what it depends on changes. A relative data folder setting would
    // depend on the working folder too, and is not kept.
    // What it depends on is compared as it stands, undecoded and unjoined.
    struct Inputs
    {
        QByteArray dataSetting, dataHome, home;
        QString organization, application;
        bool operator==(const Inputs &o) const
        {
            return dataSetting == o.dataSetting && dataHome == o.dataHome && home == o.home
                && organization == o.organization && application == o.application;
        }
    };
    static QMutex mutex;
    static Inputs known;
    static QString folder;
    const Inputs now {qgetenv("HX_DATA_PATH"), qgetenv("XDG_DATA_HOME"), qgetenv("HOME"),
                      QCoreApplication::organizationName(), QCoreApplication::applicationName()};
    QMutexLocker locker(&mutex);
    if (!folder.isEmpty() && now == known)
        return folder;
    const QString dataSetting = QString::fromLocal8Bit(now.dataSetting);
    if (!dataSetting.isEmpty() && QDir::isRelativePath(dataSetting)) {
        folder.clear();
        locker.unlock();
        return MvStandardPaths::dataPath(QStringLiteral("mivon"), kChatPicturesFolder);
    }
    folder = MvStandardPaths::dataPath(QStringLiteral("mivon"), kChatPicturesFolder);
    known = now;
    return folder;
}

bool isFile(const QString &path)
{
    // Asked for every picture of every board message: one stat, without
    // QFileInfo's own bookkeeping.
    struct stat info
    {
    };
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool splitMention(const QString &data, QString *name, QString *id)
{
    const int comma = data.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    *name = data.left(comma);
    *id = data.mid(comma + 1);
    return true;
}

bool splitPicture(const QString &data, QString *url, QString *width, QString *height)
{
    const int last = data.lastIndexOf(QLatin1Char(','));
    const int before = last > 0 ? data.lastIndexOf(QLatin1Char(','), last - 1) : -1;
    if (before < 0)
        return false;
    *url = data.left(before);
    *width = data.mid(before + 1, last - before - 1);
    *height = data.mid(last + 1);
    return true;
}

void waitProcessingEvents(int msec)
{
    const QTime deadline = QTime::currentTime().addMSecs(msec);
    while (QTime::currentTime() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace HxChatSql {

QString createTable(const QString &table)
{
    // The blanks are part of the stored schema text that other readers of
    // the file see in sqlite_master.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (    id                         INTEGER PRIMARY KEY,    "
               "userName                   TEXT DEFAULT '',    userID                     TEXT "
               "DEFAULT '',    messageID                  INTEGER DEFAULT 0,    userType            "
               "       TEXT DEFAULT '',    time                       TEXT DEFAULT '',    "
               "isSpecialMessage           INTEGER DEFAULT 0,    messageBody                TEXT "
               "DEFAULT '');")
        .arg(table);
}

QString dropTable(const QString &table)
{
    return QStringLiteral("DROP TABLE %1").arg(table);
}

QString insertRow(const QString &table)
{
    return QStringLiteral(
               "INSERT OR REPLACE INTO %1(userName,userID,messageID,userType,time,isSpecialMessage,"
               "messageBody) VALUES(?,?,?,?,?,?,?);")
        .arg(table);
}

QString selectPage(const QString &table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY id DESC LIMIT ? OFFSET ?;").arg(table);
}

QString countRows(const QString &table)
{
    return QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
}

} // namespace HxChatSql

namespace {
int questionNumber = 0;
qint64 lastHandledAnswerID = 0;
} // namespace

int takeQuestionNumber()
{
    return ++questionNumber;
}

qint64 lastAnswerID()
{
    return lastHandledAnswerID;
}

void setLastAnswerID(qint64 id)
{
    lastHandledAnswerID = id;
}

QString hxRoleWord(const QString &role)
{
    static const char *const roles[]
        = {QT_TRANSLATE_NOOP("QObject", "teacher"), QT_TRANSLATE_NOOP("QObject", "assistant"),
           QT_TRANSLATE_NOOP("QObject", "host"), QT_TRANSLATE_NOOP("QObject", "student")};
    for (const char *known : roles) {
        if (role == QLatin1String(known))
            return QCoreApplication::translate("QObject", known);
    }
    return {};
}
