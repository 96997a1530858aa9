// The SDK's process-wide services: the ring, the info event queue, the log,
// the interrupt time-out and the small helpers.
#include "caudiohandle.h"
#include "cinterrupttimeout.h"
#include "cplayerbase.h"
#include "cpushsession.h"
#include "cringbuffer.h"
#include "cvideoeffectfilter.h"
#include "infocallback.h"
#include "mediasdk.h"
#include "sdkclock.h"
#include "sdklog.h"
#include "sdkutils.h"
#include "volumetable.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct RecordedEvent
{
    void *object;
    int objType;
    int infoType;
    int code;
    void *user;
};

// Collects delivered events; can hold the delivery thread inside the callback.
struct EventSink
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<RecordedEvent> events;
    bool holding = false;
    bool held = false;

    static EventSink *instance;

    static int callback(void *object, OBJ_TYPE_SDK objType, INFO_TYPE_SDK infoType, int code, void *user)
    {
        EventSink *sink = instance;
        std::unique_lock<std::mutex> guard(sink->lock);
        sink->events.push_back({object, objType, infoType, code, user});
        sink->held = sink->holding;
        sink->changed.notify_all();
        sink->changed.wait(guard, [sink] { return !sink->holding; });
        sink->held = false;
        return 0;
    }

    bool waitForCount(size_t count, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [&] { return events.size() >= count; });
    }
};
EventSink *EventSink::instance = nullptr;

struct LogLine
{
    int level;
    QByteArray text;
};
std::vector<LogLine> callbackLines;

int collectLog(void *object, LOGLEVEL level, char *text, void *)
{
    Q_ASSERT(!object);
    callbackLines.push_back({level, QByteArray(text)});
    return 0;
}

// How often this process's thread of that name (as the system keeps it: the
// first 15 characters) went to sleep and was woken; -1 when there is none.
qint64 threadSleeps(const QByteArray &name)
{
    const QByteArray shortName = name.left(15);
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != shortName)
            continue;
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return -1;
}

QString todaysLog(const QString &folder)
{
    return folder + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + ".log";
}

} // namespace

class TestMediaSdkInfra : public QObject
{
    Q_OBJECT

private slots:
    void ring_data();
    void ring();

    void eventsKeepTheNewestInOrder();
    void eventsArePaced();
    void eventsNeedACallbackFirst();
    void eventsAreDroppedByUnInit();
    void idleEventQueueSleeps();

    void logFile_data();
    void logFile();
    void logCallbackTakesEveryLevel();
    void logCutsLongLines();

    void interruptTimeout();
    void rgbToI420_data();
    void rgbToI420();
    void rgbToI420Refuses_data();
    void rgbToI420Refuses();
    void levelMeter_data();
    void levelMeter();
    void urlForLog_data();
    void urlForLog();
    void folders();
    void volumeTable();
    void handleNamesItsObject();

private:
    void cleanupSdk();
};

void TestMediaSdkInfra::cleanupSdk()
{
    HX_UnInitSDK();
    SetLogCallback(nullptr, nullptr);
}

void TestMediaSdkInfra::ring_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("pushes");
    QTest::addColumn<int>("pops");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("partly filled") << 4 << 3 << 0 << QList<int> {0, 1, 2};
    QTest::newRow("full") << 4 << 4 << 0 << QList<int> {0, 1, 2, 3};
    QTest::newRow("overwrites the oldest") << 4 << 6 << 0 << QList<int> {2, 3, 4, 5};
    QTest::newRow("wraps after pops") << 4 << 7 << 2 << QList<int> {5, 6};
    QTest::newRow("eleven into ten") << 10 << 11 << 0 << QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("pop past empty") << 3 << 2 << 5 << QList<int> {};
}

