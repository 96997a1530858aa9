// The image cache through its provider, as the engine asks it: cache file
// names, which loads are cached, pictures served from the cache, damaged and
// short cache files, the preload list and the preload at start, the "@2x"
// sibling and the folder's bounds. Runs in the test's own temporary folder.
#include "hxtestlogcapture.h"
#include "mvstandardpaths.h"
#include "rkiccodec.h"
#include "rkqmlimagecache.h"
#include "rkqmlimageimageprovider.h"
#include "rkqmlimagemanage.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QThreadPool>
#include <QtTest>

// The slots run in the order they are declared and share the engine, the manager, the picture
// folder and the cache folder, so files left by one test are there for the next. Cache files are
// written on the global thread pool; a test has to wait for the pool before it looks at them.
class tst_RkQmlImageCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void folderAndNames();
    void emptyTemporaryFolderTurnsTheCacheOff();
    void onlySlowLargeLoadsAreCached_data();
    void onlySlowLargeLoadsAreCached();
    void cachedPictureIsServedFromItsFile();
    void damagedCacheFileIsRefusedAndRemoved();
    void shortCacheFileCountsAsMissing();
    void preloadListHoldsTwentyPaths();
    void preloadServesFromMemory();
    void scaledSiblingAtRatioTwo();
    void idForms_data();
    void idForms();
    void folderIsKeptWithinItsBounds();

private:
    QImage serve(const QString &id);
    QString picture(const QString &name, const QImage &image, const char *format = "PNG");
    static QImage noise(int w, int h, quint32 seed);
    QString folder() const { return m_root + QStringLiteral("/pictures"); }

    // Declared before the manager, so that the manager is destroyed first if both are still there.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<RkQmlImageManage> m_manager;
    QString m_root;
};

