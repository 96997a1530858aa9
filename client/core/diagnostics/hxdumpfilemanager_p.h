/*
 * Holds the state of a dump scan: the files still to send, with the one being uploaded at the
 * head, and the object name prefix set when the scan starts.
 */
#pragma once

#include "hxdumpfilemanager.h"

#include <QFileInfo>
#include <QList>

class HxDumpFileManagerPrivate
{
    Q_DECLARE_PUBLIC(HxDumpFileManager)

public:
    explicit HxDumpFileManagerPrivate(HxDumpFileManager *q);
    virtual ~HxDumpFileManagerPrivate() = default;

    void scanCrashes();
    void uploadNext();
    void onUploaded(int statusCode);

    HxDumpFileManager *const q_ptr;
    const QString crashesFolder;
    const QString oldDumpFolder;
    QString objectPrefix;
    QList<QFileInfo> pendingFiles;

    QString roomId;
    bool watchingRoomId = false;
    bool scanning = false;
};