void TestMediaSdkInfra::ring()
{
    QFETCH(int, capacity);
    QFETCH(int, pushes);
    QFETCH(int, pops);
    QFETCH(QList<int>, expected);

    CRingBuffer<int> ring(capacity, "test");
    for (int i = 0; i < pushes; ++i)
        ring.push() = i;
    int popped = 0;
    for (int i = 0; i < pops; ++i)
        popped += ring.pop() ? 1 : 0;
    QCOMPARE(popped, qMin(pops, qMin(pushes, capacity)));

    QList<int> contents;
    for (int i = 0; i < ring.size(); ++i)
        contents << ring.at(i);
    QCOMPARE(contents, expected);
    QCOMPARE(ring.empty(), expected.isEmpty());
    if (!expected.isEmpty()) {
        QCOMPARE(ring.front(), expected.first());
        QCOMPARE(ring.back(), expected.last());
    }
}

void TestMediaSdkInfra::eventsKeepTheNewestInOrder()
{
    EventSink sink;
    EventSink::instance = &sink;
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);

    // The first event holds the delivery thread inside the callback while
    // 150 more are posted: the ring keeps the newest 100.
    sink.holding = true;
    int owner = 0;
    PostInfoEvent(&owner, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, -1, &sink);
    {
        std::unique_lock<std::mutex> guard(sink.lock);
        QVERIFY(sink.changed.wait_for(guard, std::chrono::seconds(5), [&] { return sink.held; }));
    }
    for (int code = 1; code <= 150; ++code)
        PostInfoEvent(&owner, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, code, &sink);
    {
        std::lock_guard<std::mutex> guard(sink.lock);
        sink.holding = false;
        sink.changed.notify_all();
    }
    QVERIFY(sink.waitForCount(101));
    // Nothing more arrives.
    QTest::qWait(3 * InfoCallBack::PassMs);
    cleanupSdk();

    QCOMPARE(sink.events.size(), size_t(101));
    QCOMPARE(sink.events[0].code, -1);
    for (int i = 1; i <= 100; ++i) {
        QCOMPARE(sink.events[i].code, 50 + i);
        QCOMPARE(sink.events[i].object, static_cast<void *>(&owner));
        QCOMPARE(sink.events[i].objType, int(OBJ_TYPE_PUSH));
        QCOMPARE(sink.events[i].infoType, int(INFO_TYPE_ERROR));
        QCOMPARE(sink.events[i].user, static_cast<void *>(&sink));
    }
}

void TestMediaSdkInfra::eventsArePaced()
{
    EventSink sink;
    EventSink::instance = &sink;
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int code = 1; code <= 20; ++code)
        PostInfoEvent(nullptr, OBJ_TYPE_PULLEX, INFO_TYPE_STATE, code, nullptr);
    QVERIFY(sink.waitForCount(20));
    // One event a pass, and a pass every 10 ms at the most.
    const qint64 took = elapsed.elapsed();
    cleanupSdk();
    QVERIFY2(took >= 19 * InfoCallBack::PassMs, qPrintable(QString::number(took)));
    for (int i = 0; i < 20; ++i)
        QCOMPARE(sink.events[i].code, i + 1);
}

void TestMediaSdkInfra::eventsNeedACallbackFirst()
{
    EventSink sink;
    EventSink::instance = &sink;

    // Before HX_InitSDK the callback cannot be stored.
    QCOMPARE(HX_SetCALLBACK_INFO(&EventSink::callback, nullptr), 0);
    HX_InitSDK();
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 1, nullptr);

    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 2, nullptr);
    QVERIFY(sink.waitForCount(1));
    QTest::qWait(3 * InfoCallBack::PassMs);

    // A second HX_InitSDK keeps the queue and its callback.
    HX_InitSDK();
    PostInfoEvent(nullptr, OBJ_TYPE_AUDIOFILE, INFO_TYPE_STATE, 3, nullptr);
    QVERIFY(sink.waitForCount(2));
    cleanupSdk();

    QCOMPARE(sink.events.size(), size_t(2));
    QCOMPARE(sink.events[0].code, 2);
    QCOMPARE(sink.events[1].code, 3);
    QCOMPARE(sink.events[1].objType, int(OBJ_TYPE_AUDIOFILE));
}