// Owner, group and others, as the file system keeps them.
static QFileDevice::Permissions modeOf(const QString &path)
{
    // Qt also reports what the current user may do, in the bits 0x0700. A folder open to its owner
    // alone reads as 0x7700, and the mask leaves 0x7000.
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

// The pixels alone: a picture read from "name@2x.png" says its ratio is 2.
static QImage pixels(const QImage &image)
{
    // Setting the ratio detaches the local copy, so the served picture keeps its own. RGB32 on
    // both sides takes format and alpha out of the comparison.
    QImage plain = image.convertToFormat(QImage::Format_RGB32);
    plain.setDevicePixelRatio(1.0);
    return plain;
}

// Noise hardly compresses, which makes a PNG of it slow to load. The same size and seed give the
// same picture, and the alpha byte is always 0xff as RGB32 expects.
QImage tst_RkQmlImageCache::noise(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The shift uses the upper 24 bits of the seed, since the low bits of such a generator
            // repeat after a few steps.
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    return image;
}

// Saves into the picture folder and returns the path even when saving failed; the warning then
// explains why the caller's checks fail. The formats used, PNG and BMP, are lossless, so served
// pixels can be compared exactly.
QString tst_RkQmlImageCache::picture(const QString &name, const QImage &image, const char *format)
{
    const QString path = folder() + QLatin1Char('/') + name;
    if (!image.save(path, format))
        qWarning() << "cannot save" << path;
    return path;
}

// Asks the provider directly on the calling thread, so Qt Quick's own pixmap cache takes no part
// and a repeated id reaches the provider each time. The caller owns the returned factory, hence
// the scoped pointer. No provider or no factory gives a null picture.
QImage tst_RkQmlImageCache::serve(const QString &id)
{
    auto *provider
        = static_cast<QQuickImageProvider *>(m_engine->imageProvider(QStringLiteral("RkQmlImage")));
    if (!provider)
        return QImage();
    QScopedPointer<QQuickTextureFactory> factory(provider->requestTexture(id, nullptr, QSize()));
    return factory ? factory->image() : QImage();
}

// Source pictures of an earlier run are removed first. The engine is set up before the manager is
// made, and the provider is looked up last, because without it serve() returns only null pictures.
void tst_RkQmlImageCache::initTestCase()
{
    m_root = MvStandardPaths::tempPath();
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
    m_engine.reset(new QQmlEngine);
    RkQmlImageCache::setUp(m_engine.data());
    QVERIFY2(!m_engine->importPathList().filter(QStringLiteral("RkQmlImageQml")).isEmpty(),
             qPrintable(m_engine->importPathList().join(QLatin1Char(' '))));
    m_manager.reset(new RkQmlImageManage);
    QVERIFY(m_engine->imageProvider(QStringLiteral("RkQmlImage")));
}

void tst_RkQmlImageCache::cleanupTestCase()
{
    // Writes still queued on the pool must end before the manager goes.
    QThreadPool::globalInstance()->waitForDone();
    m_manager.reset();
}

// Runs before each test. Waiting keeps a late write of the previous test out of this one, and the
// ratio is static, so a value set by another test would otherwise decide which file is served.
void tst_RkQmlImageCache::init()
{
    QThreadPool::globalInstance()->waitForDone();
    RkQmlImageCache::setDevicePixelRatio(1.0);
}

void tst_RkQmlImageCache::folderAndNames()
{
    const QString cache = m_root + QStringLiteral("/rkqmlimagecache");
    QCOMPARE(RkQmlImageCache::cacheFolder(), cache);
    QVERIFY(RkQmlImageCache::isCacheWritable());
    QCOMPARE(modeOf(cache), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A name outside ASCII shows that the path enters the hash as UTF-8.
    const QString source = picture(QStringLiteral("name ü.png"), noise(4, 4, 1));
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1700000000123);
    // setFileTime() works only on an open file, which is why the file stays open through both
    // changes.
    QVERIFY(file.setFileTime(first, QFileDevice::FileModificationTime));
    // The name is the MD5, in hex, of the source path, the text "1.2" and the modification time in
    // milliseconds, joined without separators.
    const auto expected = [&](qint64 ms) {
        const QByteArray key = source.toUtf8() + "1.2" + QByteArray::number(ms);
        return cache + QLatin1Char('/') + QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex()
            + ".rkic";
    };
    QCOMPARE(rkicFilePath(source), expected(1700000000123));
    // Touching the source gives another name.
    QVERIFY(file.setFileTime(first.addMSecs(1), QFileDevice::FileModificationTime));
    // One millisecond later is enough for a new name, so a changed source does not find the cache
    // file of its old content.
    QCOMPARE(rkicFilePath(source), expected(1700000000124));
    // A missing file and a folder both give an empty name.
    QVERIFY(rkicFilePath(folder() + QStringLiteral("/missing.png")).isEmpty());
    QVERIFY(rkicFilePath(folder()).isEmpty());
}

void tst_RkQmlImageCache::emptyTemporaryFolderTurnsTheCacheOff()
{
    // The capture has to exist before the call whose message it counts.
    HxTestLogCapture log;
    QVERIFY(RkQmlImageCache::cacheFolderUnder(QString()).isEmpty());
    QCOMPARE(log.count(QStringLiteral("RkQmlImageManage: CacheLocation is empty")), 1);
    QCOMPARE(RkQmlImageCache::cacheFolderUnder(QStringLiteral("/t")), QStringLiteral("/t/rkqmlimagecache"));
}

// The rows separate the two conditions. 40 x 40 x 4 = 6400 bytes is over 3600, so only its fast
// load keeps that picture out; 20 x 20 x 4 = 1600 bytes is too small as well.
void tst_RkQmlImageCache::onlySlowLargeLoadsAreCached_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("cached");
    // A PNG of 1500 x 1500 noise takes far more than 3 ms to load; the
    // small pictures load in microseconds.
    QTest::newRow("slow and large") << noise(1500, 1500, 2) << QByteArray("PNG") << true;
    QTest::newRow("fast and small (1600 bytes)") << noise(20, 20, 3) << QByteArray("BMP") << false;
    QTest::newRow("fast and larger than 3600 bytes") << noise(40, 40, 4) << QByteArray("BMP") << false;
}

