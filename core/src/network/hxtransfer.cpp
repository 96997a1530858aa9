/*
 * Implements the steps shared by file transfers: collecting a body in a temporary file, moving it
 * over the target, and letting go of a reply or timer from inside its own signal. Data flows from
 * saveReadyData() into a SaveFile, and commitSave() ends it by rename. An open temporary file
 * means an unfinished transfer.
 */
#include "hxtransfer_p.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace HxTransfer {

SaveFile::SaveFile(const QString &target)
    : m_target(target)
{
}

SaveFile::~SaveFile()
{
    // commit() closes the file whether it succeeds or not, so one still open here was never
    // committed and is removed.
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

bool SaveFile::open()
{
    // A name of its own for each transfer: two downloads to one target
    // never write into each other's file.
    for (int attempt = 0; attempt < 8 && !m_file.isOpen(); ++attempt) {
        m_file.setFileName(m_target + QStringLiteral(".part-")
                           + QString::number(QRandomGenerator::global()->generate(), 36));
        // NewOnly refuses a name already taken and reports OpenError, which is worth another
        // random name; a different error ends the loop at once.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            && m_file.error() != QFileDevice::OpenError)
            break;
    }
    return m_file.isOpen();
}

void SaveFile::write(const QByteArray &data)
{
    // A short write is only remembered here; commit() then refuses to replace the target.
    if (m_file.write(data) != data.size())
        m_failed = true;
}

bool SaveFile::commit()
{
    if (!m_file.isOpen() && !open())
        return false;
    // Writes are buffered, so a full disk may show only at the flush; it has to succeed before the
    // rename.
    const bool written = m_file.flush() && !m_failed;
    m_file.close();
    if (written
        && std::rename(QFile::encodeName(m_file.fileName()).constData(),
                       QFile::encodeName(m_target).constData())
            == 0)
        return true;
    // errno is turned into text before remove(), which could overwrite it.
    if (written)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    m_file.remove();
    return false;
}

void dropReply(QPointer<QNetworkReply> &reply, QObject *receiver)
{
    if (!reply)
        return;
    QNetworkReply *dropped = reply;
    // Cleared and disconnected before abort(), which emits finished() at once and would otherwise
    // run the receiver's handler in the middle of this cleanup.
    reply.clear();
    dropped->disconnect(receiver);
    dropped->abort();
    dropped->deleteLater();
}

void dropWatchdog(std::unique_ptr<QTimer> &watchdog, QObject *receiver)
{
    if (!watchdog)
        return;
    // release() empties the caller's pointer at once, so a new watchdog can be created while the
    // old timer waits for deletion.
    QTimer *timer = watchdog.release();
    timer->stop();
    timer->disconnect(receiver);
    timer->deleteLater();
}

void saveReadyData(QNetworkReply *reply, SaveFile &file, qint64 &bytesSaved, LogCategory category)
{
    if (!file.isOpen() && !file.open())
        qCWarning(category).noquote() << "cannot write" << file.fileName() << file.errorString();
    const QByteArray data = reply->readAll();
    bytesSaved += data.size();
    if (file.isOpen())
        file.write(data);
}

bool commitSave(SaveFile &file, LogCategory category)
{
    // An empty body is an empty file, not the file that was there before.
    if (file.commit())
        return true;
    qCWarning(category).noquote() << "cannot save" << file.fileName() << file.errorString();
    return false;
}

bool isComplete(QNetworkReply *reply, qint64 bytesReceived)
{
    // Without a Content-Length there is nothing to compare, and the body counts as complete.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is longer once Qt has inflated it.
    if (!length.isValid() || reply->hasRawHeader("Content-Encoding"))
        return true;
    return bytesReceived == length.toLongLong();
}

} // namespace HxTransfer
