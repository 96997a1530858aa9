// The item capture: a QML scene grabbed through the grabbing effect source
// into push frame blocks that the test makes, as the core process would.
#include <hxtestlogcapture.h>
#include "hxlivepushblock.h"

#include <hxshadereffectsource.h>
#include <hxvideocapturer.h>

#include "hxvideocapturer_p.h"

#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A 640x360 push frame: a green band over the top quarter, red below it on
// the left half, blue on the right; the mirror shows it.
const char *const scene = R"(
import QtQuick 2.15
import HxQuick.Effects 1.0
Item {
    width: 700; height: 400
    property alias content: content
    property alias mirror: mirror
    property alias leftHalf: leftHalf
    property alias band: band
    Rectangle {
        id: content
        width: 640; height: 360
        color: "blue"
        Rectangle { id: leftHalf; width: 320; height: 360; color: "red" }
        Rectangle { id: band; width: 640; height: 90; color: "#00ff00" }
    }
    ShaderEffectSource { id: mirror; width: 640; height: 360; sourceItem: content }
}
)";

// Only opens the inherited, protected d_ptr to the tests and adds no data. The snapshot test needs
// it to move lastSnapshotTime back instead of waiting 25 seconds.
class TestCapturer : public HxVideoCapturer
{
public:
    HxVideoCapturerPrivate *priv() { return static_cast<HxVideoCapturerPrivate *>(d_ptr.data()); }
};

// The colour of a pixel of the block, by the byte order its format gives.
QColor blockColor(const HxLivePushBlock &block, int x, int y)
{
    // Read first because its width tells pixel() how long a row is. A header not yet written gives
    // width 0, so tests wait for a width before they ask for colours.
    const HxLivePushBlock::Header header = block.header();
    const QByteArray bytes = block.pixel(int(header.width), x, y);
    // Through uchar, since char may be signed: a full channel of 0xff would otherwise come out as
    // -1 and give an invalid colour.
    const auto byte = [&](int i) { return int(uchar(bytes.at(i))); };
    if (header.format == QImage::Format_RGBA8888_Premultiplied)
        return QColor(byte(0), byte(1), byte(2));
    // The 32-bit ARGB and RGB formats lie in little-endian memory as blue, green, red, alpha,
    // hence the reversed indexes. Alpha is left out of the comparison.
    return QColor(byte(2), byte(1), byte(0));
}

// The slack of 8 per channel covers rounding from scaling and rendering. It also has to cover the
// two greens of waitForGrabs(): #00ff00 and #00fc00 differ by 255 - 252 = 3.
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}

// Looks at the first 64 bytes only and relies on a new block starting as zeros.
bool isBlank(const HxLivePushBlock &block)
{
    const QByteArray start = block.bytes(0, 64);
    return start.count('\0') == start.size();
}

} // namespace

// Each test, and each data row, gets a new window, scene and capturer from init(). The tests then
// drive the capturer through its setters and look at three places for the result: the block, the
// mirror's last grab time and the log.
class tst_LiveVideoCapturer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void intervalIsAtLeast25Milliseconds();
    void contentsSizeKeepsTheAspectRatio_data();
    void contentsSizeKeepsTheAspectRatio();
    void writesEachNewPictureIntoItsBlock_data();
    void writesEachNewPictureIntoItsBlock();
    void nothingIsWrittenWhereThePictureDoesNotFit_data();
    void nothingIsWrittenWhereThePictureDoesNotFit();
    void attachingIsTriedAgainUntilTheBlockExists();
    void aStillPictureIsGrabbedOnceAndChangesAtThePushRate();
    void aNewNameLetsTheOldBlockGo();
    void snapshotAboutEvery25Seconds();
    void inactiveOrHiddenCapturesNothing();
    void itemsThatAreGoneAreForgotten();
    void rgb2yuv420_data();
    void rgb2yuv420();