void TestMediaSdkInfra::eventsAreDroppedByUnInit()
{
    EventSink sink;
    EventSink::instance = &sink;
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);
    sink.holding = true;
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 1, nullptr);
    {
        std::unique_lock<std::mutex> guard(sink.lock);
        QVERIFY(sink.changed.wait_for(guard, std::chrono::seconds(5), [&] { return sink.held; }));
    }
    for (int code = 2; code <= 5; ++code)
        PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, code, nullptr);
    {
        std::lock_guard<std::mutex> guard(sink.lock);
        sink.holding = false;
        sink.changed.notify_all();
    }
    HX_UnInitSDK();
    const size_t delivered = sink.events.size();
    QVERIFY(delivered < 5);

    // A new queue starts empty and without a callback.
    HX_InitSDK();
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 6, nullptr);
    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 7, nullptr);
    QVERIFY(sink.waitForCount(delivered + 1));
    QTest::qWait(3 * InfoCallBack::PassMs);
    cleanupSdk();
    QCOMPARE(sink.events.size(), delivered + 1);
    QCOMPARE(sink.events.back().code, 7);
}

void TestMediaSdkInfra::idleEventQueueSleeps()
{
    EventSink sink;
    EventSink::instance = &sink;
    HX_InitSDK();
    HX_SetCALLBACK_INFO(&EventSink::callback, nullptr);
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 1, nullptr);
    QVERIFY(sink.waitForCount(1));
    QTest::qWait(3 * InfoCallBack::PassMs);

    // With nothing queued the thread waits for an event, not for a timer.
    const qint64 before = threadSleeps("InfoCallBack::GlobalEventThread");
    QVERIFY(before >= 0);
    QTest::qWait(50 * InfoCallBack::PassMs);
    const qint64 idleWakeups = threadSleeps("InfoCallBack::GlobalEventThread") - before;

    // And an event still comes through at once.
    QElapsedTimer elapsed;
    elapsed.start();
    PostInfoEvent(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 2, nullptr);
    QVERIFY(sink.waitForCount(2));
    const qint64 took = elapsed.elapsed();
    cleanupSdk();
    QVERIFY2(idleWakeups <= 2, qPrintable(QString::number(idleWakeups)));
    QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    QCOMPARE(sink.events[1].code, 2);
}

void TestMediaSdkInfra::logFile_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("inSubFolder");
    QTest::addColumn<QStringList>("expectedLines");

    const QStringList none;
    QTest::newRow("no log.conf: level 1 only") << QByteArray() << false << QStringList {"INF step"};
    QTest::newRow("NONE") << QByteArray("path=%1\nlevel=NONE\n") << true << none;
    QTest::newRow("ERRORR") << QByteArray("path=%1\nlevel=ERRORR\n") << true
                            << QStringList {"ERRORR failure"};
    QTest::newRow("DEBUGG") << QByteArray("path=%1\nlevel=DEBUGG\n") << true << QStringList {"DEBUGG detail"};
    QTest::newRow("ALL is every level") << QByteArray("path=%1\nlevel=ALL\n") << true
                                        << QStringList {"INF step", "DEBUGG detail", "ERRORR failure"};
    QTest::newRow("no level line") << QByteArray("path=%1\n") << true
                                   << QStringList {"INF step", "DEBUGG detail", "ERRORR failure"};
    QTest::newRow("no path line: working folder")
        << QByteArray("level=INF\n") << false << QStringList {"INF step"};
}

