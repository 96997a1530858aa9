// Sources and replicas of the six interfaces over a real node connection in
// one process: the bootstrap, the initial values, the echo of accepted
// writes, the player rules and the member order both sides share.
#include "hxaudioplayeradaptor.h"
#include "hxaudioplayerreplica.h"
#include "hxfieldeffectadaptor.h"
#include "hxfieldeffectreplica.h"
#include "hxkerneladaptor.h"
#include "hxkernelreplica.h"
#include "hxkernelreplica_p.h"
#include "hxlessoninfoadaptor.h"
#include "hxlessoninforeplica.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxnodechannel.h"
#include "hxremoteinterfaces_p.h"
#include "hxroutes.h"
#include "hxvideoplayeradaptor.h"
#include "hxvideoplayerreplica.h"

#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRemoteObjectHost>
#include <QTemporaryDir>
#include <QtTest>

// Needed for both types to serve as test data columns, in addColumn() and QFETCH.
Q_DECLARE_METATYPE(const QMetaObject *)
Q_DECLARE_METATYPE(HxRemoteInterface)

class tst_ClientInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothSidesDeclareTheSameMembers_data();
    void bothSidesDeclareTheSameMembers();
    void replicaListsFollowTheirProperties_data();
    void replicaListsFollowTheirProperties();
    // The slots run in the order declared here, and from this one on the order matters: this test
    // needs a process without a kernel replica, the next one creates the host and the replicas,
    // and the rest use them.
    void bootstrapFailures();
    void bootstrapAndInitialValues();
    void writesComeBackOnlyWhenAccepted();
    void lessonInfoBytes();
    void playersExcludeEachOther();
    void fieldEffectStopsThenPlays();
    void replicaSingletonsOutliveTheirEngines();
    // Stays behind writesComeBackOnlyWhenAccepted(), whose value 77 it expects to find in the
    // source.
    void laterReplicaTakesTheStateOnce();

private:
    QTemporaryDir m_run;
    // Created by bootstrapAndInitialValues() and owned by this object, so it serves all later
    // tests.
    QRemoteObjectHost *m_host = nullptr;
    // Kept apart from instance(), which a second replica takes over for a while in
    // laterReplicaTakesTheStateOnce().
    HxLiveConfigReplica *m_live = nullptr;
    QUrl m_url;
};

void tst_ClientInterfaces::initTestCase()
{
    QVERIFY(m_run.isValid());
    qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
    qputenv("HX_OSS_ENDPOINT", "oss.example"); // read once per process
}

void tst_ClientInterfaces::bothSidesDeclareTheSameMembers_data()
{
    QTest::addColumn<const QMetaObject *>("source");
    QTest::addColumn<const QMetaObject *>("replica");
    QTest::newRow("kernel") << &HxKernelAdaptor::staticMetaObject << &HxKernelReplica::staticMetaObject;
    QTest::newRow("lesson info") << &HxLessonInfoAdaptor::staticMetaObject
                                 << &HxLessonInfoReplica::staticMetaObject;
    QTest::newRow("live config") << &HxLiveConfigAdaptor::staticMetaObject
                                 << &HxLiveConfigReplica::staticMetaObject;
    QTest::newRow("audio player") << &HxAudioPlayerAdaptor::staticMetaObject
                                  << &HxAudioPlayerReplica::staticMetaObject;
    QTest::newRow("video player") << &HxVideoPlayerAdaptor::staticMetaObject
                                  << &HxVideoPlayerReplica::staticMetaObject;
    QTest::newRow("field effect") << &HxFieldEffectAdaptor::staticMetaObject
                                  << &HxFieldEffectReplica::staticMetaObject;
}