private:
    QQuickItem *root() const { return m_view->rootObject(); }
    // Finds an item through the alias of that name on the scene's root, so a name used here must
    // also be declared as a property there.
    QQuickItem *item(const char *name) const { return root()->property(name).value<QQuickItem *>(); }
    // Null if the scene's ShaderEffectSource resolved to some other type, such as Qt Quick's own.
    // init() checks this before a test relies on it.
    HxShaderEffectSource *mirror() const { return qobject_cast<HxShaderEffectSource *>(item("mirror")); }
    // Waits until the mirror has made `count` more pictures.
    bool waitForGrabs(int count);

    std::unique_ptr<QQuickView> m_view;
    // Declared after m_view so that it is destroyed before the view whose items it points to.
    std::unique_ptr<TestCapturer> m_capturer;
    // Its parity picks the next green: 0 gives #00fc00, 1 gives #00ff00. init() does not reset it,
    // so the parity carries over from one test to the next.
    int m_shade = 0;
};

void tst_LiveVideoCapturer::initTestCase()
{
    // Has to run before init() compiles the scene, which uses the type.
    HxShaderEffectSource::registerQmlType();
}

void tst_LiveVideoCapturer::init()
{
    m_view.reset(new QQuickView);
    QQmlComponent component(m_view->engine());
    // The scene comes from the string; the URL only serves as its base address and no such file is
    // needed. With a local URL the component is compiled at once, so isReady() can be checked on
    // the next line.
    component.setData(scene, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("capture.qml"))));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    auto *top = qobject_cast<QQuickItem *>(component.create());
    QVERIFY(top);
    // The view takes the root item and deletes it with itself. It gets no component, as that one
    // is local and ends with this function.
    m_view->setContent(QUrl(), nullptr, top);
    m_view->show();
    // A window that is not exposed renders no frames, and the mirror would have nothing to grab.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QVERIFY(mirror());
    // Starts inactive, without resolution or block name. Tests set these themselves, so that they
    // can make the block or the log capture first.
    m_capturer.reset(new TestCapturer);
    m_capturer->setSourceItem(item("content"));
    m_capturer->setMirrorItem(mirror());
}

void tst_LiveVideoCapturer::cleanup()
{
    // The capturer goes first, while the items it was given still exist.
    m_capturer.reset();
    m_view.reset();
}

bool tst_LiveVideoCapturer::waitForGrabs(int count)
{
    // Only a change is grabbed: the band's green goes back and forth by a
    // shade that no check of the pictures tells apart.
    for (int i = 0; i < count; ++i) {
        // Taken before the colour changes, so that any grab after the change shows up as a
        // different time.
        const qint64 last = mirror()->lastGrab();
        item("band")->setProperty("color", QColor(m_shade++ % 2 ? "#00ff00" : "#00fc00"));
        // Runs the event loop while it waits, which the grabs need. The limit of 5 seconds holds
        // for each picture, not for all of them together.
        if (!QTest::qWaitFor([&] { return mirror()->lastGrab() != last; }, 5000))
            return false;
    }
    return true;
}

void tst_LiveVideoCapturer::intervalIsAtLeast25Milliseconds()
{
    QCOMPARE(m_capturer->interval(), 50);
    QSignalSpy changed(m_capturer.get(), &HxVideoCapturer::intervalChanged);
    m_capturer->setInterval(24);
    // 24 is refused, not raised to 25: the old value of 50 stays.
    QCOMPARE(m_capturer->interval(), 50);
    m_capturer->setInterval(25);
    QCOMPARE(m_capturer->interval(), 25);
    m_capturer->setInterval(25);
    // One signal for three calls: neither the refused 24 nor the repeated 25 emits.
    QCOMPARE(changed.count(), 1);
    // An active capturer hands its interval to the mirror.
    m_capturer->setActive(true);
    QCOMPARE(mirror()->interval(), 25);
    m_capturer->setActive(false);
    QCOMPARE(mirror()->interval(), 0);
}

void tst_LiveVideoCapturer::contentsSizeKeepsTheAspectRatio_data()
{
    QTest::addColumn<QSizeF>("item");
    QTest::addColumn<QSizeF>("contents");
    // The smaller of the two factors wins: 1280 / 1200 is about 1.07 and 720 / 800 is 0.9, so the
    // item becomes 1080 x 720.
    QTest::newRow("1200x800") << QSizeF(1200, 800) << QSizeF(1080, 720);
    // Here the width limits: 1280 / 2000 = 0.64, and 500 * 0.64 = 320.
    QTest::newRow("2000x500") << QSizeF(2000, 500) << QSizeF(1280, 320);
    QTest::newRow("1000x1000") << QSizeF(1000, 1000) << QSizeF(720, 720);
    QTest::newRow("1600x900") << QSizeF(1600, 900) << QSizeF(1280, 720);
}