void TestMediaSdkInfra::logFile()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, inSubFolder);
    QFETCH(QStringList, expectedLines);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString logFolder = inSubFolder ? dir.filePath("logs") : dir.path();
    QDir().mkpath(logFolder);
    if (!config.isEmpty()) {
        QFile conf(dir.filePath("log.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QString::fromUtf8(config).arg(logFolder).toUtf8());
    }

    const int stepResult = WriteLog(LOGLEVEL_INF, "%s", "step");
    WriteLog(LOGLEVEL_DEBUGG, "detail");
    WriteLog(LOGLEVEL_ERRORR, "%s", "failure");
    CloseLogFile();
    QDir::setCurrent(previous);

    QCOMPARE(stepResult == 0, expectedLines.contains("INF step"));
    QFile log(todaysLog(logFolder));
    if (expectedLines.isEmpty()) {
        QVERIFY(!log.exists());
        return;
    }
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expectedLines.size());
    static const QRegularExpression format(QStringLiteral(
        "^\\[(INF|DEBUGG|ERRORR)\\] \\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\]:\\[(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = format.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        QCOMPARE(match.captured(1) + ' ' + match.captured(2), expectedLines[i]);
    }
}

void TestMediaSdkInfra::logCallbackTakesEveryLevel()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    callbackLines.clear();
    QCOMPARE(HX_SetCALLBACK_LOG(&collectLog, nullptr), 0);
    QCOMPARE(WriteLog(LOGLEVEL_INF, "one %d", 1), 0);
    QCOMPARE(WriteLog(LOGLEVEL_DEBUGG, "two"), 0);
    QCOMPARE(WriteLog(LOGLEVEL_ERRORR, "three"), 0);
    HX_SetCALLBACK_LOG(nullptr, nullptr);
    // Back to the file.
    WriteLog(LOGLEVEL_INF, "four");
    CloseLogFile();
    QDir::setCurrent(previous);

    QCOMPARE(callbackLines.size(), size_t(3));
    QCOMPARE(callbackLines[0].text, QByteArray("one 1\n"));
    QCOMPARE(callbackLines[1].level, int(LOGLEVEL_DEBUGG));
    QCOMPARE(callbackLines[2].text, QByteArray("three\n"));
    QCOMPARE(callbackLines[2].level, int(LOGLEVEL_ERRORR));
    QFile log(todaysLog(dir.path()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray contents = log.readAll();
    QVERIFY(contents.endsWith(":[four\n"));
    QCOMPARE(contents.count('\n'), 1);
}

void TestMediaSdkInfra::logCutsLongLines()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QByteArray longText(3000, 'x');
    WriteLog(LOGLEVEL_INF, "%s", longText.constData());
    CloseLogFile();
    callbackLines.clear();
    HX_SetCALLBACK_LOG(&collectLog, nullptr);
    WriteLog(LOGLEVEL_INF, "%s", longText.constData());
    HX_SetCALLBACK_LOG(nullptr, nullptr);
    QDir::setCurrent(previous);

    QCOMPARE(callbackLines.size(), size_t(1));
    QCOMPARE(callbackLines[0].text, QByteArray(1013, 'x') + '\n');
    QFile log(todaysLog(dir.path()));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray line = log.readAll();
    QVERIFY(line.endsWith(":[" + QByteArray(1020, 'x') + '\n'));
}

void TestMediaSdkInfra::interruptTimeout()
{
    CInterruptTimeout record;
    const int64_t now = static_cast<int64_t>(GetCurrentTimeMs());
    record.timeoutMs = 0;
    record.startTime = now - 1000000;
    QCOMPARE(InterruptCallback(&record), 0);

    record.timeoutMs = 5000;
    record.startTime = now - 4000;
    QCOMPARE(InterruptCallback(&record), 0);
    record.startTime = now - 5001;
    QCOMPARE(InterruptCallback(&record), 1);
    record.start();
    QCOMPARE(InterruptCallback(&record), 0);
}

void TestMediaSdkInfra::rgbToI420_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QSize>("destination");
    QTest::addColumn<QByteArray>("pixel");

    // Pure red: B,G,R,A bytes for order 0, R,G,B,A for order 1.
    const QByteArray bgra("\x00\x00\xff\xff", 4);
    const QByteArray rgba("\xff\x00\x00\xff", 4);
    QTest::newRow("BGRA same size") << 0 << QSize(64, 48) << bgra;
    QTest::newRow("RGBA same size") << 1 << QSize(64, 48) << rgba;
    QTest::newRow("BGRA 1280x720 to 640x360") << 0 << QSize(640, 360) << bgra;
    QTest::newRow("RGBA 1280x720 to 640x360") << 1 << QSize(640, 360) << rgba;
}

