// The media framework: SDK lifetime, info and log callbacks, sources and
// sinks, players' properties and the custom events.
#include <hxtestlogcapture.h>

#include <hxaudioframeevent.h>
#include <hxaudiosink.h>
#include <hxframeevent.h>
#include <hxmediaevent.h>
#include <hxmediaplayer.h>
#include <hxmediasource.h>
#include <hxvideoframeevent.h>
#include <hxvideosink.h>

#include "hxmediaobject_p.h"
#include "hxmediaplayer_p.h"
#include "hxmediasource_p.h"

#include <QAtomicInt>
#include <QDataStream>
#include <QPointer>
#include <QRunnable>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// One call to either mediaEvent overload. Both kinds go into the same list, so their order is kept
// and a test can tell which overload was chosen by looking at kind.
struct MediaEventCall
{
    int kind; // -1 for mediaEvent(code)
    int value;
    // Compared with the receiving object's thread, which shows whether a call made on a foreign
    // thread was moved to the right one.
    QThread *thread;
};

// A source whose start can be made to fail, that records its SDK events and
// lets the test produce frames.
class TestSource : public HxMediaSource
{
    Q_OBJECT

public:
    // The private object created here is a plain HxMediaSourcePrivate, which is what makes the
    // static_cast in sourcePrivate() valid. A different private class here would need a matching
    // cast there.
    explicit TestSource(QObject *parent = nullptr)
        : HxMediaSource(*new HxMediaSourcePrivate, parent)
    {
    }

    // The token that an SDK handle would carry as its user pointer. Tests pass it to the static
    // info() callback and may keep it after the object is deleted, so it must be treated as opaque
    // and not be dereferenced.
    void *user() const { return d_ptr->user(); }
    const HxMediaSourcePrivate *sourcePrivate() const
    {
        return static_cast<const HxMediaSourcePrivate *>(d_ptr.data());
    }

    // Opens the protected producer call to the tests, which may make it on any thread. The calling
    // thread decides whether sinks are served directly or later from a copy.
    void audio(qint64 pts, const char *data, int size) { presentAudioFrame(pts, data, size); }
    void video(qint64 pts, const char *data, int size) { presentVideoFrame(pts, data, size); }

    // Returned by _q_start(). Setting it to false before setActive(true) simulates a device that
    // refuses to start.
    bool startResult = true;
    int starts = 0;
    int stops = 0;
    QList<MediaEventCall> events;

protected:
    bool _q_start() override
    {
        // Counted before the result is known, so refused starts are included: one refused and one
        // successful activation leave 2 here.
        ++starts;
        return startResult;
    }
    void _q_stop() override { ++stops; }
    void mediaEvent(int kind, int value) override { events.append({kind, value, QThread::currentThread()}); }
    // Stores -1 in place of a kind, since this overload has none.
    void mediaEvent(int code) override { events.append({-1, code, QThread::currentThread()}); }
};

// What a sink saw in one delivery. It holds both the address and a copy of the contents, so a test
// can check separately whether memory was shared and whether the bytes were right.
struct Delivery
{
    HxMediaSource *source;
    qint64 pts;
    // Where the bytes were during the call: compared as an address (the
    // buffer may be gone by then), never read again.
    const void *data;
    // A deep copy made during the call. Later changes to the producer's buffer do not show up
    // here.
    QByteArray bytes;
    QThread *thread;
};

// A sink with just the audio interface. Q_INTERFACES is what lets qobject_cast find HxAudioSink
// from a QObject pointer, and moc requires QObject to be the first base. Without the macro the
// object would look like a plain QObject.
class AudioOnlySink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override
    {
        audio.append({source, pts, data, QByteArray(data, size), QThread::currentThread()});
    }
    QList<Delivery> audio;
};

// Implements both interfaces in one object, so that a single addSink() has to enter it in the
// audio and the video list. This is the case where a source could easily connect to the same
// object twice.
class BothSink : public QObject, public HxAudioSink, public HxVideoSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink HxVideoSink)

public:
    void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override
    {
        audio.append({source, pts, data, QByteArray(data, size), QThread::currentThread()});
    }
    void presentVideoEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override
    {
        video.append({source, pts, data, QByteArray(data, size), QThread::currentThread()});
    }
    // QObject::receivers() is protected, so it has to be called from inside the class. The count
    // shows whether a source that uses this sink for two kinds still made a single connection to
    // destroyed().
    int destroyedConnections() const { return receivers(SIGNAL(destroyed(QObject *))); }

    QList<Delivery> audio;
    QList<Delivery> video;
};

