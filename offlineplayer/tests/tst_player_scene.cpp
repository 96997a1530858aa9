// The player's scene in this process, loaded from the program's resources
// as the entry point loads it, signed in against the web API on loopback:
// what the windows do with the back-ends, read from their items rather than
// from pixels. The store holds two downloaded lessons made with ffmpeg.
#include "hxdataiomanager.h"
#include "hxdbmanager.h"
#include "hxdbmanager_p.h"
#include "hxofflineplayer.h"
#include "hxplayermodule.h"
#include "hxtestffmpeg.h"
#include "hxvideoplayer.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QBuffer>
#include <QJsonArray>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace playertest;

namespace {

QMutex g_seeksMutex;
QStringList g_seeks;
QtMessageHandler g_previousHandler = nullptr;

// The media library logs each seek it hands to the decoder: that is the
// value the seek bar asked for, whatever the decoder makes of it.
void collectSeeks(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qstrcmp(context.category, "Hx.VideoPlayer") == 0 && message.startsWith(QLatin1String("Seek:"))) {
        QMutexLocker locker(&g_seeksMutex);
        g_seeks << message.mid(5).trimmed();
    }
    g_previousHandler(type, context, message);
}

QStringList seeks()
{
    QMutexLocker locker(&g_seeksMutex);
    return g_seeks;
}

QStringList takeSeeks()
{
    QMutexLocker locker(&g_seeksMutex);
    return std::exchange(g_seeks, {});
}

QObject *findIn(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (QObject *found = root->findChild<QObject *>(name))
        return found;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return findIn(window->contentItem(), name);
    return nullptr;
}

QQuickWindow *topWindow(const QString &name)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name)
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// The warning dialog on screen that says `text`, if any.
QQuickWindow *shownWarning(const QString &text)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->property("titleText").toString() == text)
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

QQuickItem *itemWithText(QQuickItem *root, const QString &text)
{
    if (!root)
        return nullptr;
    if (root->isVisible() && root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemWithText(child, text))
            return found;
    }
    return nullptr;
}

// The texts of the visible items under `item`.
void collectNames(QQuickItem *item, QStringList *names)
{
    if (!item->isVisible())
        return;
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        names->append(text);
    for (QQuickItem *child : item->childItems())
        collectNames(child, names);
}

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void click(QQuickItem *item)
{
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, centreOf(item));
}

// zbarimg's reading of a picture, or what went wrong.
QString decodeQr(const QImage &image, const QString &file)
{
    if (!image.save(file))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", file});
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("<zbarimg hangs>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QJsonObject banner(const QString &picture, const QString &link)
{
    return {{"alt", "b"}, {"imageurl", picture}, {"linkurl", link}};
}

} // namespace

class TestPlayerScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void webSiteAddressDrawnAsQrCode();
    void bannersAdvanceOnlyWhileSeenAndNotHovered();
    void settingsRefuseTheDesktopAndMissingFolders();
    void dataDialogStartsOnlyWithAFolderAndOnce();
    void videoWindowResumesAtTheStoredPosition();
    void seekBarReleaseSeeksClampedToTheBar();
    void speedRowSetsTheSpeedAndThePill();
    void playListPanelSwitchesLessons();
    void historyResumesAndDropsLessonsWhoseFileIsGone();
    void lessonWatchedToItsEndStaysFinished();
    void chapterOfAThousandLessonsShowsBusyThenRowsInSight();

private:
    QObject *inPlayer(const QString &name) const { return findIn(topWindow("playerWindow"), name); }
    QObject *inMain(const QString &name) const { return findIn(m_main, name); }
    void showView(int index);
    void closePlayer();

    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
    // Not the application's child: the media library's last object must go
    // before the application does.
    std::unique_ptr<HxVideoPlayer> m_idlePlayer;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_main = nullptr;
    HxOfflinePlayer *m_kernel = nullptr;
    QString m_lessonA;
    QString m_lessonB;
};