void tst_RkQmlImageCache::onlySlowLargeLoadsAreCached()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, format);
    QFETCH(bool, cached);
    // The row's name becomes the file name, so each row has its own source and its own cache file.
    const QString source
        = picture(QString::fromLatin1(QTest::currentDataTag()) + "." + format, image, format);
    const QImage served = serve(QUrl::fromLocalFile(source).toString());
    QCOMPARE(served.convertToFormat(QImage::Format_RGB32), image);
    // Written on the global pool.
    QThreadPool::globalInstance()->waitForDone();
    // The name can be worked out after the load, because it depends on the source's path and time
    // and neither has changed.
    const QString cacheFile = rkicFilePath(source);
    QCOMPARE(QFileInfo::exists(cacheFile), cached);
    if (!cached)
        return;
    QCOMPARE(modeOf(cacheFile), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(cacheFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The header is read in a statement of its own, because readAll() then returns what follows
    // byte 40, the body.
    const QByteArray header = file.read(40);
    QCOMPARE(rkicDataToImage(header, file.readAll()).convertToFormat(QImage::Format_RGB32), image);
}

void tst_RkQmlImageCache::cachedPictureIsServedFromItsFile()
{
    const QString source = picture(QStringLiteral("served.png"), noise(1200, 1000, 5));
    const QString cacheFile = rkicFilePath(source);
    // What the cache file holds is served, not the source.
    QImage marker(1200, 1000, QImage::Format_ARGB32);
    marker.fill(QColor(1, 2, 3));
    // Stored under the name that belongs to this source. Flat colour against noise shows beyond
    // doubt which of the two files was used.
    QVERIFY(RkQmlImageCache::writeCacheFile(cacheFile, marker));
    QCOMPARE(serve(QUrl::fromLocalFile(source).toString()), marker);
}

void tst_RkQmlImageCache::damagedCacheFileIsRefusedAndRemoved()
{
    const QImage image = noise(1200, 1000, 6);
    const QString source = picture(QStringLiteral("damaged.png"), image);
    const QString cacheFile = rkicFilePath(source);
    // A run far beyond the picture.
    QByteArray damaged = imageToRkicData(QImage(1200, 1000, QImage::Format_ARGB32)).first;
    damaged[24] = 1;
    // Read as little-endian, the record starts at pixel 0x01000000 = 16,777,216, while the picture
    // has 1200 x 1000 = 1,200,000, and its count is 0xffffffff.
    damaged += QByteArray::fromHex("00000001ffffffff");
    QFile file(cacheFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    HxTestLogCapture log;
    const QString id = QUrl::fromLocalFile(source).toString();
    // The damage must not reach the caller: the source is loaded instead, and the log line names
    // the id and confirms the removal.
    QCOMPARE(serve(id).convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(log.count(QStringLiteral("RkQmlImageTextureFactory: rkic error: ") + id
                       + QStringLiteral(", remove: true")),
             1);
    // The source's own cache file takes its place.
    QThreadPool::globalInstance()->waitForDone();
    // The damaged file has 40 + 8 = 48 bytes, so a larger one can only be the new file written
    // after the source was loaded.
    QVERIFY(QFileInfo(cacheFile).size() > damaged.size());
    QCOMPARE(RkQmlImageCache::readCacheFile(cacheFile).convertToFormat(QImage::Format_RGB32), image);
}

// Unlike a full header with a bad body, a file under 40 bytes is passed over without an error in
// the log; the source is loaded and its cache file written over the stub.
void tst_RkQmlImageCache::shortCacheFileCountsAsMissing()
{
    const QImage image = noise(1200, 1000, 7);
    const QString source = picture(QStringLiteral("short.png"), image);
    const QString cacheFile = rkicFilePath(source);
    QFile file(cacheFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(imageToRkicData(image).first.left(39));
    file.close();
    HxTestLogCapture log;
    QCOMPARE(serve(QUrl::fromLocalFile(source).toString()).convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(log.count(QStringLiteral("rkic error")), 0);
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(RkQmlImageCache::readCacheFile(cacheFile).convertToFormat(QImage::Format_RGB32), image);
}

void tst_RkQmlImageCache::preloadListHoldsTwentyPaths()
{
    const QString slow = picture(QStringLiteral("listed.png"), noise(1200, 1000, 8));
    const QString fast = picture(QStringLiteral("unlisted.bmp"), noise(10, 10, 9), "BMP");
    const QString list = RkQmlImageCache::cacheFolder() + QStringLiteral("/autopreloadlist");
    // Removed before the new manager starts, so that no path of an earlier run can appear in the
    // result.
    QFile::remove(list);
    // reset() gets the new manager fully built and only then deletes the old one, so for a moment
    // both exist.
    m_manager.reset(new RkQmlImageManage);
    serve(QUrl::fromLocalFile(fast).toString());
    // The same path is served 25 times: repeats are kept as entries of their own, and the list
    // stops at 20. The fast picture, asked for first, must not be among them.
    for (int i = 0; i < 25; ++i)
        QVERIFY(!serve(QUrl::fromLocalFile(slow).toString()).isNull());
    QThreadPool::globalInstance()->waitForDone();
    // The list is read only after the manager is gone.
    m_manager.reset();
    QFile file(list);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << slow;
    // Paths are separated by line feeds, with none after the last.
    QCOMPARE(QString::fromUtf8(text), expected.join(QLatin1Char('\n')));
    QCOMPARE(RkQmlImageCache::readPreloadList(), expected);
    // Later tests use the manager, so one has to be in place again.
    m_manager.reset(new RkQmlImageManage);
}

void tst_RkQmlImageCache::preloadServesFromMemory()
{
    const QImage image = noise(1600, 1200, 10);
    const QString source = picture(QStringLiteral("preloaded.png"), image);
    const QString cacheFile = rkicFilePath(source);
    QVERIFY(RkQmlImageCache::writeCacheFile(cacheFile, image));
    // The second path does not exist; such an entry must not disturb the preload of the first.
    RkQmlImageCache::writePreloadList({source, folder() + QStringLiteral("/gone.png")});

    // The next start: the set-up queues the decode, the first request
    // waits for it.
    QQmlEngine engine;
    // The set-up gets a new engine, but serve() still asks the provider of m_engine, so the
    // preloaded picture has to be shared between engines.
    RkQmlImageCache::setUp(&engine);
    const QString id = QUrl::fromLocalFile(source).toString();
    QCOMPARE(serve(id).convertToFormat(QImage::Format_RGB32), image);
    // From memory: the cache file is not needed any more, and no load of the
    // source writes it again.
    QVERIFY(QFile::remove(cacheFile));
    QCOMPARE(serve(id).convertToFormat(QImage::Format_RGB32), image);
    QThreadPool::globalInstance()->waitForDone();
    // Had the source been loaded, this slow and large picture would have been written again, so
    // the missing file proves it came from memory.
    QVERIFY(!QFileInfo::exists(cacheFile));
}

void tst_RkQmlImageCache::scaledSiblingAtRatioTwo()
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString plain = picture(QStringLiteral("icon.png"), red);
    picture(QStringLiteral("icon@2x.png"), blue);
    const QString id = QUrl::fromLocalFile(plain).toString();
    m_manager->setDevicePixelRatio(2.0);
    // A second, temporary manager reports the same ratio: the value belongs to all managers, not
    // to one.
    QCOMPARE(RkQmlImageManage().devicePixelRatio(), 2.0);
    QCOMPARE(pixels(serve(id)), blue);
    // The id stays the same throughout, so the choice of file is made anew at each request. 1.5
    // would round to 2 and still gets the plain picture.
    m_manager->setDevicePixelRatio(1.05);
    QCOMPARE(pixels(serve(id)), red);
    m_manager->setDevicePixelRatio(1.5);
    QCOMPARE(pixels(serve(id)), red);
}

// An empty log text means that the log is not checked, not that it must be silent.
void tst_RkQmlImageCache::idForms_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("log");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("http") << "http://example.invalid/a.png"
                          << "RkQmlImageTextureFactory: id error(1): \"http://example.invalid/a.png\"";
    QTest::newRow("relative") << "pictures/a.png"
                              << "RkQmlImageTextureFactory: id error(1): \"pictures/a.png\"";
    QTest::newRow("file URL without a path") << "file://"
                                             << "RkQmlImageTextureFactory: id error(2): \"file://\"";
    // The path here is "/", a folder, for which rkicFilePath() returns an empty name.
    QTest::newRow("file URL of a folder") << "file:///"
                                          << "RkQmlImageTextureFactory: rkicFilePath error:";
    QTest::newRow("missing file") << "file:///nothing/here.png" << QString();
}

void tst_RkQmlImageCache::idForms()
{
    QFETCH(QString, id);
    QFETCH(QString, log);
    HxTestLogCapture capture;
    QVERIFY(serve(id).isNull());
    if (!log.isEmpty())
        QCOMPARE(capture.count(log), 1);
}

void tst_RkQmlImageCache::folderIsKeptWithinItsBounds()
{
    const QString cache = RkQmlImageCache::cacheFolder();
    // Cache files of earlier tests would count towards the limits, so the folder starts with just
    // the five made below.
    for (const QFileInfo &info : QDir(cache).entryInfoList({QStringLiteral("*.rkic")}, QDir::Files))
        QFile::remove(info.filePath());
    const QDateTime now = QDateTime::currentDateTime();
    for (int age = 1; age <= 5; ++age) {
        QFile file(cache + QStringLiteral("/old%1.rkic").arg(age));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
        // Without the flush, the buffered bytes would reach the file at closing and set its time
        // back to now.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(now.addSecs(-60 * age), QFileDevice::FileModificationTime));
    }
    // Reads the folder again at each call. Sorting by name also sorts by age, as old1 is one
    // minute old and old5 five.
    const auto left = [&] {
        QStringList names = QDir(cache).entryList({QStringLiteral("*.rkic")}, QDir::Files, QDir::Name);
        return names.join(QLatin1Char(' '));
    };
    // The limits are a number of files and a total in bytes. One mebibyte is far above the 5000
    // bytes here, so only the count of 3 acts, and the newest stay.
    RkQmlImageCache::setLimits(3, 1 << 20);
    RkQmlImageCache::trim();
    QCOMPARE(left(), QStringLiteral("old1.rkic old2.rkic old3.rkic"));
    // Now only the bytes act: two files make 2000 and fit, three would make 3000.
    RkQmlImageCache::setLimits(100, 2500);
    RkQmlImageCache::trim();
    QCOMPARE(left(), QStringLiteral("old1.rkic old2.rkic"));
    // The preload list is no cache file.
    QVERIFY(QFileInfo::exists(cache + QStringLiteral("/autopreloadlist")));
    // The limits are static and outlive this test, so they are set back to 500 files and 512 MiB.
    RkQmlImageCache::setLimits(500, qint64(512) * 1024 * 1024);
}

int main(int argc, char *argv[])
{
    // Made before the test object and therefore destroyed after it, so the engine held by the test
    // never outlives the application.
    QGuiApplication app(argc, argv);
    tst_RkQmlImageCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rkqmlimagecache.moc"