// A player whose start always succeeds and whose hooks record their arguments. Comparing the lists
// checks two things at once: how often a hook ran and with what value.
class TestPlayer : public HxMediaPlayer
{
    Q_OBJECT

public:
    explicit TestPlayer(QObject *parent = nullptr)
        : HxMediaPlayer(*new HxMediaPlayerPrivate, parent)
    {
    }

    int starts = 0;
    int stops = 0;
    QList<double> volumes;
    QList<int> speeds;
    QList<QUrl> urls;

protected:
    bool _q_start() override
    {
        ++starts;
        return true;
    }
    void _q_stop() override { ++stops; }
    void onVolumeChanged(double volume) override { volumes.append(volume); }
    void onSpeedChanged(int speed) override { speeds.append(speed); }
    void onUrlChanged(const QUrl &url) override { urls.append(url); }
};

class FrameReceiver : public QObject
{
    Q_OBJECT

public:
    QList<HxFrameRecord> records;

protected:
    bool event(QEvent *event) override
    {
        // The event type is handed out at run time, so it is compared here and not used as a case
        // label. The cast below is valid just because this test has passed.
        if (event->type() == HxFrameEvent::registeredType()) {
            // Copies the record, because Qt deletes a posted event once it has been delivered.
            records.append(*static_cast<HxFrameEvent *>(event)->record());
            return true;
        }
        return QObject::event(event);
    }
};

// Runs `body` on a thread of its own and waits for it.
void onOtherThread(const std::function<void()> &body)
{
    // Joining before the return has two effects. The body may capture the caller's locals by
    // reference, and the calling thread runs no event loop meanwhile, so whatever the body queued
    // for it is still pending when this function returns.
    std::thread worker(body);
    worker.join();
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and a _data slot feeds the test of the
// same name. Media objects are local to each test, so the SDK's reference count is back at 0
// between tests. The first test and the thread pool test depend on that.
class tst_LiveFramework : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sdkIsInitialisedByTheFirstObjectOnly();
    void lastObjectWaitsForThePool();
    void infoEvents_data();
    void infoEvents();
    void infoEventWithoutUserIsDropped_data();
    void infoEventWithoutUserIsDropped();
    void destroyedObjectIsNeverReached();
    void destroyedWhileCallbacksRun();
    void logLines_data();
    void logLines();
    void sinksOfBothKinds();
    void plainObjectIsNoSink();
    void framesOnTheSourceThreadAreNotCopied();
    void framesFromAnotherThreadAreCopiedOnce();
    void sinkRemovedDuringDeliveryIsSkipped();
    void activation();
    void playerVolumeAndSpeed_data();
    void playerVolumeAndSpeed();
    void playerSourceAndSpeaker();
    void playerPositionAndFreeze();
    void statusMetaType();
    void frameEvents();

private:
    // Installed after Qt Test's own message handler, which it feeds.
    std::unique_ptr<HxTestLogCapture> m_log;
};

void tst_LiveFramework::initTestCase()
{
    // Created here and not in the constructor, since the test object is constructed before Qt Test
    // installs its handler.
    m_log = std::make_unique<HxTestLogCapture>();
}

void tst_LiveFramework::sdkIsInitialisedByTheFirstObjectOnly()
{
    // Holds only while no media object is alive, so an object kept in a member or a static would
    // break this test.
    QCOMPARE(HxMediaObjectPrivate::mediasdkRef.loadRelaxed(), 0);
    m_log->clear();
    auto first = std::make_unique<TestSource>();
    auto second = std::make_unique<TestSource>();
    // Both objects are counted, yet each initialisation line appears once: just the step from 0 to
    // 1 starts the SDK.
    QCOMPARE(HxMediaObjectPrivate::mediasdkRef.loadRelaxed(), 2);
    QCOMPARE(m_log->count(QStringLiteral("InitializeSDK. Step 1")), 1);
    QCOMPARE(m_log->count(QStringLiteral("I Hx.MediaObject InitializeSDK. Step 2")), 1);

    // Takes the count from 2 to 1, which must not shut anything down. The next reset takes it to 0
    // and does.
    first.reset();
    QCOMPARE(m_log->count(QStringLiteral("UnInitializeSDK")), 0);
    second.reset();
    QCOMPARE(m_log->count(QStringLiteral("I Hx.MediaObject UnInitializeSDK. Step 1")), 1);
    QCOMPARE(m_log->count(QStringLiteral("UnInitializeSDK. Step 2")), 1);
    QCOMPARE(HxMediaObjectPrivate::mediasdkRef.loadRelaxed(), 0);

    // Drops the lines of the first round, which would otherwise be counted again below.
    m_log->clear();
    // The count goes from 0 to 1 a second time, so the SDK has to be initialised anew after a
    // complete shutdown.
    TestSource third;
    QCOMPARE(m_log->count(QStringLiteral("InitializeSDK. Step 1")), 1);
}