void TestPlayerScene::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    qputenv("HX_PLAYER_WEB_SITE_URL", "https://learn.example.org/player?from=qr");
    QVERIFY(m_server.start());
    g_previousHandler = qInstallMessageHandler(collectSeeks);
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.VideoPlayer.debug=true"));

    m_lessonA = m_dir.filePath("lesson a.mp4");
    m_lessonB = m_dir.filePath("lesson b.mp4");
    HxTestMediaOptions options;
    options.videoSize = QSize(320, 180);
    options.frameRate = 10;
    QString error;
    options.seconds = 120;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_lessonA, options, &error), qPrintable(error));
    options.seconds = 30;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(m_lessonB, options, &error), qPrintable(error));

    m_server.addRoute("POST", "/api/newapi/login.html", reply(QJsonObject {{"ticket", "T-1"}}));
    QImage picture(QSize(980, 175), QImage::Format_RGB32);
    picture.fill(QColor("#22aa44"));
    QByteArray pictureBytes;
    QBuffer buffer(&pictureBytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    m_server.addRoute("GET", "/pic/banner.png", HxTestHttpResponse(200, pictureBytes, "image/png"));
    const QString pictureUrl = m_server.url("/pic/banner.png").toString();
    m_server.addRoute("POST", "/api/newapi/ads",
                      reply(QJsonObject {{"banners",
                                          QJsonArray {banner(pictureUrl, "http://127.0.0.1:1/1"),
                                                      banner(pictureUrl, "http://127.0.0.1:1/2")}},
                                         {"topAds", QJsonArray()}}));
    m_server.addRoute("POST", "/api/newapi/news", reply(QJsonArray()));
    m_server.addRoute("POST", "/api/newapi/courses.html",
                      reply(QJsonObject {{"course_id", ""}, {"sub_courses", QJsonArray()}}));
    m_server.addRoute("POST", "/rec/*", reply(QJsonObject()));

    // What the entry point makes before the scene.
    new HxWebApi(qApp);
    m_idlePlayer.reset(new HxVideoPlayer);
    HxPlayerModule::registerTypes(QString());
    m_engine = new QQmlApplicationEngine(this);
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    QVERIFY(!m_engine->rootObjects().isEmpty());
    m_main = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_main);
    m_kernel = HxOfflinePlayer::instance();
    QVERIFY(m_kernel);
    m_kernel->signIn("alice", "good");
    QTRY_COMPARE(m_kernel->status(), HxOfflinePlayer::SignedIn);
    QTRY_VERIFY(m_main->isVisible());

    HxDBManagerPrivate::reopen(QStringLiteral("alice"));
    HxDBManager *store = HxDBManager::instance();
    const struct
    {
        const char *id;
        const char *name;
        QString file;
        int position;
        int length;
    } lessons[] = {{"a", "Lesson A", m_lessonA, 95, 120}, {"b", "Lesson B", m_lessonB, 0, 30}};
    for (const auto &lesson : lessons) {
        store->insertDownload({{"lesson_id", lesson.id},
                               {"lesson_name", lesson.name},
                               {"save_path", lesson.file},
                               {"current_postion", lesson.position},
                               {"totle_time", lesson.length},
                               {"parent_id", "c_p_t"}});
        store->insertLesson({{"lesson_id", lesson.id},
                             {"lesson_type", "0"},
                             {"parent_id", "c_p_t"},
                             {"video_length", lesson.length}});
    }
}

void TestPlayerScene::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestPlayerScene::showView(int index)
{
    QObject *content = inMain("mainContent");
    QVERIFY(content);
    content->setProperty("currentIndex", index);
}

// Closing hands the position to the records; the window goes once the
// record service answered.
void TestPlayerScene::closePlayer()
{
    QQuickWindow *player = topWindow("playerWindow");
    if (!player)
        return;
    player->close();
    QTRY_VERIFY_WITH_TIMEOUT(!topWindow("playerWindow"), 10000);
}