void TestMediaSdkInfra::rgbToI420()
{
    QFETCH(int, order);
    QFETCH(QSize, destination);
    QFETCH(QByteArray, pixel);

    const QSize source = destination == QSize(64, 48) ? destination : QSize(1280, 720);
    QByteArray rgb;
    for (int i = 0; i < source.width() * source.height(); ++i)
        rgb += pixel;
    const int w = destination.width(), h = destination.height();
    std::vector<unsigned char> i420(size_t(w) * h * 3 / 2, 0);
    int outSize = -1;
    QCOMPARE(HX_Rgb2Yuv420(reinterpret_cast<const unsigned char *>(rgb.constData()), source.width(),
                           source.height(), order, i420.data(), w, h, outSize),
             0);
    QCOMPARE(outSize, w * h * 3 / 2);
    // BT.601 studio range red: Y 82, U 90, V 240.
    auto near = [](int value, int expected) { return qAbs(value - expected) <= 2; };
    QVERIFY2(near(i420[0], 82) && near(i420[w * h - 1], 82), qPrintable(QString::number(i420[0])));
    QVERIFY2(near(i420[w * h], 90) && near(i420[w * h * 5 / 4 - 1], 90),
             qPrintable(QString::number(i420[w * h])));
    QVERIFY2(near(i420[w * h * 5 / 4], 240) && near(i420.back(), 240),
             qPrintable(QString::number(i420[w * h * 5 / 4])));
}

void TestMediaSdkInfra::rgbToI420Refuses_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("destination");

    QTest::newRow("unknown order") << 2 << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("odd source") << 0 << QSize(15, 16) << QSize(16, 16);
    QTest::newRow("odd destination") << 0 << QSize(16, 16) << QSize(16, 15);
    QTest::newRow("empty") << 0 << QSize(0, 16) << QSize(16, 16);
}

void TestMediaSdkInfra::rgbToI420Refuses()
{
    QFETCH(int, order);
    QFETCH(QSize, source);
    QFETCH(QSize, destination);

    const std::vector<unsigned char> rgb(16 * 16 * 4, 0x80);
    std::vector<unsigned char> i420(16 * 16 * 3 / 2 + 64, 0x11);
    int outSize = -1;
    QCOMPARE(HX_Rgb2Yuv420(rgb.data(), source.width(), source.height(), order, i420.data(),
                           destination.width(), destination.height(), outSize),
             -1);
    QCOMPARE(outSize, destination.width() * destination.height() * 3 / 2);
    for (unsigned char byte : i420)
        QCOMPARE(byte, static_cast<unsigned char>(0x11));
    QCOMPARE(HX_Rgb2Yuv420(nullptr, 16, 16, 0, i420.data(), 16, 16, outSize), -1);
    QCOMPARE(HX_Rgb2Yuv420(rgb.data(), 16, 16, 0, nullptr, 16, 16, outSize), -1);
}

void TestMediaSdkInfra::levelMeter_data()
{
    QTest::addColumn<QList<int>>("samples");
    QTest::addColumn<int>("level");

    QTest::newRow("no samples") << QList<int> {} << 0;
    QTest::newRow("silence") << QList<int> {0, 0, 0, 0} << 0;
    QTest::newRow("full scale") << QList<int> {32767, 32767} << 100;
    QTest::newRow("negative full scale") << QList<int> {-32768, -32768} << 100;
    QTest::newRow("one fifth") << QList<int> {6554, -6554} << 100;
    QTest::newRow("one tenth") << QList<int> {3277, 3277, -3277} << 50;
    QTest::newRow("small") << QList<int> {100, -100} << 1;
}

void TestMediaSdkInfra::levelMeter()
{
    QFETCH(QList<int>, samples);
    QFETCH(int, level);
    std::vector<short> block(samples.begin(), samples.end());
    QCOMPARE(HX_SimpleCalculate_DB(block.data(), int(block.size())), level);
}