void tst_LiveFramework::lastObjectWaitsForThePool()
{
    std::atomic<bool> finished {false};
    // Has to be the sole media object alive, because the wait under test belongs to the release of
    // the last one.
    auto object = std::make_unique<TestSource>();
    QThreadPool::globalInstance()->start([&finished] {
        // Long enough that a destructor which did not wait would return well before the flag is
        // set.
        QThread::msleep(300);
        finished = true;
    });
    // Returns after the pool task has ended. The task writes to a local of this function, so the
    // wait also keeps that reference valid.
    object.reset();
    QVERIFY(finished);
}

// The type of the SDK handle decides the route. A live player's event arrives through the overload
// with a kind and without a warning, while the other two types arrive as a bare code, marked -1,
// and are logged as warnings.
void tst_LiveFramework::infoEvents_data()
{
    QTest::addColumn<int>("objType");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expectedKind");
    QTest::addColumn<bool>("warned");

    QTest::newRow("live player measurement") << int(OBJ_TYPE_PULLEX) << 123456 << 7 << false;
    QTest::newRow("push error") << int(OBJ_TYPE_PUSH) << 4 << -1 << true;
    QTest::newRow("file player end") << int(OBJ_TYPE_PLAYER) << 12 << -1 << true;
}

// Makes the same callback twice, first from a foreign thread and then from the object's own. The
// first must be queued and the second must be direct, with the same routing for both as far as the
// row's type goes.
void tst_LiveFramework::infoEvents()
{
    QFETCH(int, objType);
    QFETCH(int, value);
    QFETCH(int, expectedKind);
    QFETCH(bool, warned);

    TestSource source;
    m_log->clear();
    void *user = source.user();
    QVERIFY(user);
    // The token must not be the object's address, since a later object could be given the same
    // address and would then receive events meant for the old one.
    QVERIFY(user != static_cast<void *>(&source));
    onOtherThread(
        [&] { HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_SDK(objType), INFO_TYPE_STATE, value, user); });
    // Not called on the SDK's thread: it waits for the object's event loop.
    QVERIFY(source.events.isEmpty());
    // Runs the event loop until the queued call has been delivered, or fails after the timeout.
    QTRY_COMPARE(source.events.size(), 1);
    QCOMPARE(source.events.at(0).kind, expectedKind);
    QCOMPARE(source.events.at(0).value, value);
    QCOMPARE(source.events.at(0).thread, source.thread());

    // The space after the number ends it, so that a search for 12 cannot match a line that reports
    // 123456.
    const QString warning = QStringLiteral("W Hx.MediaObject info: %1 ").arg(value);
    // Checked before the second callback below, which goes through the same logging and could add
    // to the count.
    QCOMPARE(m_log->count(warning), warned ? 1 : 0);

    // On the object's own thread the call is made at once.
    HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_SDK(objType), INFO_TYPE_STATE, value, user);
    // No event loop has run since the call, so a second entry proves that the delivery was
    // synchronous. The check after processEvents() then proves that the call was not queued as
    // well.
    QCOMPARE(source.events.size(), 2);
    QCoreApplication::processEvents();
    QCOMPARE(source.events.size(), 2);
}

void tst_LiveFramework::infoEventWithoutUserIsDropped_data()
{
    QTest::addColumn<int>("objType");
    QTest::addColumn<bool>("warned");
    QTest::newRow("live player") << int(OBJ_TYPE_PULLEX) << false;
    QTest::newRow("push") << int(OBJ_TYPE_PUSH) << true;
}

// A callback without a user pointer has no receiver, even though a source is alive. The warning is
// still expected for the push type, so logging must not depend on finding the object.
void tst_LiveFramework::infoEventWithoutUserIsDropped()
{
    QFETCH(int, objType);
    QFETCH(bool, warned);
    TestSource source;
    m_log->clear();
    onOtherThread(
        [&] { HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_SDK(objType), INFO_TYPE_ERROR, 99, nullptr); });
    QCoreApplication::processEvents();
    QVERIFY(source.events.isEmpty());
    QCOMPARE(m_log->count(QStringLiteral("info: 99")), warned ? 1 : 0);
}