void tst_ClientInterfaces::bothSidesDeclareTheSameMembers()
{
    QFETCH(const QMetaObject *, source);
    QFETCH(const QMetaObject *, replica);
    // Qt Remote Objects finds a source by its type name and compares the signatures when a replica
    // connects, so a difference in either would keep the pair from working together.
    for (const char *info : {"RemoteObject Type", "RemoteObject Signature"}) {
        const int s = source->indexOfClassInfo(info), r = replica->indexOfClassInfo(info);
        QVERIFY(s >= 0 && r >= 0);
        QCOMPARE(QByteArray(source->classInfo(s).value()), QByteArray(replica->classInfo(r).value()));
    }
    // Counting from the offset leaves out inherited properties, which the source and the replica
    // get from different base classes.
    QCOMPARE(source->propertyCount() - source->propertyOffset(),
             replica->propertyCount() - replica->propertyOffset());
    for (int i = 0; i < source->propertyCount() - source->propertyOffset(); ++i) {
        // Compared position by position, not looked up by name, because property changes cross the
        // connection as indexes. Two properties swapped on one side would fail here even though
        // both sides have the same set.
        const QMetaProperty s = source->property(source->propertyOffset() + i);
        const QMetaProperty r = replica->property(replica->propertyOffset() + i);
        QCOMPARE(s.name(), r.name());
        QCOMPARE(s.typeName(), r.typeName());
        QCOMPARE(s.isWritable(), r.isWritable());
    }
    // Signals, slots and invokable methods all count. Each becomes its signature, a space and the
    // parameter names, so f(int a, int b) would give "f(int,int) a,b". Comparing the lists also
    // compares the order, and a renamed parameter shows up as well.
    QStringList sourceMethods, replicaMethods;
    for (int i = source->methodOffset(); i < source->methodCount(); ++i)
        sourceMethods << QString::fromLatin1(source->method(i).methodSignature() + ' '
                                             + source->method(i).parameterNames().join(','));
    for (int i = replica->methodOffset(); i < replica->methodCount(); ++i)
        replicaMethods << QString::fromLatin1(replica->method(i).methodSignature() + ' '
                                              + replica->method(i).parameterNames().join(','));
    QCOMPARE(sourceMethods, replicaMethods);
}

// The replicas read their values by the list's indexes: a list that drifts
// from the Q_PROPERTY order would hand one property's value to another.
void tst_ClientInterfaces::replicaListsFollowTheirProperties_data()
{
    QTest::addColumn<const QMetaObject *>("replica");
    QTest::addColumn<HxRemoteInterface>("list");
    QTest::newRow("kernel") << &HxKernelReplica::staticMetaObject << HxKernelInterface::properties();
    QTest::newRow("lesson info") << &HxLessonInfoReplica::staticMetaObject
                                 << HxLessonInfoInterface::properties();
    QTest::newRow("live config") << &HxLiveConfigReplica::staticMetaObject
                                 << HxLiveConfigInterface::properties();
    // The audio player and the field effect share one list, while the video player has its own; a
    // change to the shared list has to fit both replicas.
    QTest::newRow("audio player") << &HxAudioPlayerReplica::staticMetaObject
                                  << HxPlayerInterface::properties();
    QTest::newRow("video player") << &HxVideoPlayerReplica::staticMetaObject
                                  << HxVideoPlayerInterface::properties();
    QTest::newRow("field effect") << &HxFieldEffectReplica::staticMetaObject
                                  << HxPlayerInterface::properties();
}

void tst_ClientInterfaces::replicaListsFollowTheirProperties()
{
    QFETCH(const QMetaObject *, replica);
    QFETCH(HxRemoteInterface, list);
    // Checked first, because a mismatch ends the test here and keeps the loop within both the list
    // and the properties.
    QCOMPARE(list.size(), replica->propertyCount() - replica->propertyOffset());
    for (int i = 0; i < list.size(); ++i) {
        const QMetaProperty property = replica->property(replica->propertyOffset() + i);
        QCOMPARE(list.at(i).name, property.name());
        QCOMPARE(list.at(i).typeName, property.typeName());
        // The initial value is of the property's own type.
        QCOMPARE(list.at(i).initial.userType(), property.userType());
    }
}