// The About card draws the web site's address; a reader of QR codes (not
// the encoder) reads it back, both from the modules the kernel hands out,
// drawn here, and from the card on screen.
void TestPlayerScene::webSiteAddressDrawnAsQrCode()
{
    const QString address = QStringLiteral("https://learn.example.org/player?from=qr");
    const QStringList rows = m_kernel->webSiteQrCode();
    QVERIFY(!rows.isEmpty());
    const int size = rows.size();
    QImage drawn(size + 8, size + 8, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    for (int y = 0; y < size; ++y) {
        QCOMPARE(rows.at(y).size(), size);
        for (int x = 0; x < size; ++x) {
            if (rows.at(y).at(x) == QLatin1Char('1'))
                drawn.setPixel(x + 4, y + 4, qRgb(0, 0, 0));
        }
    }
    QCOMPARE(decodeQr(drawn.scaled(drawn.size() * 6), m_dir.filePath("modules.png")), address);

    showView(3);
    auto *canvas = qobject_cast<QQuickItem *>(inMain("webSiteQrCode"));
    QVERIFY(canvas);
    QTRY_VERIFY(canvas->isVisible());
    const QRect area = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height())).toRect();
    QString read;
    QTRY_VERIFY_WITH_TIMEOUT(
        (read = decodeQr(m_main->grabWindow().copy(area), m_dir.filePath("card.png"))) == address, 8000);
}

// Two banners: the view moves on every 3 s, not while the mouse is over it
// and not while another view is shown.
void TestPlayerScene::bannersAdvanceOnlyWhileSeenAndNotHovered()
{
    showView(0);
    auto *view = qobject_cast<QQuickItem *>(inMain("bannerView"));
    QVERIFY(view);
    QTRY_COMPARE(view->property("count").toInt(), 2);
    QTest::mouseMove(m_main, QPoint(5, m_main->height() - 5));
    const int first = view->property("currentIndex").toInt();
    QTRY_VERIFY_WITH_TIMEOUT(view->property("currentIndex").toInt() != first, 5000);

    QTest::mouseMove(m_main, centreOf(view));
    const int hovered = view->property("currentIndex").toInt();
    QTest::qWait(4000);
    QCOMPARE(view->property("currentIndex").toInt(), hovered);

    QTest::mouseMove(m_main, QPoint(5, m_main->height() - 5));
    showView(2);
    QTest::qWait(4000);
    QCOMPARE(view->property("currentIndex").toInt(), hovered);
    showView(0);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("currentIndex").toInt() != hovered, 5000);
}

// "Save" writes the field to the settings, which refuse the desktop (and
// what lies inside it) and a folder that is not there, each with its
// warning; a real folder is taken.
void TestPlayerScene::settingsRefuseTheDesktopAndMissingFolders()
{
    showView(3);
    auto *field = qobject_cast<QQuickItem *>(inMain("downloadPathField"));
    auto *save = qobject_cast<QQuickItem *>(inMain("saveButton"));
    QVERIFY(field && save);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(QDir().mkpath(desktop + "/lessons"));
    const QString chosen = m_dir.filePath("chosen");
    QVERIFY(QDir().mkpath(chosen));
    const struct
    {
        QString path;
        QString warning;
    } cases[] = {{desktop, "path cannot be desktop"},
                 {desktop + "/lessons", "path cannot be desktop"},
                 {m_dir.filePath("not-there"), "path not exist"},
                 {chosen, QString()}};
    for (const auto &c : cases) {
        field->setProperty("text", c.path);
        QTRY_VERIFY(save->isEnabled());
        click(save);
        if (c.warning.isEmpty()) {
            QTRY_COMPARE(
                m_kernel->property("settings").value<QObject *>()->property("downloadPath").toString(),
                chosen);
            continue;
        }
        QQuickWindow *warning = nullptr;
        QTRY_VERIFY2((warning = shownWarning(c.warning)), qPrintable(c.path));
        warning->close();
        QTRY_VERIFY(!warning->isVisible());
    }
    field->setProperty("text", QString());
    QTRY_VERIFY(!save->isEnabled());
}

