#pragma once

#include <QHash>
#include <QObject>
#include <functional>

// Resolves the thumbnail tags of one list item's body: the framed "_bak"
// copy when it is there, else the thumbnail from object storage, retried
// on 404 every second up to ten times, then the failure picture. Made as a
// child of its item, so a removed item asks nothing more.
//
// Anyone in the room names the pictures: they are decoded off the GUI thread
// within a bound (hxReadPicture), and a picture past it shows as failed.
//
// Only tags of plain thumbnail names inside chatPicturesPath() are
// resolved, and only there is anything written.
class HxChatPictureLoader : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Framed, // boards, announcements, questions: shown through the "_bak" copy
        Plain, // answers: shown as downloaded, own answers left as they are
    };
    using BodyReplacer = std::function<void(const QString &from, const QString &to)>;

    HxChatPictureLoader(QObject *item, Mode mode, BodyReplacer replace);

    void resolve(const QString &body, const QString &authorID);

    static QStringList thumbnails(const QString &body);
    static QString tag(const QString &path);
    static QString sizedTag(const QString &path, const QSize &size);
    static QString bakOf(const QString &thumbnail);
    static QString failedOf(const QString &thumbnail);
    // The framed copy: white, a #e6e6e6 rounded frame, the picture 5 px in,
    // scaled down to fit a list row first. Refuses (an invalid size) a file
    // that is no picture or declares more pixels than any sent picture has.
    // Any thread: it only reads the thumbnail and writes its "_bak" copy.
    static QSize frame(const QString &thumbnail);
    // The same without the frame, for pictures shown as they are.
    static QSize scaledCopy(const QString &picture);

private:
    void loadPicture(const QString &path);
    void show(const QString &path);
    void onDownloaded(const QString &path, int statusCode);
    void showFailed(const QString &path);

    const Mode m_mode;
    const BodyReplacer m_replace;
    QHash<QString, int> m_downloadRetries;
};