void tst_ClientInterfaces::bootstrapFailures()
{
    // Three ways to fail follow: an option without its value, an address where nobody listens, and
    // a node without a kernel source. None of them may leave an instance behind.
    QVERIFY(!HxKernelReplicaPrivate::bootstrap(0, {QStringLiteral("--host-url")}));
    QVERIFY(!HxKernelReplicaPrivate::bootstrap(
        0, {QStringLiteral("--host-url"), QStringLiteral("local:live.0badf00d")}));
    QVERIFY(!HxKernelReplica::instance());

    // A node that answers but has no kernel source: the replica goes again.
    QRemoteObjectHost empty;
    const QUrl url(QStringLiteral("local:live.0000dead"));
    QVERIFY(HxNodeChannel::listen(&empty, url));
    // A live name is never taken over; the host picks another.
    QRemoteObjectHost thief;
    QVERIFY(!HxNodeChannel::listen(&thief, url));
    // Nothing in this test listens on that name, so it is the name itself that is refused.
    QVERIFY(!HxNodeChannel::listen(&thief, QUrl(QStringLiteral("local:live.xyz"))));
    QElapsedTimer timer;
    timer.start();
    // Has to be announced before the call that logs it. The test also fails if the message never
    // comes.
    QTest::ignoreMessage(QtCriticalMsg, "initialize failed.");
    QVERIFY(!HxKernelReplicaPrivate::bootstrap(0, {QStringLiteral("--host-url=x"), url.toString()}));
    // The node accepts the connection, so only a limit on the wait for the kernel source ends the
    // call; it has to stay under 2 s.
    QVERIFY(timer.elapsed() < 2000);
    // The next test starts its own bootstrap and relies on no instance being left from this one.
    QVERIFY(!HxKernelReplica::instance());
}

void tst_ClientInterfaces::bootstrapAndInitialValues()
{
    // The core's six sources, as the kernel source hosts them.
    m_host = new QRemoteObjectHost(this);
    m_url = QUrl(QStringLiteral("local:live.00c0ffee"));
    QVERIFY(HxNodeChannel::listen(m_host, m_url));
    // Comes first because the other five sources take it as their parent.
    auto *kernel = new HxKernelAdaptor(this);
    QVERIFY(m_host->enableRemoting(kernel));
    QVERIFY(m_host->enableRemoting(new HxLessonInfoAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxLiveConfigAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxAudioPlayerAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxFieldEffectAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxVideoPlayerAdaptor(kernel)));

    QVERIFY(HxKernelReplicaPrivate::bootstrap(0x73, {QStringLiteral("--host-url"), m_url.toString()}));
    HxKernelReplica *k = HxKernelReplica::instance();
    // Checked without waiting: a successful bootstrap() returns only when the kernel replica has
    // its values. The other replicas may still be on their way, hence the QTRY macros further
    // down.
    QVERIFY(k && k->isInitialized());
    // The source's empty service strings replaced the built-in ones.
    QCOMPARE(k->mqttPort(), QString());
    QCOMPARE(k->ossBucketName(), QString());
    QCOMPARE(k->desktopShareHwnd(), -1);
    QVERIFY(HxLessonInfoReplica::instance());
    HxLiveConfigReplica *live = m_live = HxLiveConfigReplica::instance();
    QVERIFY(live);
    QTRY_VERIFY(live->isInitialized());
    QCOMPARE(live->mixerChannel1Volume(), 100);
    QCOMPARE(live->mixerChannel1Mute(), false);
    QCOMPARE(live->pushResolution(), QSize(960, 540));
    // The whole expression is evaluated again on each try, so the null check also covers an
    // instance that does not exist yet.
    QTRY_VERIFY(HxVideoPlayerReplica::instance() && HxVideoPlayerReplica::instance()->isInitialized());
    QCOMPARE(HxAudioPlayerReplica::instance()->volume(), 100.0);
    // A second call acquires nothing more.
    QVERIFY(HxKernelReplicaPrivate::bootstrap(0, {}));
}

