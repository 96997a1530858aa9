#pragma once

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLoggingCategory;
class QNetworkReply;

// Plumbing shared by the classes that move one file over HTTP with a stall
// watchdog and an atomic save. Each caller keeps its own state, signals and
// logging category; these only do the steps that must be the same for all.
namespace HxTransfer {

// Written beside the target and renamed over it on commit(): the target
// stays as it was until the whole body is in, as with QSaveFile, but without
// QSaveFile's flush to disk of every file. A download can be fetched again,
// and a hundred page pictures each waiting for the disk took four times as
// long as their transfer. The unfinished file goes with the object.
class SaveFile
{
public:
    explicit SaveFile(const QString &target);
    ~SaveFile();

    bool open();
    bool isOpen() const { return m_file.isOpen(); }
    void write(const QByteArray &data);
    bool commit();

    QString fileName() const { return m_target; }
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    const QString m_target;
    QFile m_file;
    QString m_error;
    bool m_failed = false;
};

using LogCategory = const QLoggingCategory &(*)();

// Aborts the reply without letting its last signals reach the receiver.
void dropReply(QPointer<QNetworkReply> &reply, QObject *receiver);

// The watchdog may be the very sender whose timeout brought us here, so it
// is deleted later rather than now.
void dropWatchdog(std::unique_ptr<QTimer> &watchdog, QObject *receiver);

// Runs from the moment the request is sent: a server that accepts and never
// answers, or sends its headers and then nothing, is a stall as much as one
// that stops in the middle of the body.
template<typename Receiver>
void createWatchdog(std::unique_ptr<QTimer> &watchdog, int interval, Receiver *receiver,
                    void (Receiver::*onTimeout)())
{
    watchdog.reset(new QTimer);
    watchdog->setSingleShot(true);
    watchdog->setInterval(interval);
    QObject::connect(watchdog.get(), &QTimer::timeout, receiver, onTimeout);
    watchdog->start();
}

// Appends what the reply holds to the save file, opening it on first use.
void saveReadyData(QNetworkReply *reply, SaveFile &file, qint64 &bytesSaved, LogCategory category);

// Replaces the target file with what was received; false when it could not.
bool commitSave(SaveFile &file, LogCategory category);

// Qt may end a reused connection's reply without an error when the server
// closed it early, so the length is checked as well.
bool isComplete(QNetworkReply *reply, qint64 bytesReceived);

} // namespace HxTransfer