void tst_LiveVideoCapturer::contentsSizeKeepsTheAspectRatio()
{
    QFETCH(QSizeF, item);
    QFETCH(QSizeF, contents);
    // A capturer of its own, with a bare item as source: the size calculation needs no window,
    // mirror or block.
    HxVideoCapturer capturer;
    QQuickItem source;
    source.setSize(QSizeF(10, 10));
    QSignalSpy widthChanged(&capturer, &HxVideoCapturer::contentsWidthChanged);
    QSignalSpy heightChanged(&capturer, &HxVideoCapturer::contentsHeightChanged);
    // Nothing without a resolution.
    capturer.setSourceItem(&source);
    QCOMPARE(capturer.contentsWidth(), 0.0);
    capturer.setResolution(QSize(1280, 720));
    // Small items are scaled up as well: 10 x 10 grows by 72, the smaller of 128 and 72.
    QCOMPARE(capturer.contentsWidth(), 720.0);
    QCOMPARE(capturer.contentsHeight(), 720.0);
    // The item's size is followed.
    source.setSize(item);
    QCOMPARE(capturer.contentsWidth(), contents.width());
    QCOMPARE(capturer.contentsHeight(), contents.height());
    // The same size again changes nothing.
    const int emitted = widthChanged.count() + heightChanged.count();
    source.setSize(item);
    capturer.setResolution(QSize(1280, 720));
    QCOMPARE(widthChanged.count() + heightChanged.count(), emitted);
    // A source item that is gone is no longer followed.
    capturer.setSourceItem(nullptr);
    source.setSize(QSizeF(10, 10));
    // The last contents size is kept when the source goes; it does not fall back to 0.
    QCOMPARE(capturer.contentsWidth(), contents.width());
}

void tst_LiveVideoCapturer::writesEachNewPictureIntoItsBlock_data()
{
    QTest::addColumn<QSize>("resolution");
    QTest::newRow("scaled to 1280x720") << QSize(1280, 720);
    QTest::newRow("at the mirror's 640x360") << QSize(640, 360);
}

void tst_LiveVideoCapturer::writesEachNewPictureIntoItsBlock()
{
    QFETCH(QSize, resolution);
    QString name;
    // Made before the capturer learns its name, so the first attempt to attach can succeed.
    const std::unique_ptr<HxLivePushBlock> block = HxLivePushBlock::forSize(resolution, &name);
    QVERIFY(block->isValid());
    // Has to exist before the capturer is activated, or the attach message would be missed.
    HxTestLogCapture log;
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    m_capturer->setActive(true);
    QVERIFY(m_capturer->isActive());

    // A width other than 0 is the sign that a picture has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(block->header().width != 0, 5000);
    const HxLivePushBlock::Header header = block->header();
    QCOMPARE(header.width, qint64(resolution.width()));
    QCOMPARE(header.height, qint64(resolution.height()));
    // The formats whose byte order blockColor() can read. Which one arrives depends on how the
    // picture was read back and scaled.
    QVERIFY(QList<qint64>({QImage::Format_RGBA8888_Premultiplied, QImage::Format_ARGB32_Premultiplied,
                           QImage::Format_ARGB32, QImage::Format_RGB32})
                .contains(header.format));
    QVERIFY(qAbs(header.grabTime - QDateTime::currentMSecsSinceEpoch()) < 5000);
    // Not an equality: the mirror may have grabbed again since the header was read.
    QVERIFY(header.grabTime <= mirror()->lastGrab());
    // Attached once and then kept for later pictures. The failure message has another text before
    // the colon and is not counted here.
    QCOMPARE(log.count(QStringLiteral("attach memory: ") + name), 1);

    const int w = resolution.width();
    const int h = resolution.height();
    // At 1280 x 720 this is pixel (128, 72), inside the green band, which ends at row 180. The
    // next two points lie in row 648, below the band, in the left and the right half.
    QVERIFY2(near(blockColor(*block, w / 10, h / 10), Qt::green),
             qPrintable(blockColor(*block, 10, 10).name()));
    QVERIFY(near(blockColor(*block, w / 10, h * 9 / 10), Qt::red));
    QVERIFY(near(blockColor(*block, w * 9 / 10, h * 9 / 10), Qt::blue));
    // The last pixel is there too.
    QVERIFY(near(blockColor(*block, w - 1, h - 1), Qt::blue));

    // New content reaches the block with a later grab time.
    item("leftHalf")->setProperty("color", QColor(Qt::yellow));
    // Polled, as the new picture takes a render, a grab and a write to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(near(blockColor(*block, w / 10, h * 9 / 10), Qt::yellow), 5000);
    QVERIFY(block->header().grabTime > header.grabTime);
}