void tst_ClientInterfaces::laterReplicaTakesTheStateOnce()
{
    // A second replica of the live config (it takes over the instance while
    // it lives): its own values until the state arrives, then one change
    // signal per property that differs. Its node goes away afterwards,
    // which the host has to survive.
    {
        // Declared before the replicas in this block, so it is destroyed after them.
        QRemoteObjectNode node;
        QVERIFY(HxNodeChannel::connect(&node, m_url));
        HxLiveConfigReplica second(&node);
        // These are the replica's own starting values, read before any event loop has run. They
        // are chosen by the class to differ from the source here: the volume goes from 0 to 100
        // and the mute state from true to false.
        QCOMPARE(second.mixerChannel2Mute(), true);
        QCOMPARE(second.mixerChannel2Volume(), 0);
        // The spies are set up before the wait, since the state may arrive, and its signals be
        // emitted, during waitForSource().
        QSignalSpy volume(&second, &HxLiveConfigReplica::mixerChannel2VolumeChanged);
        QSignalSpy mute(&second, &HxLiveConfigReplica::mixerChannel2MuteChanged);
        QSignalSpy resolution(&second, &HxLiveConfigReplica::pushResolutionChanged);
        QVERIFY(second.waitForSource(2000));
        QTRY_COMPARE(volume.count(), 1);
        QCOMPARE(volume.at(0).at(0).toInt(), 100);
        QCOMPARE(mute.count(), 1);
        // No signal, because the replica's own default already equals the source's resolution;
        // only differing values are announced.
        QCOMPARE(resolution.count(), 0);

        // The kernel replica shows the built-in service configuration until
        // the core's empty strings arrive.
        HxKernelReplica kernel(&node);
        QCOMPARE(kernel.mqttPort(), QStringLiteral("1883"));
        QCOMPARE(kernel.ossBucketName(), QStringLiteral("brisek-live"));
        QCOMPARE(kernel.mqttHost(), QStringLiteral("127.0.0.1"));
        // This one is not fixed: it comes from the HX_OSS_ENDPOINT variable that initTestCase()
        // sets.
        QCOMPARE(kernel.ossEndPoint(), QStringLiteral("oss.example"));
        QCOMPARE(kernel.desktopShareHwnd(), -1);
        QSignalSpy port(&kernel, &HxKernelReplica::mqttPortChanged);
        QSignalSpy hwnd(&kernel, &HxKernelReplica::desktopShareHwndChanged);
        QVERIFY(kernel.waitForSource(2000));
        QTRY_COMPARE(port.count(), 1);
        QCOMPARE(kernel.mqttPort(), QString());
        QCOMPARE(kernel.desktopShareHwnd(), 77); // written earlier
        // One step from -1 to 77, with no signal for any value in between.
        QCOMPARE(hwnd.count(), 1);
    }
    // Lets the host notice that the node has gone. The write that follows then has to make the
    // full trip to the source and back to the first replica, which shows that the host still
    // serves it.
    QTest::qWait(100);
    QSignalSpy changed(m_live, &HxLiveConfigReplica::sampleVolumeChanged);
    m_live->setSampleVolume(5);
    QTRY_COMPARE(changed.count(), 1);
}