void TestMediaSdkInfra::urlForLog_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("logged");

    QTest::newRow("plain") << "rtmp://127.0.0.1:1935/live/room"
                           << "rtmp://127.0.0.1:1935/live/room";
    QTest::newRow("key in the query") << "rtmp://host/live/room?key=SECRET&t=1"
                                      << "rtmp://host/live/room";
    QTest::newRow("user information") << "rtmp://user:SECRET@host/live/room"
                                      << "rtmp://host/live/room";
    QTest::newRow("both") << "rtmp://u:SECRET@host:1935/live?auth=SECRET"
                          << "rtmp://host:1935/live";
    QTest::newRow("at sign in the path stays") << "rtmp://host/live/a@b"
                                               << "rtmp://host/live/a@b";
}

void TestMediaSdkInfra::urlForLog()
{
    QFETCH(QString, url);
    QFETCH(QString, logged);
    QCOMPARE(QString::fromStdString(UrlForLog(url.toUtf8().constData())), logged);
}

void TestMediaSdkInfra::folders()
{
    QTemporaryDir dir;
    const QByteArray base = dir.path().toUtf8();
    QVERIFY(FileExists(base.constData()));
    QVERIFY(!FileExists((base + "/missing").constData()));
    QVERIFY(MakeDirectory(base.constData(), "room"));
    QVERIFY(QFileInfo(dir.filePath("room")).isDir());
    QVERIFY(MakeDirectory((base + "/").constData(), "room"));
    QVERIFY(!MakeDirectory((base + "/missing").constData(), "room"));
    QVERIFY(!MakeDirectory(base.constData(), "a/b"));

    static const QRegularExpression format(QStringLiteral("^\\d{4}(-\\d\\d){5}-\\d{3}$"));
    const QString now = QString::fromStdString(GetLocalTimeString());
    QVERIFY2(format.match(now).hasMatch(), qPrintable(now));
}

void TestMediaSdkInfra::volumeTable()
{
    QCOMPARE(VolumeGain(100), 1.0);
    QCOMPARE(VolumeGain(0), 0.0);
    QVERIFY(qAbs(20 * std::log10(VolumeGain(1)) + 99 * 70.0 / 101.0) < 1e-9);
    QVERIFY(qAbs(20 * std::log10(VolumeGain(50) / VolumeGain(51)) + 70.0 / 101.0) < 1e-9);
    QCOMPARE(VolumeGain(150), 1.0);
    QCOMPARE(VolumeGain(-3), 0.0);
}

// The objects pass their own `this` to the callbacks and events as their
// handle: the family base must sit at the object's own address, also in
// the players that have a second polymorphic base.
// The handle is a number of the object's own, which its callbacks and
// events pass back; the object is found by it for its own family only.
void TestMediaSdkInfra::handleNamesItsObject()
{
    HX_HANDLE live = HX_CreatePullEx();
    HX_HANDLE file = HX_CreateLocalPlayer();
    HX_HANDLE push = HX_CreatePush();
    HX_HANDLE audio = HX_CreateAudioCapture();
    HX_HANDLE effect = HX_CreateVideoEffectFilter();
    QVERIFY(HandleObject<CPlayerBase>(live));
    QCOMPARE(HandleObject<CPlayerBase>(live)->handle(), live);
    QVERIFY(HandleObject<CPlayerBase>(file));
    QCOMPARE(HandleObject<CPlayerBase>(file)->handle(), file);
    QVERIFY(HandleObject<CPushSession>(push));
    QCOMPARE(HandleObject<CPushSession>(push)->handle(), push);
    QVERIFY(HandleObject<CAudioHandle>(audio));
    QCOMPARE(HandleObject<CAudioHandle>(audio)->handle(), audio);
    QVERIFY(HandleObject<CVideoEffectFilter>(effect));
    QCOMPARE(HandleObject<CVideoEffectFilter>(effect)->handle(), effect);
    QVERIFY(!HandleObject<CPushSession>(live));
    HX_ReleasePullEx(live);
    HX_ReleaseLocalPlayer(file);
    HX_ReleasePush(push);
    HX_ReleaseAudioCapture(audio);
    HX_ReleaseVideoEffectFilter(effect);
}

QTEST_GUILESS_MAIN(TestMediaSdkInfra)
#include "tst_mediasdk_infra.moc"