// The SDK keeps a handle's user pointer in its event queue for up to a second
// after the object is gone; a new object may meanwhile live at the old address.
void tst_LiveFramework::destroyedObjectIsNeverReached()
{
    TestSource keeper; // keeps the SDK initialised
    auto *gone = new TestSource;
    void *staleUser = gone->user();
    // Kept as an integer, because the pointer itself must not be used once the object has been
    // deleted.
    const quintptr oldAddress = reinterpret_cast<quintptr>(gone);
    // Queues an event while the object still exists. The deletion that follows must discard it.
    onOtherThread([&] { HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 1, staleUser); });
    delete gone; // with an event still queued for it

    // Objects of the same size tend to take the freed address.
    std::vector<std::unique_ptr<TestSource>> successors;
    // The successors are alive together, so each has a different address, which raises the chance
    // that one of them gets the freed one.
    for (int i = 0; i < 8; ++i)
        successors.push_back(std::make_unique<TestSource>());
    onOtherThread([&] {
        // Tries the stale token on both routes, as a bare code and as a live player event.
        HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_PUSH, INFO_TYPE_ERROR, 2, staleUser);
        HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_PULLEX, INFO_TYPE_STATE, 3, staleUser);
    });
    // Gives any event that was wrongly queued the chance to arrive, so that the empty lists below
    // mean something.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    bool reused = false;
    for (const auto &successor : successors) {
        reused = reused || reinterpret_cast<quintptr>(successor.get()) == oldAddress;
        QVERIFY(successor->events.isEmpty());
        // Holds whether or not the address was reused: a token is not given out again while
        // callbacks may still carry it.
        QVERIFY(successor->user() != staleUser);
    }
    // Where a new object lands is up to the allocator, so a run without reuse is reported and not
    // failed.
    if (!reused)
        qInfo("no successor took the old address; the check is on the tokens alone");
}

// An SDK thread calling back while the object is destroyed on its own thread.
void tst_LiveFramework::destroyedWhileCallbacksRun()
{
    // Keeps the reference count above 0, so that deleting the source in each round does not also
    // shut the SDK down.
    TestSource keeper;
    for (int round = 0; round < 20; ++round) {
        auto *source = new TestSource;
        void *user = source->user();
        std::atomic<bool> stop {false};
        std::atomic<int> calls {0};
        std::thread sdkThread([&] {
            while (!stop) {
                HxMediaObjectPrivate::info(nullptr, OBJ_TYPE_PULLEX, INFO_TYPE_STATE, 1, user);
                ++calls;
            }
        });
        // After 50 calls the thread is certainly in its loop, so the deletion below happens while
        // callbacks are running and not before the first one.
        while (calls < 50)
            QThread::yieldCurrentThread();
        delete source;
        const int afterDelete = calls;
        // Waits for 50 further calls, so that the stale token is also used after the destructor
        // has returned.
        while (calls < afterDelete + 50)
            QThread::yieldCurrentThread();
        stop = true;
        // The thread uses stop, calls and user by reference, so it must have ended before they go
        // out of scope at the end of the round.
        sdkThread.join();
        // Delivers what the round has left in the queue. An event for the deleted source would be
        // reached here.
        QCoreApplication::sendPostedEvents();
    }
    QVERIFY(keeper.events.isEmpty());
}

// An empty expected text means that no line may be logged, as for levels 3 and 8. In the other
// rows the letter in front shows the Qt message type that the SDK level is turned into.
void tst_LiveFramework::logLines_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("info") << int(LOGLEVEL_INF) << QStringLiteral("CStreamPusher::Open\n")
                          << QStringLiteral("I Hx.MediaObject MEDIASDK: CStreamPusher::Open");
    QTest::newRow("debug") << int(LOGLEVEL_DEBUGG) << QStringLiteral("abc\n")
                           << QStringLiteral("D Hx.MediaObject MEDIASDK: abc");
    QTest::newRow("error") << int(LOGLEVEL_ERRORR) << QStringLiteral("bad thing\n")
                           << QStringLiteral("C Hx.MediaObject MEDIASDK: bad thing");
    QTest::newRow("no line feed") << int(LOGLEVEL_INF) << QStringLiteral("plain")
                                  << QStringLiteral("I Hx.MediaObject MEDIASDK: plain");
    // Exactly one line feed is taken off the end: "two" with two of them keeps one, and the row
    // above shows that a text without any stays whole.
    QTest::newRow("two line feeds") << int(LOGLEVEL_INF) << QStringLiteral("two\n\n")
                                    << QStringLiteral("I Hx.MediaObject MEDIASDK: two\n");
    QTest::newRow("level 3") << 3 << QStringLiteral("abc\n") << QString();
    QTest::newRow("level 8") << 8 << QStringLiteral("abc\n") << QString();
}

