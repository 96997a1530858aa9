// The pull player inside the client's "HxQuick.Teacher": a stream that
// ffmpeg publishes to the RTMP server is pulled, and the bandwidth it
// reports reaches the client core's live-configuration source.
#include <hxteacherhost.h>

#include <hxpullstream.h>
#include <hxtestffmpeg.h>
#include <hxtestprocess.h>
#include <hxtestrtmpserver.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The host is a member, so it is started once and keeps running while the tests use it.
class tst_HxPullPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downFlowReachesTheLiveConfiguration();

private:
    HxTeacherHost m_teacher;
};

void tst_HxPullPlayer::initTestCase()
{
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    // The replica gets its state asynchronously; before it is initialized it cannot pass values
    // on, so the test waits here.
    QTRY_VERIFY(HxLiveConfigReplica::instance() && HxLiveConfigReplica::instance()->isInitialized());
}

void tst_HxPullPlayer::downFlowReachesTheLiveConfiguration()
{
    HxTestRtmpServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString url = server.rtmpUrl(QStringLiteral("student"));
    QString error;
    HxTestMediaOptions options;
    options.seconds = 0;
    HxTestProcess *publisher = HxTestFfmpeg::startPublisher(url, options, this, &error);
    QVERIFY2(publisher, qPrintable(error));

    QQmlEngine engine;
    // HX_STAGE_DIR has to name the folder that holds the built modules under "imports", otherwise
    // the component below cannot find HxQuick.LiveStream.
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick 2.12\nimport HxQuick.LiveStream 1.0\n"
                                     "HxPullPlayer { width: 320; height: 240; volume: 0; url: \"%1\" }")
                          .arg(url)
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> player(component.create());
    // create() returns null when the QML has errors, and the component then holds their text.
    QVERIFY2(player, qPrintable(component.errorString()));
    auto *stream = player->findChild<HxPullStream *>();
    QVERIFY(stream);
    QCOMPARE(stream->url(), QUrl(url));

    // Connected before the player becomes active, so the first report is not missed.
    QSignalSpy written(m_teacher.liveConfig, &HxLiveConfigAdaptor::downFlowChanged);
    QVERIFY(player->setProperty("active", true));
    QVERIFY(stream->isActive());
    // Each report of the stream is written through the replica to the source.
    QTRY_VERIFY_WITH_TIMEOUT(m_teacher.liveConfig->downFlow() > 1000, 30000);
    QVERIFY(!written.isEmpty());
    // No events are processed between the end of the wait and this line, so both values are read
    // at the same moment.
    QCOMPARE(m_teacher.liveConfig->downFlow(), stream->downFlow());

    // The player is stopped and destroyed before the publisher, so the stream does not lose its
    // source while it is still pulling.
    QVERIFY(player->setProperty("active", false));
    QVERIFY(!stream->isActive());
    player.reset();
    publisher->stop();
}

QTEST_MAIN(tst_HxPullPlayer)
#include "tst_hxpullplayer.moc"