void tst_LiveVideoCapturer::nothingIsWrittenWhereThePictureDoesNotFit_data()
{
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    // Four bytes for each pixel and 1024 more: 3,687,424 bytes, enough for a whole 1280 x 720
    // picture. Rows with this size therefore fail for a reason other than room.
    const int fullSize = 1280 * 720 * 4 + 1024;
    // The smaller picture would fit into the bytes, but the size in the block's name is not the
    // resolution.
    QTest::newRow("block of another size")
        << QSize(960, 540) << HxLivePushBlock::pushName(QSize(1280, 720)) << fullSize;
    QTest::newRow("no resolution") << QSize(-1, -1) << HxLivePushBlock::pushName(QSize(1280, 720))
                                   << fullSize;
    QTest::newRow("no push block") << QSize(1280, 720) << HxLivePushBlock::uniqueName(QStringLiteral("frame"))
                                   << fullSize;
    // Name and resolution agree here; only the real size of the memory shows that the picture has
    // no room.
    QTest::newRow("block smaller than its name")
        << QSize(1280, 720) << HxLivePushBlock::pushName(QSize(1280, 720)) << 4096;
}

void tst_LiveVideoCapturer::nothingIsWrittenWhereThePictureDoesNotFit()
{
    QFETCH(QSize, resolution);
    QFETCH(QString, name);
    QFETCH(int, bytes);
    HxLivePushBlock block(name, bytes);
    QVERIFY(block.isValid());
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    m_capturer->setActive(true);
    // Shows that the mirror really grabs. Without it, a blank block could just mean that no
    // picture had been made yet.
    QVERIFY(waitForGrabs(4));
    // Leaves time for a write that might follow the last grab.
    QTest::qWait(50);
    QVERIFY(isBlank(block));
}

void tst_LiveVideoCapturer::attachingIsTriedAgainUntilTheBlockExists()
{
    const QSize resolution(640, 360);
    // Only a name so far: no block is made under it until the failures have been logged.
    const QString name = HxLivePushBlock::pushName(resolution);
    HxTestLogCapture log;
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    m_capturer->setActive(true);
    // The picture stays the same: it is still offered to the block again.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("attach memory failed: ") + name) >= 2, 5000);
    QVERIFY(log.matching(QStringLiteral("attach memory failed"))
                .first()
                .startsWith(QStringLiteral("W Hx.VideoCapturer")));
    // The scene does not change, so this time belongs to the picture that could not be delivered.
    const qint64 grabs = mirror()->lastGrab();
    HxLivePushBlock block(name, 640 * 360 * 4 + 1024);
    QVERIFY(block.isValid());
    QTRY_COMPARE_WITH_TIMEOUT(block.header().width, qint64(640), 5000);
    QVERIFY(near(blockColor(block, 64, 324), Qt::red));
    // The block carries the time of the earlier grab, so the kept picture was written and no new
    // one was made for it.
    QCOMPARE(block.header().grabTime, grabs);
    QCOMPARE(mirror()->lastGrab(), grabs);
}