void tst_LiveFramework::logLines()
{
    QFETCH(int, level);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QByteArray buffer = text.toUtf8();
    m_log->clear();
    onOtherThread([&] { HxMediaObjectPrivate::log(nullptr, LOGLEVEL(level), buffer.data(), nullptr); });
    // Read without running the event loop, so the line has to be written inside the callback, on
    // the thread that made it.
    const QStringList lines = m_log->matching(QStringLiteral("MEDIASDK"));
    if (expected.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
    } else {
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0), expected);
    }
    // A null text is ignored.
    QCOMPARE(HxMediaObjectPrivate::log(nullptr, LOGLEVEL_INF, nullptr, nullptr), 0);
}

void tst_LiveFramework::sinksOfBothKinds()
{
    TestSource source;
    // Allocated on the heap so that it can be deleted further down while the source is still
    // alive.
    auto *sink = new BothSink;
    m_log->clear();
    source.addSink(sink);
    QCOMPARE(source.sourcePrivate()->audioSinks.size(), 1);
    QCOMPARE(source.sourcePrivate()->videoSinks.size(), 1);
    // One connection serves both lists, so the handler for destroyed() has to clear the sink from
    // each of them.
    QCOMPARE(sink->destroyedConnections(), 1);
    // One line for each kind of sink, two in total, although addSink() was called once.
    QCOMPARE(m_log->count(QStringLiteral("D Hx.MediaSource [Source] TestSource")), 2);
    QCOMPARE(m_log->count(QStringLiteral("-> [Audio Sink] BothSink")), 1);
    QCOMPARE(m_log->count(QStringLiteral("-> [Video Sink] BothSink")), 1);

    // Adding a sink again changes nothing: the lists keep their sizes, no second connection is
    // made and nothing more is logged.
    source.addSink(sink);
    QCOMPARE(source.sourcePrivate()->audioSinks.size(), 1);
    QCOMPARE(source.sourcePrivate()->videoSinks.size(), 1);
    QCOMPARE(sink->destroyedConnections(), 1);
    QCOMPARE(m_log->count(QStringLiteral("[Source] TestSource")), 2);

    auto *audioOnly = new AudioOnlySink;
    source.addSink(audioOnly);
    QCOMPARE(source.sourcePrivate()->audioSinks.size(), 2);
    QCOMPARE(source.sourcePrivate()->videoSinks.size(), 1);

    // Removes a sink that is still alive. It leaves the audio list, which goes from 2 back to 1,
    // and BothSink stays.
    source.removeSink(audioOnly);
    QCOMPARE(source.sourcePrivate()->audioSinks.size(), 1);
    QCOMPARE(m_log->count(QStringLiteral("<- [Audio Sink] AudioOnlySink")), 1);
    delete audioOnly;

    // Deleted without removeSink(), so the source has to notice by itself. The index containers
    // are checked too, as a leftover entry there would outlive the sink.
    delete sink;
    QVERIFY(source.sourcePrivate()->audioSinks.isEmpty());
    QVERIFY(source.sourcePrivate()->videoSinks.isEmpty());
    QVERIFY(source.sourcePrivate()->audioSinkIndex.isEmpty());
    QVERIFY(source.sourcePrivate()->videoSinkIndex.isEmpty());
    const char frame[16] = {};
    source.audio(1, frame, sizeof frame); // reaches nobody, and nothing dangling
    source.video(1, frame, sizeof frame);
}

void tst_LiveFramework::plainObjectIsNoSink()
{
    TestSource source;
    QObject plain;
    m_log->clear();
    // Neither an object without a sink interface nor a null pointer is entered or logged, so
    // callers may pass any QObject.
    source.addSink(&plain);
    source.addSink(nullptr);
    QVERIFY(source.sourcePrivate()->audioSinks.isEmpty());
    QVERIFY(source.sourcePrivate()->videoSinks.isEmpty());
    QCOMPARE(m_log->count(QStringLiteral("Hx.MediaSource")), 0);
}

void tst_LiveFramework::framesOnTheSourceThreadAreNotCopied()
{
    TestSource source;
    BothSink first;
    BothSink second;
    source.addSink(&first);
    source.addSink(&second);

    const QByteArray frame(4096, 'a');
    // Delivered inside the call, as the sizes are checked below without running the event loop.
    source.audio(42, frame.constData(), frame.size());
    source.video(43, frame.constData(), frame.size());
    QCOMPARE(first.audio.size(), 1);
    QCOMPARE(second.audio.size(), 1);
    const void *producerData = frame.constData();
    // The sinks see the producer's own memory. That is why a sink on this path must copy what it
    // wants to keep beyond the call.
    QCOMPARE(first.audio.at(0).data, producerData);
    QCOMPARE(second.audio.at(0).data, producerData);
    QCOMPARE(first.audio.at(0).pts, 42);
    QCOMPARE(first.audio.at(0).source, &source);
    QCOMPARE(first.video.at(0).data, producerData);
    QCOMPARE(first.video.at(0).pts, 43);
}