void tst_ClientInterfaces::writesComeBackOnlyWhenAccepted()
{
    HxLiveConfigReplica *live = m_live;
    QSignalSpy changed(live, &HxLiveConfigReplica::mixerChannel1VolumeChanged);
    live->setMixerChannel1Volume(100); // equal: nothing anywhere
    live->setMixerChannel1Volume(40);
    // A setter only sends the value to the source. The replica changes when the source's
    // notification is processed in the event loop, and none has run since the call, so 100 is
    // still right here.
    QCOMPARE(live->mixerChannel1Volume(), 100); // not on its own write
    QTRY_COMPARE(changed.count(), 1);
    // The first signal carries 40, so the equal write of 100 before it caused none.
    QCOMPARE(changed.at(0).at(0).toInt(), 40);
    // Source and replica share this process, so the accepted value can be read from the source
    // directly.
    QCOMPARE(HxLiveConfigAdaptor::instance()->mixerChannel1Volume(), 40);

    HxKernelReplica *k = HxKernelReplica::instance();
    QSignalSpy hwnd(k, &HxKernelReplica::desktopShareHwndChanged);
    // laterReplicaTakesTheStateOnce() expects this value, so it must not be reset at the end.
    k->setDesktopShareHwnd(77);
    QTRY_COMPARE(hwnd.count(), 1);
    QCOMPARE(hwnd.at(0).at(0).toInt(), 77);

    // The window-request slots run in the source, which relays its signal.
    QSignalSpy requested(live, &HxLiveConfigReplica::callStreamWindowRequested);
    live->callStreamWindow();
    QTRY_COMPARE(requested.count(), 1);
}

void tst_ClientInterfaces::lessonInfoBytes()
{
    HxLessonInfoReplica *lesson = HxLessonInfoReplica::instance();
    QSignalSpy changed(lesson, &HxLessonInfoReplica::roomInfoChanged);
    // Equal to the value already held, so it gives no signal. Of the four writes in this test only
    // the first {"a":1} and the {"a":2} change anything, which makes the count 1 and then 2.
    lesson->setRoomInfo(QByteArray());
    lesson->setRoomInfo("{\"a\":1}");
    QTRY_COMPARE(changed.count(), 1);
    lesson->setRoomInfo("{\"a\":1}");
    lesson->setRoomInfo("{\"a\":2}");
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(lesson->roomInfo(), QByteArray("{\"a\":2}"));
}

void tst_ClientInterfaces::playersExcludeEachOther()
{
    HxAudioPlayerReplica *audio = HxAudioPlayerReplica::instance();
    HxVideoPlayerReplica *video = HxVideoPlayerReplica::instance();
    QStringList order;
    // Both players write to one list, so it shows the order of changes between them, which two
    // separate spies could not.
    connect(audio, &HxAudioPlayerReplica::sourceChanged, this,
            [&order](const QUrl &url) { order << "audio " + url.toString(); });
    connect(video, &HxVideoPlayerReplica::sourceChanged, this,
            [&order](const QUrl &url) { order << "video " + url.toString(); });
    video->setSource(QUrl(QStringLiteral("file:///v.mp4")));
    QTRY_COMPARE(order, QStringList({"video file:///v.mp4"}));
    audio->setSource(QUrl(QStringLiteral("file:///a.mp3")));
    // One entry from the video and two from this write: the source first clears the video, logged
    // as "video " with an empty URL, and then sets the audio.
    QTRY_COMPARE(order.size(), 3);
    QCOMPARE(order, QStringList({"video file:///v.mp4", "video ", "audio file:///a.mp3"}));
    audio->setSource(QUrl());
    // Clearing the audio adds one entry only; the video source that was cleared before does not
    // come back.
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order.last(), QStringLiteral("audio "));

    // The status enumeration crosses the connection.
    QSignalSpy status(audio, &HxAudioPlayerReplica::statusChanged);
    audio->setStatus(HxMediaPlayer::Playing);
    QTRY_COMPARE(status.count(), 1);
    QCOMPARE(audio->status(), HxMediaPlayer::Playing);
    QSignalSpy seek(video, &HxVideoPlayerReplica::seekRequested);
    // Like the stream window request, this runs in the source and returns to the replica as a
    // signal with the same position.
    video->seek(12.5);
    QTRY_COMPARE(seek.count(), 1);
    QCOMPARE(seek.at(0).at(0).toDouble(), 12.5);
}

