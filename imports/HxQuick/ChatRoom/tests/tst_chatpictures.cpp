/*
 * Appends chat messages that hold a picture tag and watches the row's body change as the thumbnail
 * is fetched, framed and written beside it, or given up on. A test puts its scripted answer into
 * m_objects under the request path, calls append(), then waits until body() differs from the html
 * that append() returned. Request counts on the storage server show how often the loader asked.
 * init() empties the scripted answers, the recorded requests and the picture folder, so a row of
 * test data does not find files left by the one before it. Two further tests call the loader's tag
 * search directly, without the storage.
 */
#include "chatboardfixture.h"
#include "hxchatglobal.h"
#include "hxchatpictureloader.h"
#include "hxmessagecontent.h"
#include "hxossservice.h"
#include "hxtesthttprequest.h"
#include "hxtestossbucket.h"
#include "hxtesthttpresponse.h"

#include <QBuffer>
#include <QtEndian>

#include <zlib.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QImage>
#include <QMutex>
#include <QNetworkProxy>

// The pictures of the list items, fetched from object storage behind the
// test server (every storage host name leads there through a proxy).
class tst_ChatPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void otherMembersPictureIsFetchedAndFramed_data();
    void otherMembersPictureIsFetchedAndFramed();
    void framedCopyIsShownWithoutItsThumbnail_data();
    void framedCopyIsShownWithoutItsThumbnail();
    void missingPictureIsAskedTenTimes();
    void serverErrorLeavesThePlaceholder();
    void fileThatIsNoPictureFails();
    void hugePictureIsBoundedOffTheGuiThread_data();
    void hugePictureIsBoundedOffTheGuiThread();
    void removedEntryAsksNothingMore();
    void ownPictureUsesTheLocalCopyOnlyWhenThere();
    void thumbnailsFollowThePictureFolder();
    void thumbnailsAreTheLoadersOwnTags_data();
    void thumbnailsAreTheLoadersOwnTags();

private:
    // Returns the body as it was appended, with the unresolved thumbnail tag, so that a test can
    // wait for the row to differ from it.
    QString append(const QString &userID, const QString &name);
    int storageRequests(const QString &name) const;
    // Encodes a plain red image in memory. One flat colour lets the tests tell picture pixels from
    // the white and grey of the frame.
    static QByteArray picture(int w, int h, const char *format)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    static QByteArray png(int w, int h) { return picture(w, h, "PNG"); }
    QString pics() const { return chatPicturesPath(); }
    QString body(int row = 0) const { return f.rows(f.student())->at(row)->messageBody(); }

    ChatBoardFixture f;
    HxTestHttpServer m_storage;
    // Checks the signatures; the answers are the test's own script.
    HxTestOssBucket m_bucket {QStringLiteral("lessons"), QStringLiteral("oss-test.invalid"), QStringLiteral("id"),
                              QStringLiteral("secret")};
    QMutex m_mutex;
    // Scripted answers by request path, with the name in plain form, blanks and '#' included. A
    // path that is not here is answered with 404, which is how the missing pictures are played.
    QHash<QString, HxTestHttpResponse> m_objects;
};

void tst_ChatPictures::initTestCase()
{
    QVERIFY(f.start());
    QVERIFY(m_storage.start());
    // The port is known once the server has started, so this comes after m_storage.start(). With
    // the proxy in place the host name under .invalid needs no name lookup.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_storage.port()));
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint("oss-test.invalid");
    oss->setBucketName("lessons");
    oss->setAccessId("id");
    oss->setAccessSecret("secret");
    // The bucket answers signed requests for its own host only.
    m_storage.addHandler("GET", "/*", [this](const HxTestHttpRequest &request) {
        // A request for another host or with another signature gets 403 even if the object exists,
        // so a picture that arrives also proves that the request was signed correctly.
        if (request.header("Host") != "lessons.oss-test.invalid"
            || request.header("Authorization") != m_bucket.expectedSignature(request))
            return HxTestHttpResponse(403);
        QMutexLocker locker(&m_mutex);
        return m_objects.value(request.path, HxTestHttpResponse(404));
    });
}

