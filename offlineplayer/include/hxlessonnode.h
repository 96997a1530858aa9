#pragma once

#include <QJsonObject>
#include <QObject>
#include <QScopedPointer>

#include <rapidjson/fwd.h>

class HxLessonNodePrivate;

// One lesson of a chapter's lesson page, with its download state. Kinds by
// `type`: "0" video, "1" and "6" document, "2" and "4" link, "3", "5" and "9"
// recorded live class.
class HxLessonNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)
    Q_PROPERTY(QString courseType READ courseType NOTIFY courseTypeChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString lessonId READ lessonId NOTIFY lessonIdChanged)
    Q_PROPERTY(QString downloadUrl READ downloadUrl NOTIFY downloadUrlChanged)
    Q_PROPERTY(QString parentId READ parentId NOTIFY parentIdChanged)
    Q_PROPERTY(int sequence READ sequence NOTIFY sequenceChanged)
    Q_PROPERTY(
        DownloadState downloadState READ downloadState WRITE setDownloadState NOTIFY downloadStateChanged)

public:
    enum DownloadState {
        Unknow = -1,
        Ready = 0,
        WaitDownload = 1,
        Downloading = 2,
        Complete = 3,
        Failed = 4
    };
    Q_ENUM(DownloadState)

    HxLessonNode(const QString &id, QObject *parent);
    ~HxLessonNode() override;

    QString id() const;
    QString type() const;
    void setType(const QString &value);
    QString courseType() const;
    void setCourseType(const QString &value);
    QString name() const;
    void setName(const QString &value);
    QString progress() const;
    void setProgress(const QString &value);
    QString duration() const;
    void setDuration(const QString &value);
    QString lessonId() const;
    void setLessonId(const QString &value);
    QString downloadUrl() const;
    void setDownloadUrl(const QString &value);
    QString parentId() const;
    void setParentId(const QString &value);
    int sequence() const;
    void setSequence(int value);
    DownloadState downloadState() const;
    void setDownloadState(DownloadState value);

    void updateFromJson(const QJsonObject &lesson, const QString &courseType, const QString &parentId);
    void saveToStore(const QJsonObject &lesson);
    // The same from a value of the reply's own reader (hxplayerreplyjson_p.h).
    void updateFromReply(const rapidjson::Value &lesson, const QString &courseType, const QString &parentId);
    void saveToStore(const rapidjson::Value &lesson);
    // The stored state, 0 for a complete lesson whose file is gone.
    static int storedDownloadState(const QString &lessonId);
    // Where a node asks for the download list's state of a lesson (2 while
    // its transfer runs, 1 while it waits, -1 otherwise). The download list
    // answers once it exists; before that no lesson is listed. Set by the
    // list, so that the node does not depend on it.
    using ListedStateLookup = int (*)(const QString &lessonId);
    static void setListedStateLookup(ListedStateLookup lookup);
    static int listedDownloadState(const QString &lessonId);

    // While one lives, storedDownloadState() answers from one read of all
    // stored states taken at its construction (one reply's worth of checks
    // in one query). GUI thread only.
    class StoredStates
    {
    public:
        StoredStates();
        ~StoredStates();
        Q_DISABLE_COPY(StoredStates)
    };
    // While one lives, saveToStore() of a reader's value only notes the row,
    // and the rows are written together when it ends (or at flush()), each
    // node's once, with its values at that time, in the order of each node's
    // last save: SQLite then works on its pages in one run instead of
    // between the making of the nodes. The values handed to saveToStore()
    // must outlive it. The first one made rules; GUI thread only.
    class RowBatch
    {
    public:
        RowBatch();
        ~RowBatch();
        void flush();
        Q_DISABLE_COPY(RowBatch)

    private:
        bool m_owner = false;
    };
    // The length of a lesson as "hh:mm:ss" (HxOfflinePlayer::timeText's text).
    static QString durationText(int seconds);
    // The study page of a recorded class from its "extend_brisek" text.
    static QString studyAddress(const QString &extendBrisek);

Q_SIGNALS:
    void typeChanged();
    void nameChanged();
    void downloadUrlChanged();
    void durationChanged();
    void lessonIdChanged();
    void downloadStateChanged();
    void progressChanged();
    void parentIdChanged();
    void courseTypeChanged();
    void downloadProgress(const QString &value);
    void sequenceChanged();

public Q_SLOTS:
    QString getFilePath(const QString &id);
    void uploadViewRecord();
    void onUploadRecordFinished();
    void onUploadRecordError();

private:
    void writeRow(const rapidjson::Value &lesson);

    QScopedPointer<HxLessonNodePrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxLessonNode)
};

Q_DECLARE_METATYPE(HxLessonNode *)