// A page that stays as it is costs no grab and no frame of its window; the
// block keeps its picture (the live core hands it to the encoder again). A
// picture that changes all the time is grabbed no faster than the push
// resolution's frame rate (15 a second at 640 x 360).
void tst_LiveVideoCapturer::aStillPictureIsGrabbedOnceAndChangesAtThePushRate()
{
    const QSize resolution(640, 360);
    QString name;
    const std::unique_ptr<HxLivePushBlock> block = HxLivePushBlock::forSize(resolution, &name);
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    m_capturer->setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(block->header().width != 0, 5000);
    // 1000 / 15, cut to whole milliseconds. The capturer's own interval of 50 would be faster than
    // the push needs.
    QCOMPARE(mirror()->interval(), 66);
    QTest::qWait(300); // the grabs of the start settle
    const qint64 still = block->header().grabTime;
    QSignalSpy frames(m_view.get(), &QQuickWindow::frameSwapped);
    QTest::qWait(600);
    QCOMPARE(block->header().grabTime, still);
    // Offering the same picture again must not make the window render.
    QCOMPARE(frames.count(), 0);

    // Changed: the next grab has it.
    item("leftHalf")->setProperty("color", QColor(Qt::yellow));
    QTRY_VERIFY_WITH_TIMEOUT(near(blockColor(*block, 64, 324), Qt::yellow), 5000);
    QVERIFY(block->header().grabTime > still);

    // Changing all the time: new pictures, but none sooner than the push's
    // frame interval after the last (a little slack for timer jitter).
    QTimer changer;
    int step = 0;
    connect(&changer, &QTimer::timeout, this, [&] {
        // A hue step of 5 gives 72 different colours before they repeat, so each tick changes the
        // picture.
        item("leftHalf")->setProperty("color", QColor::fromHsv((step++ * 5) % 360, 255, 255));
    });
    // About 200 changes a second against 15 grabs, so a new picture is always waiting and only the
    // interval holds the grabs back.
    changer.start(5);
    QList<qint64> stamps {block->header().grabTime};
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Polling may miss a stamp, but that only makes a gap look longer, so it cannot fail
            // the check below.
            if (block->header().grabTime != stamps.last())
                stamps << block->header().grabTime;
            // Six stamps give five gaps, about 330 ms at the full rate and far below the limit of
            // 10 seconds.
            return stamps.size() >= 6;
        },
        10000));
    changer.stop();
    for (int i = 1; i < stamps.size(); ++i)
        QVERIFY2(stamps.at(i) - stamps.at(i - 1) >= 64, qPrintable(QString::number(stamps.at(i) - stamps.at(i - 1))));
}

void tst_LiveVideoCapturer::aNewNameLetsTheOldBlockGo()
{
    const QSize resolution(640, 360);
    QString first;
    QString second;
    const std::unique_ptr<HxLivePushBlock> a = HxLivePushBlock::forSize(resolution, &first);
    const std::unique_ptr<HxLivePushBlock> b = HxLivePushBlock::forSize(resolution, &second);
    // Set up before the first name is given, so both names count.
    QSignalSpy renamed(m_capturer.get(), &HxVideoCapturer::memoryNameChanged);
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(first);
    m_capturer->setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(a->header().width != 0, 5000);
    m_capturer->setMemoryName(second);
    QCOMPARE(renamed.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(b->header().width != 0, 5000);
    // Read only after the second block has a picture: by then the capturer has moved over and the
    // first block should stay as it is.
    const qint64 frozen = a->header().grabTime;
    QVERIFY(waitForGrabs(3));
    QCOMPARE(a->header().grabTime, frozen);
    QVERIFY(b->header().grabTime > frozen);
}

void tst_LiveVideoCapturer::snapshotAboutEvery25Seconds()
{
    const QString path
        = QDir(MvStandardPaths::tempPath())
              .filePath(QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".jpg"));
    // A file left by an earlier process with the same id would spoil the check that none is made.
    QFile::remove(path);
    // No block name is set in this test: snapshots do not depend on a push block.
    m_capturer->setResolution(QSize(1280, 720));
    m_capturer->setActive(true);
    // A capturer made just now takes no snapshot yet.
    QVERIFY(waitForGrabs(3));
    QVERIFY(!QFile::exists(path));

    // 26 seconds after the last one, the next picture is saved, unscaled.
    m_capturer->priv()->lastSnapshotTime = QDateTime::currentDateTime().addSecs(-26);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
    // The file exists before it is fully written, so being readable is waited for separately.
    QTRY_VERIFY(QImageReader(path).canRead());
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // The mirror's own size, although the resolution asks for 1280 x 720.
    QCOMPARE(reader.size(), QSize(640, 360));
    // Saving sets the time to now, which starts the next wait of 25 seconds.
    QVERIFY(qAbs(m_capturer->priv()->lastSnapshotTime.secsTo(QDateTime::currentDateTime())) < 5);

    // 20 seconds after the last one, nothing.
    QFile::remove(path);
    m_capturer->priv()->lastSnapshotTime = QDateTime::currentDateTime().addSecs(-20);
    QVERIFY(waitForGrabs(3));
    QVERIFY(!QFile::exists(path));
}