void tst_ClientInterfaces::fieldEffectStopsThenPlays()
{
    HxFieldEffectReplica *effect = HxFieldEffectReplica::instance();
    QStringList order;
    connect(effect, &HxFieldEffectReplica::stopRequested, this, [&order] { order << "stop"; });
    connect(effect, &HxFieldEffectReplica::playRequested, this, [&order] { order << "play"; });
    connect(effect, &HxFieldEffectReplica::sourceChanged, this,
            [&order](const QUrl &) { order << "source"; });
    effect->setSource(QUrl(QStringLiteral("file:///clap.wav")));
    // A new source first stops the sound that may be playing, then changes, then plays, all from
    // the single setSource() call.
    QTRY_COMPARE(order, QStringList({"stop", "source", "play"}));
    effect->setSource(QUrl(QStringLiteral("file:///clap.wav")));
    effect->setSource(QUrl());
    // The repeated URL adds nothing and the empty one adds two entries, so 3 + 0 + 2 = 5. A stop
    // without a play follows, since there is nothing left to play.
    QTRY_COMPARE(order.size(), 5);
    QCOMPARE(order.mid(3), QStringList({"stop", "source"}));
}

void tst_ClientInterfaces::replicaSingletonsOutliveTheirEngines()
{
    // The ready process's QML reaches the process's replicas as singletons;
    // a window's engine that closes must leave them to the process, so that
    // the next engine and the C++ side still find them.
    HxRoutes::registerReadyTypes();
    // QPointer turns null when its object is deleted, so the later checks notice a deleted replica
    // instead of reading a stale address.
    const QList<QPair<const char *, QPointer<QObject>>> replicas {
        {"HxKernelReplica", HxKernelReplica::instance()},
        {"HxLiveConfigReplica", HxLiveConfigReplica::instance()},
        {"HxAudioPlayerReplica", HxAudioPlayerReplica::instance()},
        {"HxFieldEffectReplica", HxFieldEffectReplica::instance()},
        {"HxVideoPlayerReplica", HxVideoPlayerReplica::instance()},
    };
    // Builds one property for each replica, such as "property QtObject rHxKernelReplica:
    // HxKernelReplica", so that creating the object makes the engine resolve every singleton in
    // the list.
    QByteArray qml = "import QtQml 2.15\nimport HxQuick.Teacher 1.0\nQtObject {\n";
    for (const auto &replica : replicas)
        qml += QByteArray("    property QtObject r") + replica.first + ": " + replica.first + "\n";
    qml += "}\n";
    // The second round is the actual proof: its engine has to find the same objects after the
    // first engine is gone.
    for (int engineRound = 0; engineRound < 2; ++engineRound) {
        auto *engine = new QQmlEngine;
        QQmlComponent component(engine);
        // The URL only gives the text a base and a name for error messages; no such file has to
        // exist.
        component.setData(qml, QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("singletons.qml"))));
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        for (const auto &replica : replicas) {
            QVERIFY(replica.second);
            // Compares addresses, so an engine that made its own copy of a replica would fail.
            QCOMPARE(object->property(QByteArray("r").append(replica.first)).value<QObject *>(),
                     replica.second.data());
        }
        // The QML object goes before the engine it belongs to.
        object.reset();
        // A QML engine deletes the singleton objects it owns, so the replicas survive this line
        // only if they are not handed over to it.
        delete engine;
        for (const auto &replica : replicas)
            QVERIFY2(replica.second, replica.first);
    }
    // The C++ accessors still have to return the same objects, not new ones or null.
    QCOMPARE(HxKernelReplica::instance(), replicas.at(0).second.data());
    QCOMPARE(HxLiveConfigReplica::instance(), m_live);
}

QTEST_GUILESS_MAIN(tst_ClientInterfaces)
#include "tst_client_interfaces.moc"
