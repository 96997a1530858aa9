#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxDumpFileManagerPrivate;

// Uploads the crash dumps that the program's processes left in
// dataPath("crashes") as "dumpFile/<room id>/<user id>/<file>" once the
// signed-in teacher's room is known, and moves each one that went up to
// crashes/oldDumpFile/; a dump whose upload failed stays for a later scan.
//
// initialize() runs on the shared bus's "2userInfoUpdated()": with a room
// id it scans at once, otherwise every later non-empty room id scans. The
// room id comes through setRoomId(), which the owner calls with its ready
// info's room id whenever that changes; the user id is the web service's.
// One scan at a time: a room id arriving while one runs starts none. Object
// storage is the process's, configured by its owner. GUI thread only.
class HxDumpFileManager : public QObject
{
    Q_OBJECT

public:
    explicit HxDumpFileManager(QObject *parent);
    ~HxDumpFileManager() override;

    QString roomId() const;

public Q_SLOTS:
    void initialize();
    void setRoomId(const QString &roomId);

protected:
    HxDumpFileManager(HxDumpFileManagerPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxDumpFileManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxDumpFileManager)
};
