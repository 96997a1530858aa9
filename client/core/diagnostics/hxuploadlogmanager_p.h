/*
 * Holds the state and steps behind HxUploadLogManager. Two chains run here, one over the log files
 * and one over the scheduler-data folders, and each advances through completion handlers that
 * receive a status code. Each chain has its own work list and its own done flag, while the device
 * id, the failure counters and the retry timer are kept once for the object.
 */
#pragma once

#include "hxuploadlogmanager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStringList>

#include <memory>

class HxNamedMutex;
class QTimer;

class HxUploadLogManagerPrivate
{
    Q_DECLARE_PUBLIC(HxUploadLogManager)

public:
    explicit HxUploadLogManagerPrivate(HxUploadLogManager *q);
    // Must be defined where HxNamedMutex is a complete type, because destroying the unique_ptr
    // member deletes one and this header only declares the class.
    virtual ~HxUploadLogManagerPrivate();

    // "1a2b3c4d": qHash of the adapter address, seed 0.
    static QString deviceIdOf(const QString &macAddress);
    // The object name of a scheduler-data file and, in `filePart`, its
    // name without the leading folders (what a dump list holds).
    static QString schedulerObjectName(const QFileInfo &file, const QString &deviceId, QString *filePart,
                                       bool *isLog);
    static QString dumpListObjectName(const QFileInfo &file, const QString &deviceId);

    void start();
    void applyDefaultStorage();
    bool storageConfigured() const;

    void uploadNextLogFile();
    void onLogFileUploaded(int statusCode);
    void movelogFile(const QFileInfo &file);

    void getSchedulerDataDirList();
    void getSchedulerDataFileList();
    void nextSchedulerDir();
    void uploadSchedulerDataFile();
    void onSchedulerFileUploaded(int statusCode);
    void uploadDmpList();
    void onDmpListUploaded(int statusCode);
    void finishFolder();

    void endLogChain();
    void endSchedulerChain();

    // Q_DECLARE_PUBLIC reaches the public object through this name.
    HxUploadLogManager *const q_ptr;
    QString logsFolder;
    QString oldLogFolder;
    const QString logPrefix = QStringLiteral("HxLiveLog/");
    QString dmpListName;
    QString deviceId;
    int uploadFailureCount = 0;
    int probeRetryCount = 0;
    const int retryLimit = 5;
    QList<QFileInfo> pendingLogs;
    QStringList schedulerDirs;
    QList<QFileInfo> currentFiles;
    QJsonArray dmpList;
    QTimer *retryTimer = nullptr;

    std::unique_ptr<HxNamedMutex> mutex;
    bool logChainDone = false;
    bool schedulerChainDone = false;
};