// Export: the start button waits for a folder; a refused folder says why;
// once a run starts the button stays disabled until it is over.
void TestPlayerScene::dataDialogStartsOnlyWithAFolderAndOnce()
{
    QQuickWindow *dialog = topWindow("dataIODialog");
    QVERIFY(dialog);
    // Application-modal: left open, it would keep the later clicks from the
    // main window.
    const auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    QMetaObject::invokeMethod(dialog, "openAs", Q_ARG(QVariant, QVariant("export")));
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->title(), QString("Export"));
    auto *status = qobject_cast<QQuickItem *>(findIn(dialog, "ioStatusText"));
    auto *start = qobject_cast<QQuickItem *>(findIn(dialog, "ioStartButton"));
    QVERIFY(status && start);
    QCOMPARE(status->property("text").toString(), QString("Please select export path"));
    QVERIFY(!start->isEnabled());
    auto *manager = dialog->contentItem()->findChild<HxDataIOManager *>();
    QVERIFY(manager);

    const QString full = m_dir.filePath("full");
    QVERIFY(QDir().mkpath(full));
    QFile(full + "/x").open(QIODevice::WriteOnly);
    const struct
    {
        QString path;
        QString text;
    } refused[] = {{m_dir.filePath("missing"), "path not exist"}, {full, "Please select an empty folder"}};
    for (const auto &c : refused) {
        QVERIFY(QMetaObject::invokeMethod(manager, "setSavePath", Q_ARG(QString, c.path), Q_ARG(bool, true)));
        QTRY_COMPARE(status->property("text").toString(), c.text);
        QVERIFY(!start->isEnabled());
    }

    const QString target = m_dir.filePath("export");
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QMetaObject::invokeMethod(manager, "setSavePath", Q_ARG(QString, target), Q_ARG(bool, true)));
    QTRY_COMPARE(status->property("text").toString(), QString("Waiting for export"));
    QTRY_VERIFY(start->isEnabled());
    // The button as the dialog shows it while the run goes: read when the
    // status changes, after the dialog's own bindings saw the change.
    QList<bool> enabledWhileRunning;
    const QMetaObject::Connection noting = connect(manager, &HxDataIOManager::ioStatusChanged, this, [&] {
        if (manager->ioStatus() == HxDataIOManager::InTransmission)
            enabledWhileRunning << start->isEnabled();
    });
    click(start);
    click(start);
    QTRY_COMPARE_WITH_TIMEOUT(status->property("text").toString(), QString("Successful export"), 20000);
    disconnect(noting);
    QCOMPARE(enabledWhileRunning, QList<bool> {false});
    QVERIFY(QFileInfo(target + "/data.json").isFile());
}

// Lesson A was left at 95 s: the window starts it and jumps there about
// half a second after it opened.
void TestPlayerScene::videoWindowResumesAtTheStoredPosition()
{
    m_kernel->setPlayList({"a", "b"});
    QElapsedTimer opened;
    opened.start();
    m_kernel->callVideoPlayerWindow();
    QTRY_VERIFY(topWindow("playerWindow") && topWindow("playerWindow")->isVisible());
    QCOMPARE(topWindow("playerWindow")->title(), QString("Lesson A"));
    QObject *player = inPlayer("player");
    QVERIFY(player);
    QCOMPARE(player->property("source").toUrl(), QUrl::fromLocalFile(m_lessonA));
    // A loaded machine can take a while to open the file and seek.
    QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toDouble() >= 95.0, 15000);
    QVERIFY2(opened.elapsed() >= 450, qPrintable(QString::number(opened.elapsed())));
    QVERIFY(player->property("position").toDouble() < 100.0);
    QCOMPARE(player->property("status").toInt(), 2);
    QCOMPARE(takeSeeks(), QStringList {"95"});
}