void tst_LiveFramework::framesFromAnotherThreadAreCopiedOnce()
{
    TestSource source;
    BothSink first;
    BothSink second;
    source.addSink(&first);
    source.addSink(&second);

    QByteArray producerBuffer(4096, 'x');
    const void *producerData = producerBuffer.constData();
    onOtherThread([&] {
        // Queued for the source's thread. The main thread is blocked in the join, so both frames
        // are delivered after the buffer has been overwritten twice.
        source.audio(7, producerBuffer.constData(), producerBuffer.size());
        producerBuffer.fill('y'); // the producer reuses its buffer at once
        source.video(8, producerBuffer.constData(), producerBuffer.size());
        producerBuffer.fill('z');
    });
    // Nothing arrives before the event loop runs.
    QVERIFY(first.audio.isEmpty());
    QTRY_COMPARE(first.audio.size(), 1);
    QTRY_COMPARE(first.video.size(), 1);
    // Needs no waiting of its own: the delivery that served the first sink has served the second
    // one as well.
    QCOMPARE(second.audio.size(), 1);
    QCOMPARE(second.video.size(), 1);

    QCOMPARE(first.audio.at(0).pts, 7);
    // The bytes are those at the time of the call. Had just the pointer been queued, both frames
    // would show 'z', the last fill.
    QCOMPARE(first.audio.at(0).bytes, QByteArray(4096, 'x'));
    QCOMPARE(first.audio.at(0).thread, source.thread());
    QCOMPARE(first.video.at(0).pts, 8);
    QCOMPARE(first.video.at(0).bytes, QByteArray(4096, 'y'));
    // One copy, shared by both sinks.
    QVERIFY(first.audio.at(0).data != producerData);
    QCOMPARE(second.audio.at(0).data, first.audio.at(0).data);
    QCOMPARE(second.video.at(0).data, first.video.at(0).data);
}

namespace {
// Changes the source's sink list from inside a delivery, while the source is still going through
// it. It deletes another sink and adds a new one, each at most once.
class RemovingSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    void presentAudioEvent(HxMediaSource *source, qint64, const char *, int) override
    {
        ++calls;
        if (victim) {
            // Removed first and deleted afterwards. Both happen before the source gets to the
            // victim in the same pass.
            source->removeSink(victim);
            delete victim;
            victim = nullptr;
        }
        if (newcomer)
            source->addSink(std::exchange(newcomer, nullptr));
    }
    // Deleted by this sink, so it must be on the heap and nobody else may delete it.
    QObject *victim = nullptr;
    // Handed to the source during the first delivery and not owned. The pointer is cleared in the
    // same step, so the next delivery does not add it again.
    QObject *newcomer = nullptr;
    int calls = 0;
};
} // namespace

void tst_LiveFramework::sinkRemovedDuringDeliveryIsSkipped()
{
    TestSource source;
    RemovingSink remover;
    auto *victim = new AudioOnlySink;
    AudioOnlySink newcomer;
    remover.victim = victim;
    remover.newcomer = &newcomer;
    // The order matters: the remover is served first, so the victim is already gone when its turn
    // would come in the same pass.
    source.addSink(&remover);
    source.addSink(victim);

    const char block[8] = {};
    source.audio(1, block, sizeof block);
    // The first block reaches the remover alone. The victim is skipped and the newcomer is left
    // out of the pass that was under way when it was added.
    QCOMPARE(remover.calls, 1);
    QCOMPARE(newcomer.audio.size(), 0); // from the next block on
    source.audio(2, block, sizeof block);
    QCOMPARE(remover.calls, 2);
    QCOMPARE(newcomer.audio.size(), 1);
    QCOMPARE(newcomer.audio.at(0).pts, 2);
}

