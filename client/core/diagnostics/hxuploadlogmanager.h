#pragma once

#include <QObject>
#include <QScopedPointer>

class HxUploadLogManagerPrivate;

// The cleanup process's route object: uploads the log files of
// dataPath("logs") as "HxLiveLog/<name>" and moves them to logs/oldLogFile/,
// then every folder of dataPath("SchedulerData") under
// "<application name>/<folder prefix>/logfiles|dmpfiles/..." with a list
// of its dumps under ".../dmplists/...json", removing each folder once it
// is up. It starts at construction and quits the application once both
// chains have ended, whatever happened on the way (storage down, failed
// uploads, files that vanish or are held open elsewhere).
//
// One cleanup runs at a time per user: a second one ends after 100 ms
// without a request ("hxlive-cleanup"). The storage settings are the
// installation's (HxServiceDefaults, bucket "brisek-live") and never
// logged; without an endpoint, access id and secret nothing is sent and
// every file stays for a later run. The cleanup's own log file stays too.
class HxUploadLogManager : public QObject
{
    Q_OBJECT

public:
    explicit HxUploadLogManager(QObject *parent = nullptr);
    ~HxUploadLogManager() override;

public Q_SLOTS:
    void uploadLocalLogFile();
    void uploadSchedulerData();

protected:
    HxUploadLogManager(HxUploadLogManagerPrivate &dd, QObject *parent);

private:
    QScopedPointer<HxUploadLogManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxUploadLogManager)
};
