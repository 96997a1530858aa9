#pragma once

#include <QHash>
#include <QObject>
#include <QRunnable>
#include <QString>

// Unpacks one zip archive into a folder on a thread of the global pool; the
// pool deletes it after run(). The signals come from that thread: connect
// with a receiver in the GUI thread to get them queued.
//
// Entry names are checked before anything is written: an absolute name, a
// drive letter or a name that leaves the out folder fails the whole archive,
// and so does an entry that is neither a folder nor a plain file (a symbolic
// link). Each file's folder is made as needed; the Unix mode an archive
// records is kept (the execute bits of a program) within 0755.
//
// A file is written beside its place and renamed into it only once it is
// whole: never past the size its entry declares (or the size expected of it),
// its CRC checked and, when expected, its size and MD5. A file that fails
// leaves nothing behind.
class QuaZip;
struct QuaZipFileInfo64;

class HxExtractItem : public QObject, public QRunnable
{
    Q_OBJECT

public:
    explicit HxExtractItem(QObject *parent = nullptr);
    ~HxExtractItem() override;

    void setZipFile(const QString &path);
    // Ends with "/" (or a backslash) once set.
    void setOutPath(const QString &path);
    QString zipFile() const { return m_zipFile; }
    QString outPath() const { return m_outPath; }

    // Non-empty values replace the stored ones; then the item goes to the
    // global thread pool.
    void start(const QString &zipFile = QString(), const QString &outPath = QString());
    // Sum of the uncompressed sizes of the archive's entries; 0 when it
    // cannot be opened.
    quint64 calcTotalUnzipSize(const QString &zipFile);
    // The file-check list's word on the file `name` (relative to the out
    // path): once anything is expected, the archive may hold only expected
    // files, each of exactly that size and MD5 (lower-case hexadecimal).
    void expectFile(const QString &name, qint64 size, const QString &md5);

    void run() override;

Q_SIGNALS:
    void sigFinished(bool success, QString errorMsg = QString());
    // unzipSize: bytes written since the last signal (the signals of one run
    // add up to the total); at most one per mebibyte or file.
    void sigPercent(qulonglong unzipSize, qulonglong totalUnzipSize);

private:
    struct Expected
    {
        qint64 size = 0;
        QString md5;
    };

    QString unpack();
    QString unpackFile(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &name,
                       const QString &target, qulonglong &pending);

    QString m_zipFile;
    QString m_outPath;
    quint64 m_totalUnzipSize = 0;
    QHash<QString, Expected> m_expected;
};