// Released left of the bar: seek to 0; right of it: to the duration; the
// fill and the tip follow the clamped point.
void TestPlayerScene::seekBarReleaseSeeksClampedToTheBar()
{
    auto *bar = qobject_cast<QQuickItem *>(inPlayer("seekBar"));
    QObject *player = inPlayer("player");
    QVERIFY(bar && player);
    QTRY_COMPARE(player->property("duration").toDouble(), 120.0);
    QWindow *window = bar->window();
    const auto barPoint = [bar](qreal x) { return bar->mapToScene(QPointF(x, bar->height() / 2)).toPoint(); };
    const struct
    {
        qreal pressAt;
        qreal releaseAt;
        qreal fill;
        QString seek;
    } cases[] = {
        {bar->width() / 2, -40, 0, "0"},
        {bar->width() / 2, bar->width() / 4, bar->width() / 4, "30"},
        // Last: the decoder stops at the end.
        {bar->width() / 4, bar->width() + 40, bar->width(), "120"},
    };
    for (const auto &c : cases) {
        takeSeeks();
        QTest::mousePress(window, Qt::LeftButton, {}, barPoint(c.pressAt));
        QTest::mouseMove(window, barPoint(c.releaseAt));
        QTest::mouseRelease(window, Qt::LeftButton, {}, barPoint(c.releaseAt));
        QTRY_COMPARE(seeks(), QStringList {c.seek});
        QCOMPARE(qRound(bar->property("fill").toReal()), qRound(c.fill));
    }
}

// "1.50x" is speed 3, and the pill says so.
void TestPlayerScene::speedRowSetsTheSpeedAndThePill()
{
    auto *pill = qobject_cast<QQuickItem *>(inPlayer("speedPill"));
    QObject *player = inPlayer("player");
    QVERIFY(pill && player);
    QCOMPARE(pill->property("rateText").toString(), QString("1.0x"));
    click(pill);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = itemWithText(pill->window()->contentItem(), "1.50x")) && row->isVisible()
                && row->width() > 0);
    QTest::qWait(300);
    click(row);
    QTRY_COMPARE(player->property("speed").toInt(), 3);
    QCOMPARE(pill->property("rateText").toString(), QString("1.50x"));
}

// The list's second row plays lesson B from its start; the arrows follow
// the place in the list, and leaving A sends its record.
void TestPlayerScene::playListPanelSwitchesLessons()
{
    auto *previous = qobject_cast<QQuickItem *>(inPlayer("previousButton"));
    auto *next = qobject_cast<QQuickItem *>(inPlayer("nextButton"));
    auto *tab = qobject_cast<QQuickItem *>(inPlayer("playListTab"));
    auto *list = qobject_cast<QQuickItem *>(inPlayer("playListView"));
    QObject *player = inPlayer("player");
    QVERIFY(previous && next && tab && list && player);
    QVERIFY(!previous->isEnabled());
    QVERIFY(next->isEnabled());
    click(tab);
    QTRY_COMPARE(list->parentItem()->width(), 300.0);
    const auto records = [this] {
        int sent = 0;
        for (const HxTestHttpRequest &request : m_server.requests())
            sent += request.path.startsWith("/rec/") ? 1 : 0;
        return sent;
    };
    const int recordsBefore = records();
    QWindow *window = list->window();
    QTest::mouseClick(window, Qt::LeftButton, {}, list->mapToScene(QPointF(150, 60 + 30)).toPoint());
    QTRY_COMPARE(topWindow("playerWindow")->title(), QString("Lesson B"));
    QCOMPARE(player->property("source").toUrl(), QUrl::fromLocalFile(m_lessonB));
    QTRY_VERIFY(previous->isEnabled());
    QVERIFY(!next->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(records() > recordsBefore, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(player->property("status").toInt(), 2, 5000);
    QTest::qWait(1500);
    closePlayer();
}

// History lists what was played, with its place and time; a row plays
// its lesson; a lesson whose file has gone warns and leaves the list when
// the warning closes.
void TestPlayerScene::historyResumesAndDropsLessonsWhoseFileIsGone()
{
    showView(2);
    auto *list = qobject_cast<QQuickItem *>(inMain("historyList"));
    QVERIFY(list);
    QQuickItem *contentItem = list->property("contentItem").value<QQuickItem *>();
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = itemWithText(contentItem, "Lesson B")));
    // Lesson B was left a second or so in, just now.
    const QRegularExpression times(
        QStringLiteral("^00:00:0[1-3]/00:00:30    Study Time (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)$"));
    QString shown;
    for (QQuickItem *text : row->parentItem()->childItems()) {
        if (times.match(text->property("text").toString()).hasMatch())
            shown = times.match(text->property("text").toString()).captured(1);
    }
    QVERIFY(!shown.isEmpty());
    QVERIFY(std::abs(QDateTime::fromString(shown, "yyyy-MM-dd hh:mm:ss").secsTo(QDateTime::currentDateTime()))
            < 120);

    QTest::mouseClick(m_main, Qt::LeftButton, {}, row->mapToScene(QPointF(10, 10)).toPoint());
    QTRY_VERIFY(topWindow("playerWindow") && topWindow("playerWindow")->isVisible());
    QCOMPARE(m_kernel->playList(), QStringList {"b"});
    closePlayer();

    const int before = list->property("count").toInt();
    QVERIFY(QFile::remove(m_lessonB));
    QTRY_VERIFY((row = itemWithText(contentItem, "Lesson B")));
    QTest::mouseClick(m_main, Qt::LeftButton, {}, row->mapToScene(QPointF(10, 10)).toPoint());
    QQuickWindow *warning = nullptr;
    QTRY_VERIFY((warning = shownWarning("video file not exist, please redownload it")));
    QVERIFY(!topWindow("playerWindow"));
    warning->close();
    QTRY_COMPARE(list->property("count").toInt(), before - 1);
    QTRY_VERIFY(!itemWithText(contentItem, "Lesson B"));
    QCOMPARE(HxDBManager::instance()->getPlayItem({"b"}).value(0).toMap().value("postion").toInt(), 0);
}