void tst_LiveFramework::activation()
{
    TestSource source;
    QSignalSpy changed(&source, &HxMediaSource::activeChanged);

    // The source is already inactive, so _q_stop() is not called.
    source.setActive(false);
    QCOMPARE(source.stops, 0);

    source.startResult = false;
    // The start is attempted and refused: the source stays inactive and activeChanged is not
    // emitted.
    source.setActive(true);
    QCOMPARE(source.starts, 1);
    QVERIFY(!source.isActive());
    QCOMPARE(changed.size(), 0);

    source.startResult = true;
    source.setActive(true);
    QVERIFY(source.isActive());
    QCOMPARE(changed.size(), 1);
    // Already active, so no further start: the count of 2 is the refused attempt plus the
    // successful one.
    source.setActive(true);
    QCOMPARE(source.starts, 2);

    source.setActive(false);
    QVERIFY(!source.isActive());
    QCOMPARE(source.stops, 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(source.mixerChannel(), HxMediaSource::CaptureChannel);
}

// A value is accepted when it is in range and differs from the current one. The rows rely on the
// defaults, volume 50 and speed 1, and put the limits at 0 to 100 and 1 to 5.
void tst_LiveFramework::playerVolumeAndSpeed_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("volume 100") << "volume" << QVariant(100.0) << true;
    QTest::newRow("volume 0") << "volume" << QVariant(0.0) << true;
    QTest::newRow("volume 37.9") << "volume" << QVariant(37.9) << true;
    QTest::newRow("volume 100.5") << "volume" << QVariant(100.5) << false;
    QTest::newRow("volume -1") << "volume" << QVariant(-1.0) << false;
    // Not equal to 50, but within the tolerance of qFuzzyCompare: 1e-13 times 1e12 is 0.1, which
    // is less than 50. It therefore counts as no change.
    QTest::newRow("volume fuzzily 50") << "volume" << QVariant(50.0 + 1e-13) << false;
    QTest::newRow("speed 1 (current)") << "speed" << QVariant(1) << false;
    QTest::newRow("speed 5") << "speed" << QVariant(5) << true;
    QTest::newRow("speed 0") << "speed" << QVariant(0) << false;
    QTest::newRow("speed 6") << "speed" << QVariant(6) << false;
}

void tst_LiveFramework::playerVolumeAndSpeed()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);

    TestPlayer player;
    // The data rows for unchanged values mean nothing if these defaults change.
    QCOMPARE(player.volume(), 50.0);
    QCOMPARE(player.speed(), 1);
    QSignalSpy volumeSpy(&player, &HxMediaPlayer::volumeChanged);
    QSignalSpy speedSpy(&player, &HxMediaPlayer::speedChanged);
    const QVariant before = player.property(qPrintable(property));
    // Going through the property system lets one body test both setters.
    player.setProperty(qPrintable(property), value);

    const bool isVolume = property == QLatin1String("volume");
    QSignalSpy &spy = isVolume ? volumeSpy : speedSpy;
    QCOMPARE(spy.size(), accepted ? 1 : 0);
    QCOMPARE(player.property(qPrintable(property)), accepted ? value : before);
    // The hook must agree with the signal: it is called once with the accepted value, or not at
    // all.
    if (isVolume)
        QCOMPARE(player.volumes, accepted ? QList<double> {value.toDouble()} : QList<double> {});
    else
        QCOMPARE(player.speeds, accepted ? QList<int> {value.toInt()} : QList<int> {});
}