void tst_LiveVideoCapturer::inactiveOrHiddenCapturesNothing()
{
    const QSize resolution(640, 360);
    QString name;
    const std::unique_ptr<HxLivePushBlock> block = HxLivePushBlock::forSize(resolution, &name);
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    // Inactive: the mirror does not even grab.
    QTest::qWait(200);
    // 0 means that the mirror has never grabbed.
    QCOMPARE(mirror()->lastGrab(), qint64(0));
    QVERIFY(isBlank(*block));

    m_capturer->setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(block->header().width != 0, 5000);
    m_view->hide();
    QTest::qWait(100); // a grab already on its way may still land
    const qint64 hidden = block->header().grabTime;
    QTest::qWait(300);
    QCOMPARE(block->header().grabTime, hidden);
}

void tst_LiveVideoCapturer::itemsThatAreGoneAreForgotten()
{
    const QSize resolution(640, 360);
    QString name;
    const std::unique_ptr<HxLivePushBlock> block = HxLivePushBlock::forSize(resolution, &name);
    m_capturer->setResolution(resolution);
    m_capturer->setMemoryName(name);
    m_capturer->setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(block->header().width != 0, 5000);
    // Deleted behind the capturer's back, without setMirrorItem(nullptr) or
    // setSourceItem(nullptr): it has to notice by itself.
    delete item("mirror");
    delete item("content");
    QCOMPARE(m_capturer->mirrorItem(), nullptr);
    QCOMPARE(m_capturer->sourceItem(), nullptr);
    // The grab ticks go on without them.
    QTest::qWait(100);
    m_capturer->setActive(false);
    // Activating hands the interval to the mirror, which is gone here. The test passes if nothing
    // touches a deleted item.
    m_capturer->setActive(true);
    QTest::qWait(50);
}

void tst_LiveVideoCapturer::rgb2yuv420_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QByteArray>("pixel");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once. Both rows hold the same red in different byte orders.
    QTest::newRow("B, G, R, A") << 0 << QByteArray("\x00\x00\xff\xff", 4);
    QTest::newRow("R, G, B, A") << 1 << QByteArray("\xff\x00\x00\xff", 4);
}

void tst_LiveVideoCapturer::rgb2yuv420()
{
    QFETCH(int, order);
    QFETCH(QByteArray, pixel);
    // Pure red, 64x32, converted and halved.
    QByteArray rgb;
    for (int i = 0; i < 64 * 32; ++i)
        rgb += pixel;
    // Planar 4:2:0: 32 * 16 = 512 bytes of Y, then U and V with 128 each, 768 in all.
    QByteArray yuv(32 * 16 * 3 / 2, '\0');
    int outSize = 0;
    QCOMPARE(HxVideoCapturer::rgb2yuv420(rgb.constData(), 64, 32, order, yuv.data(), 32, 16, outSize), 0);
    QCOMPARE(outSize, 32 * 16 * 3 / 2);
    // Red in video range BT.601 is about Y 82, U 90, V 240. U starts at byte 512 and V at 512 +
    // 128 = 640; the slack of 1 allows for rounding.
    QVERIFY(qAbs(int(uchar(yuv.at(0))) - 82) <= 1);
    QVERIFY(qAbs(int(uchar(yuv.at(32 * 16))) - 90) <= 1);
    QVERIFY(qAbs(int(uchar(yuv.at(32 * 16 * 5 / 4))) - 240) <= 1);
    // Odd sizes are refused: the packed planes would not fit.
    QCOMPARE(HxVideoCapturer::rgb2yuv420(rgb.constData(), 63, 32, order, yuv.data(), 32, 16, outSize), -1);
}

// Makes a GUI application, which the window of init() needs.
QTEST_MAIN(tst_LiveVideoCapturer)
#include "tst_live_videocapturer.moc"