// Next while A plays: C resumes where it was left, not at the 0 the player
// reports once it let A go. C then plays on to its end: it is stored as
// watched to its end (its whole length) and stays in the history; opened
// again it plays from its start.
void TestPlayerScene::lessonWatchedToItsEndStaysFinished()
{
    const QString file = m_dir.filePath("lesson c.mp4");
    HxTestMediaOptions options;
    options.videoSize = QSize(320, 180);
    options.frameRate = 10;
    options.seconds = 6;
    QString error;
    QVERIFY2(HxTestFfmpeg::makeMediaFile(file, options, &error), qPrintable(error));
    HxDBManager *store = HxDBManager::instance();
    store->insertDownload({{"lesson_id", "c"},
                           {"lesson_name", "Lesson C"},
                           {"save_path", file},
                           {"current_postion", 2},
                           {"totle_time", 6},
                           {"parent_id", "c_p_t"}});
    store->insertLesson({{"lesson_id", "c"}, {"lesson_type", "0"}, {"parent_id", "c_p_t"}, {"video_length", 6}});
    store->updatePlayPosition("a", 50, QDateTime::currentMSecsSinceEpoch());
    const auto stored = [store](const QString &id) {
        return store->getPlayItem({id}).value(0).toMap().value("postion").toInt();
    };

    takeSeeks();
    m_kernel->setPlayList({"a", "c"});
    m_kernel->callVideoPlayerWindow();
    QTRY_VERIFY(topWindow("playerWindow") && topWindow("playerWindow")->isVisible());
    QObject *player = inPlayer("player");
    auto *next = qobject_cast<QQuickItem *>(inPlayer("nextButton"));
    QVERIFY(player && next);
    QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toDouble() >= 50.0, 15000);
    QCOMPARE(player->property("status").toInt(), 2);
    takeSeeks();
    click(next);
    QTRY_COMPARE(topWindow("playerWindow")->title(), QString("Lesson C"));
    QVERIFY(stored("a") >= 50);
    QTRY_COMPARE_WITH_TIMEOUT(seeks(), QStringList {"2"}, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->property("status").toInt(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(player->property("status").toInt(), 0, 20000);
    closePlayer();
    QCOMPARE(stored("c"), 6);
    QStringList history;
    for (const QVariant &row : store->getHistoryList())
        history << row.toMap().value("lesson_id").toString();
    QVERIFY2(history.contains("c"), qPrintable(history.join(',')));

    takeSeeks();
    m_kernel->setPlayList({"c"});
    m_kernel->callVideoPlayerWindow();
    QTRY_VERIFY(topWindow("playerWindow") && topWindow("playerWindow")->isVisible());
    player = inPlayer("player");
    QTRY_COMPARE_WITH_TIMEOUT(seeks(), QStringList {"0"}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toDouble() >= 1.0, 10000);
    QVERIFY(player->property("position").toDouble() < 5.0);
    closePlayer();
    QVERIFY(stored("c") >= 1);
}

// A chapter of 1,000 lessons: the page says it is busy from the moment it
// asks, fills its list, and keeps only the rows in sight as items, at the
// top and at the end; its title closes and opens the 1,000 rows.
void TestPlayerScene::chapterOfAThousandLessonsShowsBusyThenRowsInSight()
{
    QJsonArray lessons;
    for (int i = 1; i <= 1000; ++i) {
        lessons << QJsonObject {{"lesson_id", QString("k%1").arg(i)}, {"lesson_name", QString("Row %1").arg(i)},
                                {"lesson_type", "0"},  {"course_type", "2"},
                                {"course_id", "big"}, {"parent_id", "big"},
                                {"cid", "30"},        {"sequence", i},
                                {"video_length", "60"}, {"url_download", "http://127.0.0.1:1/v"}};
    }
    m_server.addRoute("POST", "/api/newapi/lesson/mixedlesson",
                      reply(QJsonObject {{"lesson_list",
                                          QJsonArray {QJsonObject {{"course_id", "t-big"},
                                                                   {"catalog_name", "Big chapter"},
                                                                   {"list", lessons}}}}})
                          .withDelay(800));
    QQmlComponent component(m_engine);
    component.setData("import QtQuick 2.12\nimport QtQuick.Window 2.5\nimport \"qrc:/MainWindow/CoursesView\"\n"
                      "Window { width: 1280; height: 720; visible: true; color: \"#f5f5f5\"\n"
                      "  property alias page: page\n"
                      "  HxCatalogPage { id: page; anchors.fill: parent } }\n",
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    auto *quick = qobject_cast<QQuickWindow *>(window.get());
    QVERIFY(QTest::qWaitForWindowExposed(quick));
    QObject *page = window->property("page").value<QObject *>();
    auto *busy = qobject_cast<QQuickItem *>(findIn(quick, "lessonsBusy"));
    auto *list = qobject_cast<QQuickItem *>(findIn(quick, "lessonList"));
    QVERIFY(page && busy && list);
    QVERIFY(!busy->isVisible());
    page->setProperty("courseId", "big");
    QVERIFY(busy->isVisible());
    QVERIFY(busy->property("running").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 1001, 20000);
    QTRY_VERIFY(!busy->isVisible());
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const auto rowsShown = [content] {
        QStringList names;
        for (QQuickItem *row : content->childItems())
            collectNames(row, &names);
        return names;
    };
    QTRY_VERIFY(rowsShown().contains("Row 1"));
    QVERIFY2(content->childItems().size() < 60, qPrintable(QString::number(content->childItems().size())));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(rowsShown().contains("Row 1000"));
    QVERIFY(!rowsShown().contains("Row 1"));
    QVERIFY2(content->childItems().size() < 60, qPrintable(QString::number(content->childItems().size())));

    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = itemWithText(content, "Big chapter")));
    click(title);
    QTRY_COMPARE(list->property("count").toInt(), 1);
    click(title);
    QTRY_COMPARE(list->property("count").toInt(), 1001);
    QTRY_VERIFY(rowsShown().contains("Row 1"));
}

QTEST_MAIN(TestPlayerScene)
#include "tst_player_scene.moc"