void tst_ChatPictures::init()
{
    // The new kernel gives the test an empty list, which is why the tests can address their first
    // entry as row 0.
    f.newKernel();
    m_storage.clearRequests();
    QMutexLocker locker(&m_mutex);
    m_objects.clear();
    // A framed copy left on disk would be shown without a request and falsify the counts. The
    // folder is made again because some tests write files into it themselves.
    QDir(pics()).removeRecursively();
    QDir().mkpath(pics());
}

void tst_ChatPictures::cleanupTestCase()
{
    // The kernel goes first, while the proxy still leads to the test server. The proxy is a
    // setting of the whole application and has to be taken back by hand.
    f.kernel.reset();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

QString tst_ChatPictures::append(const QString &userID, const QString &name)
{
    // The body is made by the same conversion that turns message content into html, not written by
    // hand, so the tag has the form the loader looks for. The text in front shows that resolving a
    // picture leaves the rest of the body alone.
    const QJsonArray content {
        QJsonObject {{"type", "text"}, {"data", "see"}},
        QJsonObject {{"type", "image"}, {"data", "http://x/ChatPictures/" + name + ",1,1"}}};
    const QString html = HxMessageContent::fromJson(content, HxMessageContent::Student).body;
    f.student()->slotAppendData(true,
                                QVariantMap {{"userID", userID}, {"messageID", 1}, {"messageBody", html}});
    return html;
}

int tst_ChatPictures::storageRequests(const QString &name) const
{
    return m_storage.requests("GET", "/ChatPictures/" + name).size();
}

// Each row pairs a thumbnail name with the name of its framed copy: "_small" becomes "_bak" and
// the extension stays.
void tst_ChatPictures::otherMembersPictureIsFetchedAndFramed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("bakName");
    QTest::newRow("png") << "p_small.png" << QByteArray("PNG") << "p_bak.png";
    // Names are data: address syntax in them reaches the storage as part of the name.
    QTest::newRow("hash, question mark, blanks")
        << "my pic #1?x=2 _small.png" << QByteArray("PNG") << "my pic #1?x=2 _bak.png";
    // The name really contains "%25". Decoding it once too often would ask for "100%_small.png",
    // which the storage does not have.
    QTest::newRow("percent") << "100%25_small.png" << QByteArray("PNG") << "100%25_bak.png";
    // The editor takes .bmp as well.
    QTest::newRow("bmp") << "pasted_small.bmp" << QByteArray("BMP") << "pasted_bak.bmp";
}

void tst_ChatPictures::otherMembersPictureIsFetchedAndFramed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QString, bakName);
    // The answer has to be in place before the entry is appended: a first 404 would lead to
    // another request and break the count of one below.
    m_objects.insert("/ChatPictures/" + name, HxTestHttpResponse(200, picture(20, 10, format)));
    append("s1", name);
    const QString bak = pics() + "/" + bakName;
    QTRY_COMPARE(body(), "see<br />" + HxChatPictureLoader::sizedTag(bak, QSize(30, 20)));
    QCOMPARE(storageRequests(name), 1);
    const QImage framed(bak);
    // The frame adds 10 pixels to each dimension, so 20 x 10 becomes 30 x 20. The samples hit the
    // white corners, the grey at the left edge and the red picture inside.
    QCOMPARE(framed.size(), QSize(30, 20));
    QCOMPARE(framed.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(framed.pixelColor(3, 10), QColor("#e6e6e6"));
    QCOMPARE(framed.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(framed.pixelColor(29, 19), QColor(Qt::white));
    // A later entry finds both files and asks nothing.
    append("s2", name);
    QCOMPARE(body(1), "see<br />" + HxChatPictureLoader::sizedTag(bak, QSize(30, 20)));
    QCOMPARE(storageRequests(name), 1);
}

// The framed copy is what the row shows: where it stands whole the
// thumbnail is neither looked for nor fetched; a copy that is no picture is
// made again from a fetched thumbnail.
void tst_ChatPictures::framedCopyIsShownWithoutItsThumbnail_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<int>("requests");
    QTest::newRow("whole copy") << picture(30, 20, "PNG") << 0;
    QTest::newRow("copy that is no picture") << QByteArray("<html>") << 1;
}