void tst_LiveFramework::playerSourceAndSpeaker()
{
    TestPlayer player;
    QSignalSpy sourceSpy(&player, &HxMediaPlayer::sourceChanged);
    QSignalSpy speakerSpy(&player, &HxMediaPlayer::speakerNameChanged);

    // Without autoPlay the new source is announced and passed to the hook, but the player is not
    // started.
    player.setSource(QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3")));
    QCOMPARE(sourceSpy.size(), 1);
    QCOMPARE(player.starts, 0); // no autoPlay
    QCOMPARE(player.urls.size(), 1);

    player.setAutoPlay(true);
    player.setSource(QUrl::fromLocalFile(QStringLiteral("/tmp/b.mp3")));
    QCOMPARE(player.starts, 1);
    QVERIFY(player.isActive());

    // An invalid URL stops the player and does not start it again.
    const QUrl invalid(QStringLiteral("http://[::1"));
    QVERIFY(!invalid.isValid());
    // The URL did change, so signal and hook still run, which makes three of each. The active
    // player is stopped, and autoPlay has no effect for an invalid URL.
    player.setSource(invalid);
    QCOMPARE(player.stops, 1);
    QCOMPARE(player.starts, 1);
    QVERIFY(!player.isActive());
    QCOMPARE(sourceSpy.size(), 3);
    QCOMPARE(player.urls.size(), 3);

    // Equal to the current source, so not announced again.
    player.setSource(invalid);
    QCOMPARE(sourceSpy.size(), 3);

    player.setActive(true);
    // A new speaker restarts an active player. The activation above made the starts 2, and the
    // restart brings the stops to 2 and the starts to 3.
    player.setSpeakerName(QStringLiteral("VirtualSpeaker"));
    QCOMPARE(speakerSpy.size(), 1);
    QCOMPARE(player.stops, 2);
    QCOMPARE(player.starts, 3);
    player.setSpeakerName(QStringLiteral("VirtualSpeaker"));
    QCOMPARE(speakerSpy.size(), 1);
}

void tst_LiveFramework::playerPositionAndFreeze()
{
    TestPlayer player;
    QSignalSpy positionSpy(&player, &HxMediaPlayer::positionChanged);
    QSignalSpy durationSpy(&player, &HxMediaPlayer::durationChanged);
    QSignalSpy freezeSpy(&player, &HxMediaPlayer::freezeUpdateChanged);
    // Each setter is called twice with the same value, and the single signal shows that the repeat
    // is ignored.
    player.setPosition(12.5);
    player.setPosition(12.5);
    player.setDuration(60);
    player.setDuration(60);
    QCOMPARE(positionSpy.size(), 1);
    QCOMPARE(positionSpy.at(0).at(0).toDouble(), 12.5);
    QCOMPARE(durationSpy.size(), 1);
    player.setFreezeUpdate(true);
    player.setFreezeUpdate(true);
    QCOMPARE(freezeSpy.size(), 1);
    QCOMPARE(player.status(), HxMediaPlayer::Stopped);
}

// Registering twice must be harmless. The lookup by name has to give the same id as the
// compile-time one, and the stream operators have to work through that id.
void tst_LiveFramework::statusMetaType()
{
    HxMediaPlayer::registerMetatypes();
    HxMediaPlayer::registerMetatypes();
    const int id = QMetaType::type("HxMediaPlayer::Status");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<HxMediaPlayer::Status>());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QVERIFY(QMetaType::save(out, id, &(const HxMediaPlayer::Status &)HxMediaPlayer::Playing));
    }
    // The status is streamed as a 32-bit number.
    QCOMPARE(bytes.size(), 4);
    QDataStream in(bytes);
    // Starts with a value other than the saved one, so that a load which wrote nothing would be
    // noticed.
    HxMediaPlayer::Status status = HxMediaPlayer::Stopped;
    QVERIFY(QMetaType::load(in, id, &status));
    QCOMPARE(status, HxMediaPlayer::Playing);
}

void tst_LiveFramework::frameEvents()
{
    const QList<int> types = {HxMediaEvent::registeredType(), HxAudioFrameEvent::registeredType(),
                              HxVideoFrameEvent::registeredType(), HxFrameEvent::registeredType()};
    for (int type : types)
        QVERIFY(type >= QEvent::User && type <= QEvent::MaxUser);
    // A set drops duplicates, so a size of 4 means that no two event classes share a type.
    QCOMPARE(QSet<int>(types.begin(), types.end()).size(), 4);

    FrameReceiver receiver;
    // YUV420P needs 12 bits per pixel: 64 * 48 * 3 / 2 is 4608 bytes, with 64 bytes in a line of
    // luma.
    QVideoFrame frame(64 * 48 * 3 / 2, QSize(64, 48), 64, QVideoFrame::Format_YUV420P);
    QVERIFY(frame.map(QAbstractVideoBuffer::WriteOnly));
    // Kept after unmap() as an address to compare with, not to be read through.
    uchar *pixels = frame.bits();
    pixels[0] = 0x5a;
    frame.unmap();

    postFrameEvent(&receiver, frame);
    postStatusEvent(&receiver, 1);
    // A null receiver is ignored. The two records expected below come from the first two posts.
    postFrameEvent(nullptr, frame);
    postStatusEvent(nullptr, 2);
    QTRY_COMPARE(receiver.records.size(), 2);

    // map() is not const, so it needs a copy of the frame. Copies of a QVideoFrame share one
    // buffer, so the address can still be compared.
    QVideoFrame received = receiver.records.at(0).frame;
    // A record carries either a frame or a status: -1 stands for no status, and a status record
    // has an invalid frame.
    QCOMPARE(receiver.records.at(0).status, -1);
    QVERIFY(received.map(QAbstractVideoBuffer::ReadOnly));
    QCOMPARE(received.bits(), pixels); // the same pixels, not a copy
    received.unmap();
    QVERIFY(!receiver.records.at(1).frame.isValid());
    QCOMPARE(receiver.records.at(1).status, 1);
}

// Runs under a QCoreApplication, which is enough for the queued deliveries. The moc file is
// included below because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(tst_LiveFramework)
#include "tst_live_framework.moc"