void tst_ChatPictures::framedCopyIsShownWithoutItsThumbnail()
{
    QFETCH(QByteArray, copy);
    QFETCH(int, requests);
    QFile file(pics() + "/c_bak.png");
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size());
    file.close();
    // The storage offers the thumbnail for both rows of data. It is 20 x 10 and would be framed to
    // the same 30 x 20, so the body looks alike either way and the request count alone tells
    // whether the copy on disk was used.
    m_objects.insert("/ChatPictures/c_small.png", HxTestHttpResponse(200, png(20, 10)));
    append("s1", "c_small.png");
    QTRY_COMPARE(body(), "see<br />" + HxChatPictureLoader::sizedTag(pics() + "/c_bak.png", QSize(30, 20)));
    QCOMPARE(storageRequests("c_small.png"), requests);
}

// No answer is scripted, so each request gets 404. The loader asks ten times and then shows the
// failure picture, whose name keeps the extension of the thumbnail.
void tst_ChatPictures::missingPictureIsAskedTenTimes()
{
    QElapsedTimer clock;
    clock.start();
    const QString html = append("s1", "m_small.jpeg");
    QTRY_VERIFY_WITH_TIMEOUT(body() != html, 15000);
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/m_bak_failed.jpeg"));
    QCOMPARE(storageRequests("m_small.jpeg"), 10);
    // Ten requests have nine pauses between them, so 8500 ms means roughly 940 ms or more per
    // pause. A loader that asked in quick succession would fail here.
    QVERIFY2(clock.elapsed() >= 8500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!isFile(pics() + "/m_small.jpeg"));
}

// Unlike a 404, a 500 does not end in the failure picture: the body stays as appended. How many
// requests are made at first is left open; what counts is that they have stopped after 1500 ms.
void tst_ChatPictures::serverErrorLeavesThePlaceholder()
{
    m_objects.insert("/ChatPictures/e_small.png", HxTestHttpResponse(500));
    const QString html = append("s1", "e_small.png");
    QTRY_VERIFY(storageRequests("e_small.png") >= 1);
    QTest::qWait(1500);
    const int asked = storageRequests("e_small.png");
    // Longer than the pause of about a second between the requests for a missing picture, so a
    // loader still repeating at that pace would be noticed.
    QTest::qWait(1200);
    QCOMPARE(storageRequests("e_small.png"), asked);
    QCOMPARE(body(), html);
}

void tst_ChatPictures::fileThatIsNoPictureFails()
{
    // The download itself succeeds with status 200; it is the content that cannot be read as an
    // image, and this leads to the failure picture.
    m_objects.insert("/ChatPictures/t_small.png", HxTestHttpResponse(200, "<html>not a picture</html>"));
    const QString html = append("s1", "t_small.png");
    QTRY_VERIFY(body() != html);
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/t_bak_failed.png"));
}

namespace {

// A black grey-scale PNG as anyone can make it: w x h pixels declared, the
// rows deflated to a few hundred KB (20000 x 20000 is 389 KB).
QByteArray blackPng(int w, int h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the CRC covers type and data, and both numbers are big-endian.
    const auto chunk = [&png](const char *type, const QByteArray &data) {
        const QByteArray body = QByteArray(type, 4) + data;
        const quint32 length = qToBigEndian<quint32>(quint32(data.size()));
        const quint32 crc = qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
        png.append(reinterpret_cast<const char *>(&length), 4).append(body);
        png.append(reinterpret_cast<const char *>(&crc), 4);
    };
    // Width in bytes 0 to 3, height in bytes 4 to 7, bit depth in byte 8. The remaining zeros
    // stand for grey, the standard compression and filtering, and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(w), header.data());
    qToBigEndian<quint32>(quint32(h), header.data() + 4);
    header[8] = 8; // bit depth; colour type 0, grey
    chunk("IHDR", header);

    z_stream stream {};
    deflateInit(&stream, 9);
    const QByteArray row(w + 1, '\0'); // filter byte and the pixels
    QByteArray data;
    QByteArray out(1 << 16, '\0');
    // The same zeroed row is fed h times, so building the file needs memory for one row and the
    // compressed result. Uncompressed, 20000 x 20000 would be about 400 MB.
    for (int y = 0; y < h; ++y) {
        const bool last = y == h - 1;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = uInt(row.size());
        int result = Z_OK;
        // One row may fill the output buffer more than once, so deflate runs until the input is
        // used up. After the last row it goes on with Z_FINISH until the stream end is reported,
        // otherwise the data would be cut short.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_in > 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    chunk("IDAT", data);
    chunk("IEND", QByteArray());
    return png;
}

// Reads one number from the process status, with the colon as part of the field name: "VmRSS:
// 1234 kB" gives 1234. The result is -1 if the file cannot be opened or has no such field.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// The two larger sizes end in the failure picture. The smallest is shown at 1034 x 1034, which is
// 1024 plus the 10 pixels of the frame. At 4 bytes a pixel 4800 x 4800 would need about 88 MiB
// decoded, more than the 64 MiB allowed below, and 1800 x 1800 about 12 MiB.
void tst_ChatPictures::hugePictureIsBoundedOffTheGuiThread_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("shown"); // invalid: the failure picture
    QTest::newRow("20000 x 20000, refused unread") << 20000 << QSize();
    QTest::newRow("4800 x 4800, no thumbnail") << 4800 << QSize();
    QTest::newRow("1800 x 1800, scaled down") << 1800 << QSize(1034, 1034);
}

void tst_ChatPictures::hugePictureIsBoundedOffTheGuiThread()
{
    QFETCH(int, side);
    QFETCH(QSize, shown);
    // Made before the measurement starts, so the file's own memory is part of the baseline and not
    // of the growth.
    const QByteArray file = blackPng(side, side);
    m_objects.insert("/ChatPictures/huge_small.png", HxTestHttpResponse(200, file));

    // The peak resident size from here on ("5" starts it afresh), and the
    // longest the GUI thread went without running a 10 ms timer.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    // QFile buffers the single byte; closing writes it out, so the peak is reset here and the
    // baseline has to be read afterwards.
    clear.close();
    const qint64 before = statusKiB("VmRSS:");
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    connect(&ticks, &QTimer::timeout, [&] {
        // restart() returns the time since the last tick and begins a new interval. Work that
        // blocks the GUI thread delays the next tick and shows up as one long gap.
        longestGap = qMax(longestGap, sinceTick.restart());
    });
    // Started before append(), so time spent inside that call counts as well.
    sinceTick.start();
    ticks.start();

    const QString html = append("s1", "huge_small.png");
    QTRY_VERIFY_WITH_TIMEOUT(body() != html, 30000);
    ticks.stop();
    const qint64 grownKiB = statusKiB("VmHWM:") - before;
    qDebug("%d x %d (%d KB): peak grew by %lld MiB, the GUI thread's longest gap %lld ms", side, side,
           int(file.size() / 1024), grownKiB / 1024, longestGap);
    if (shown.isValid()) {
        QCOMPARE(body(), "see<br />" + HxChatPictureLoader::sizedTag(pics() + "/huge_bak.png", shown));
        // Asks for the size of the file on disk, to confirm that the tag's numbers match the
        // picture it names.
        QCOMPARE(QImageReader(pics() + "/huge_bak.png").size(), shown);
    } else {
        QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/huge_bak_failed.png"));
        QVERIFY(!isFile(pics() + "/huge_bak.png"));
    }
    // A whole decode and frame of 20000 x 20000 takes over 2 GiB.
    QVERIFY2(grownKiB < 64 * 1024, qPrintable(QString::number(grownKiB / 1024)));
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
}

// The first request is answered with 404, which would normally be followed by more about a second
// apart. In the 2500 ms after the row is removed at least two would fall due, yet the count stays
// at one.
void tst_ChatPictures::removedEntryAsksNothingMore()
{
    append("s1", "r_small.png");
    QTRY_COMPARE(storageRequests("r_small.png"), 1);
    f.student()->slotRemoveDataAtIndex(0);
    QTest::qWait(2500);
    QCOMPARE(storageRequests("r_small.png"), 1);
}

void tst_ChatPictures::ownPictureUsesTheLocalCopyOnlyWhenThere()
{
    // Framed on this machine when it was sent: shown at once.
    QImage(30, 20, QImage::Format_RGB32).save(pics() + "/o_bak.png");
    // Checked without waiting, since the framed copy is already on disk. The tag carries no size
    // here, unlike that of a picture that went through the loader.
    append("t1", "o_small.png");
    QCOMPARE(body(), "see<br />" + HxChatPictureLoader::tag(pics() + "/o_bak.png"));
    // Written on another machine: resolved like anyone's.
    m_objects.insert("/ChatPictures/w_small.png", HxTestHttpResponse(200, png(8, 6)));
    append("t1", "w_small.png");
    QTRY_COMPARE(body(1), "see<br />" + HxChatPictureLoader::sizedTag(pics() + "/w_bak.png", QSize(18, 16)));
    QCOMPARE(storageRequests("o_small.png"), 0);
}

// The same tag again and again is resolved from what was learnt of it, but
// only while the picture folder stays where it was: a tag of the old folder
// names nothing of the new one.
void tst_ChatPictures::thumbnailsFollowThePictureFolder()
{
    const QString html = append("s1", "f_small.png");
    const QString before = pics();
    QCOMPARE(HxChatPictureLoader::thumbnails(html), QStringList {before + "/f_small.png"});
    // The same picture twice in one body is listed once.
    QCOMPARE(HxChatPictureLoader::thumbnails(html + html), QStringList {before + "/f_small.png"});
    QTemporaryDir other;
    const QByteArray data = qgetenv("HX_DATA_PATH");
    qputenv("HX_DATA_PATH", other.path().toUtf8());
    // A failing check returns from the function early, and the guard puts the old data path back
    // in that case too. Without it the later tests would work in a folder that has been deleted.
    const auto restore = qScopeGuard([&data] { qputenv("HX_DATA_PATH", data); });
    QVERIFY(pics() != before);
    QCOMPARE(HxChatPictureLoader::thumbnails(html), QStringList());
    const QString moved = HxMessageContent::fromJson(
        QJsonArray {QJsonObject {{"type", "image"}, {"data", "http://x/ChatPictures/f_small.png,1,1"}}},
        HxMessageContent::Student).body;
    QCOMPARE(HxChatPictureLoader::thumbnails(moved), QStringList {pics() + "/f_small.png"});
}

// The expected names are short forms: "a" stands for a_small.png in the picture folder. Paths come
// in order of first appearance without repeats, so b, a, b gives b, a.
void tst_ChatPictures::thumbnailsAreTheLoadersOwnTags_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("names");
    const QString a = HxChatPictureLoader::tag(pics() + "/a_small.png");
    const QString b = HxChatPictureLoader::tag(pics() + "/b_small.png");
    const QString face = HxMessageContent::fromJson(QJsonArray {QJsonObject {{"type", "face"}, {"data", "face_1.png"}}},
                                                    HxMessageContent::Student)
                             .body;
    QTest::newRow("text and faces only") << "hi " + face + face << QStringList();
    QTest::newRow("between faces and text") << face + "x<br />" + a + "<br />y" + face << QStringList {"a"};
    QTest::newRow("two, side by side, in order") << b + a + b << QStringList {"b", "a"};
    QTest::newRow("an empty source before one")
        << "<img src=\"\" />" + a << QStringList {"a"};
    QTest::newRow("a sized tag is resolved already")
        << HxChatPictureLoader::sizedTag(pics() + "/a_small.png", QSize(4, 3)) + b << QStringList {"b"};
    QTest::newRow("an unclosed tag at the end") << a + "<img src=\"" + pics() << QStringList {"a"};
    // The loader's own tags have a blank before the slash. This one lacks it and is passed over
    // although its path would fit.
    QTest::newRow("a source that is not closed by its tag")
        << "<img src=\"" + pics() + "/a_small.png\"/>" << QStringList();
    QTest::newRow("a file outside the folder")
        << HxChatPictureLoader::tag(QDir::tempPath() + "/c_small.png") + b << QStringList {"b"};
    QTest::newRow("no thumbnail") << HxChatPictureLoader::tag(pics() + "/a.png") << QStringList();
}

void tst_ChatPictures::thumbnailsAreTheLoadersOwnTags()
{
    QFETCH(QString, body);
    QFETCH(QStringList, names);
    QStringList paths;
    for (const QString &name : names)
        paths << pics() + "/" + name + "_small.png";
    QCOMPARE(HxChatPictureLoader::thumbnails(body), paths);
}

int main(int argc, char *argv[])
{
    // Made before the test object and destroyed after it, so the fixture and the servers it holds
    // live entirely within the application's lifetime.
    QGuiApplication app(argc, argv);
    tst_ChatPictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chatpictures.moc"
