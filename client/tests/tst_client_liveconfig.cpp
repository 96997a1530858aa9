// The core's live-config source: its setter rules, the exclusion of push and
// pull, the push time-out and the frame blocks it owns, seen from outside
// (another QSharedMemory of the same name, `ipcs -m`, the log).
#include "hxliveconfigadaptor.h"
#include "hxcategorylogcapture.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QtTest>

namespace {

// The filter rule in initTestCase spells this name out again, so the two must change together or
// the captured log loses its debug lines.
const char Category[] = "Hx.LiveConfigadaptor";

// The size of the block of that name as another process sees it, or -1.
int attachedSize(const QString &name)
{
    // An adaptor without a block reports an empty name, so "no block" and "block not attachable"
    // both come out as -1.
    if (name.isEmpty())
        return -1;
    // The attachment ends with this local object. The helper therefore never keeps a block alive
    // that a later check expects to be gone.
    QSharedMemory memory(name);
    return memory.attach() ? memory.size() : -1;
}

// The sizes of the System V segments of this machine, as `ipcs -m` lists them.
QList<qint64> segmentSizes()
{
    QProcess ipcs;
    ipcs.start(QStringLiteral("ipcs"), {QStringLiteral("-m")});
    // If ipcs cannot start or takes over five seconds, the list is empty and a contains() check
    // fails instead of passing by accident.
    if (!ipcs.waitForFinished(5000))
        return {};
    QList<qint64> sizes;
    for (const QByteArray &line : ipcs.readAllStandardOutput().split('\n')) {
        // simplified() folds the padding between the columns into single spaces, so each column is
        // one field.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Data rows start with the hexadecimal key and carry the size in bytes as their fifth
        // column. Titles, headings and blank lines drop out here.
        if (fields.size() >= 5 && fields[0].startsWith("0x"))
            sizes << fields[4].toLongLong();
    }
    return sizes;
}

} // namespace

// Each case builds its own adaptor on the stack, so no setting, block or running time-out passes
// from one case to the next. Many expected values are therefore the start values of a fresh
// adaptor: 960x540, volume 100, no push and no pull.
class tst_ClientLiveConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pushBlockFollowsSwitchAndResolution();
    void blockSizesAndNames_data();
    void blockSizesAndNames();
    void pushAndPullExcludeEachOther();
    void setterRules();
    void equalValuesDoNothing();
    void unreachedPushIsCancelledOnce();
    void dataLostCancelsOnlyAStartingPush();
    void blockThatCannotBeMadeEndsThePush();
};

void tst_ClientLiveConfig::initTestCase()
{
    // This must run before the first case, since the checks on create, delete and set lines need
    // the debug output of the category.
    QLoggingCategory::setFilterRules(QStringLiteral("Hx.LiveConfigadaptor.debug=true"));
}

// Follows one push through its three block changes: made at switch-on, replaced on a new
// resolution, freed at switch-off. Each change is checked by name, by attaching and partly by the
// log.
void tst_ClientLiveConfig::pushBlockFollowsSwitchAndResolution()
{
    HxCategoryLogCapture log(Category);
    HxLiveConfigAdaptor live;
    QCOMPARE(HxLiveConfigAdaptor::instance(), &live);
    QSignalSpy names(&live, &HxLiveConfigAdaptor::activePushMemoryNameChanged);

    live.setActivePush(true);
    const QString first = live.activePushMemoryName();
    QVERIFY2(QRegularExpression(QStringLiteral("^push_960x540_[0-9a-f]{8}$")).match(first).hasMatch(),
             qPrintable(first));
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.at(0).at(0).toString(), first);
    // 960 * 540 pixels of 4 bytes are 2073600, and 1024 more bytes make 2074624.
    QCOMPARE(attachedSize(first), 2074624);
    // Finding the size in the ipcs list as well shows that the block is a real System V segment.
    QVERIFY(segmentSizes().contains(2074624));
    QCOMPARE(log.count(QStringLiteral("create pushMemory: %1, 2073600 + 1024 bytes").arg(first)), 1);

    // A new resolution during the push: a new block under a new name.
    live.setPushResolution(QSize(1280, 720));
    const QString second = live.activePushMemoryName();
    QVERIFY(second.startsWith(QLatin1String("push_1280x720_")));
    // "1280x720" is one character longer than "960x540", while the random part keeps its eight
    // digits.
    QCOMPARE(second.size(), first.size() + 1);
    QCOMPARE(attachedSize(second), 3687424);
    // The old block must really be freed, not just lose its place in the property.
    QCOMPARE(attachedSize(first), -1);
    QVERIFY(segmentSizes().contains(3687424));

    live.setActivePush(false);
    QCOMPARE(live.activePushMemoryName(), QString());
    // One signal each for switch-on, new resolution and switch-off. The replacement must not
    // announce an empty name in between, which would make it four.
    QCOMPARE(names.count(), 3);
    QCOMPARE(attachedSize(second), -1);
    QCOMPARE(log.count(QStringLiteral("delete pushMemory: %1").arg(second)), 1);
    // Every creation draws a new name.
    live.setActivePush(true);
    // The resolution is still 1280x720, so only the random part can make the names differ.
    QVERIFY(live.activePushMemoryName() != second);
}

void tst_ClientLiveConfig::blockSizesAndNames_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("bytes");
    QTest::newRow("640x360") << QSize(640, 360) << "push_640x360_" << 640 * 360 * 4 + 1024;
    QTest::newRow("1278x718") << QSize(1278, 718) << "push_1278x718_" << 1278 * 718 * 4 + 1024;
    // QSize counts zero as valid and only negative sides as invalid, so this push gets a block of
    // just the 1024 extra bytes.
    QTest::newRow("0x0 is valid") << QSize(0, 0) << "push_0x0_" << 1024;
    // An empty prefix marks the rows that expect no block; their byte count is not compared.
    QTest::newRow("invalid: no block") << QSize(-1, -1) << "" << -1;
    QTest::newRow("negative height") << QSize(640, -2) << "" << -1;
}

void tst_ClientLiveConfig::blockSizesAndNames()
{
    QFETCH(QSize, size);
    QFETCH(QString, prefix);
    QFETCH(int, bytes);
    HxLiveConfigAdaptor live;
    // Without a push the size is only stored. The block is made from it at switch-on.
    live.setPushResolution(size);
    QCOMPARE(live.activePushMemoryName(), QString()); // nothing before the switch
    live.setActivePush(true);
    const QString name = live.activePushMemoryName();
    if (prefix.isEmpty()) {
        QCOMPARE(name, QString());
    } else {
        // The prefix includes the last underscore, so exactly the eight random digits follow: 13 +
        // 8 = 21 characters for 640x360.
        QVERIFY2(name.startsWith(prefix) && name.size() == prefix.size() + 8, qPrintable(name));
        QCOMPARE(attachedSize(name), bytes);
    }
    // Back to a valid size during the push: a block again.
    live.setPushResolution(QSize(960, 540));
    // No row uses 960x540 itself, as an equal value would be ignored and make no block. A block
    // here also shows that the invalid size left the push switched on.
    QCOMPARE(attachedSize(live.activePushMemoryName()), 2074624);
}

void tst_ClientLiveConfig::pushAndPullExcludeEachOther()
{
    HxCategoryLogCapture log(Category);
    HxLiveConfigAdaptor live;
    QSignalSpy pull(&live, &HxLiveConfigAdaptor::activePullChanged);
    QSignalSpy push(&live, &HxLiveConfigAdaptor::activePushChanged);

    live.setActivePull(true);
    const QString pullName = live.activePullMemoryName();
    QVERIFY(pullName.startsWith(QLatin1String("pull_960x540_")));
    QCOMPARE(attachedSize(pullName), 2074624);

    // Clearing makes the positions below refer to this one switch-over.
    log.clear();
    live.setActivePush(true);
    QVERIFY(!live.activePull());
    // One signal for the pull's start and one for its end, which the push caused.
    QCOMPARE(pull.count(), 2);
    QCOMPARE(pull.last().at(0).toBool(), false);
    QCOMPARE(live.activePullMemoryName(), QString());
    QCOMPARE(attachedSize(pullName), -1);
    const int pullOff = log.indexOf(QStringLiteral("set activePull: false"));
    const int pullDeleted = log.indexOf(QStringLiteral("delete pullMemory: ") + pullName);
    const int pushOn = log.indexOf(QStringLiteral("set activePush: true"));
    // The pull's flag goes off first, then its block is deleted, and only then does the push
    // start. A missing line fails too: with the first index at least 0, the strict order rules out
    // -1 for the others.
    QVERIFY2(pullOff >= 0 && pullOff < pullDeleted && pullDeleted < pushOn,
             qPrintable(log.lines().join('\n')));

    // The pull runs the whole push switch-off first.
    const QString pushName = live.activePushMemoryName();
    log.clear();
    live.setActivePull(true);
    QVERIFY(!live.activePush());
    QCOMPARE(push.count(), 2);
    QCOMPARE(attachedSize(pushName), -1);
    const QStringList lines = log.lines();
    const int pushOff = log.indexOf(QStringLiteral("set activePush: false"));
    const int pushDeleted = log.indexOf(QStringLiteral("delete pushMemory: ") + pushName);
    const int pullOn = log.indexOf(QStringLiteral("set activePull: true"));
    QVERIFY2(lines.value(0) == QLatin1String("HxLiveConfigAdaptor::setActivePush false") && pushOff > 0
                 && pushOff < pushDeleted && pushDeleted < pullOn,
             qPrintable(lines.join('\n')));
}

void tst_ClientLiveConfig::setterRules()
{
    HxCategoryLogCapture log(Category);
    HxLiveConfigAdaptor live;

    // Volumes are clamped, then compared.
    QSignalSpy volume(&live, &HxLiveConfigAdaptor::mixerChannel2VolumeChanged);
    // 150 becomes 100, which is already the value, so no signal may follow. Comparing before
    // clamping would report a change that did not happen.
    live.setMixerChannel2Volume(150);
    QCOMPARE(live.mixerChannel2Volume(), 100);
    QCOMPARE(volume.count(), 0);
    live.setMixerChannel2Volume(-5);
    QCOMPARE(live.mixerChannel2Volume(), 0);
    QCOMPARE(log.count(QStringLiteral("set mixerChannel2Volume: 0")), 1);
    live.setMixerChannel3Volume(42);
    QCOMPARE(live.mixerChannel3Volume(), 42);

    // Empty call maps neither clear nor replace.
    QSignalSpy requests(&live, &HxLiveConfigAdaptor::callRequestChanged);
    const QVariantMap join {{QStringLiteral("type"), QStringLiteral("join")}};
    live.setCallRequest(join);
    // Were the empty map stored, the next call would count as a change and the signal count would
    // be 2.
    live.setCallRequest({});
    live.setCallRequest(join);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(live.callRequest(), join);
    QCOMPARE(log.count(QStringLiteral("set setCallRequest: join")), 1);
    live.setCallResponse({});
    QCOMPARE(live.callResponse(), QVariantMap());

    // The pusher: any accepted change ends sitter mode; none can be empty
    // during a push.
    live.setSitterMode(true);
    live.setActivePusher(QStringLiteral("teacher-1"));
    QVERIFY(!live.sitterMode());
    live.setActivePush(true);
    // Refused without effect while the push runs; the same call is accepted below once the push is
    // off.
    live.setActivePusher(QString());
    QCOMPARE(live.activePusher(), QStringLiteral("teacher-1"));
    // Sitter mode may be switched on during a push; the only extra is the log line checked below.
    live.setSitterMode(true);
    QVERIFY(live.sitterMode());
    QCOMPARE(log.count(QStringLiteral("Set sitter mode in pushing.")), 1);
    live.setActivePush(false);
    live.setActivePusher(QString());
    QCOMPARE(live.activePusher(), QString());

    // The log lines of a few setters, as written.
    live.setAutoEnterWindow(true);
    live.setAudioDeviceName(QStringLiteral("VirtualMic"));
    live.setVideoResolution(QSize(1280, 720));
    live.setLivePushUrl(QUrl(QStringLiteral("rtmp://127.0.0.1/live/a")));
    // The texts are matched as they are logged, including the missing "set" of the first and the
    // line break at the end of the second.
    for (const char *line : {"autoEnterWindow: true", "set audioDeviceName: VirtualMic\n",
                             "set videoResolution: 1280x720", "set livePushUrl: rtmp://127.0.0.1/live/a"})
        QVERIFY2(log.count(QLatin1String(line)) == 1, line);
    // Reported values are stored without a line.
    log.clear();
    live.setUpFlow(1200);
    live.setPushFps(15);
    QCOMPARE(live.upFlow(), 1200);
    QCOMPARE(log.lines(), QStringList());
}

void tst_ClientLiveConfig::equalValuesDoNothing()
{
    HxCategoryLogCapture log(Category);
    HxLiveConfigAdaptor live;
    QSignalSpy any(&live, &HxLiveConfigAdaptor::activePushChanged);
    live.setActivePush(false);
    // setActivePush logs the call before it compares, so even a call without effect leaves this
    // one line. The setters below must stay silent.
    QCOMPARE(log.lines(), QStringList {QStringLiteral("HxLiveConfigAdaptor::setActivePush false")});
    QCOMPARE(any.count(), 0);
    log.clear();
    // These are the start values of a fresh adaptor. Whoever changes a default there must change
    // it here as well.
    live.setPushResolution(QSize(960, 540));
    live.setMixerChannel1Volume(100);
    live.setVideoMinimumRate(0.0);
    live.setPushing(false);
    QCOMPARE(log.lines(), QStringList());
}

void tst_ClientLiveConfig::unreachedPushIsCancelledOnce()
{
    // Two pushes side by side: one whose earlier push reports its end (a
    // late "pushing false") after the new switch-on, and one that goes live.
    HxLiveConfigAdaptor late;
    HxLiveConfigAdaptor live;
    QSignalSpy lateCanceled(&late, &HxLiveConfigAdaptor::pushCanceled);
    QSignalSpy liveCanceled(&live, &HxLiveConfigAdaptor::pushCanceled);
    QElapsedTimer timer;
    timer.start();
    late.setActivePush(true);
    // Going live ends the wait for the first push. The second switch-on must start a new one, and
    // the late "false" must not stop it.
    late.setPushing(true);
    late.setActivePush(false);
    late.setActivePush(true);
    late.setPushing(false);
    // Kept now because the property is empty after the cancel, and the block is then looked up by
    // this name.
    const QString lateName = late.activePushMemoryName();
    live.setActivePush(true);
    live.setPushing(true);

    // The macro runs the event loop while it waits, which the time-out needs in order to fire.
    // With the next check, the cancel has to come between 19.5 and 25 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!late.activePush(), 25000);
    QVERIFY2(timer.elapsed() >= 19500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(lateCanceled.count(), 1);
    QCOMPARE(late.activePushMemoryName(), QString());
    QCOMPARE(attachedSize(lateName), -1);
    // A further second for a repeated cancel to show up.
    QTest::qWait(1000);
    QCOMPARE(lateCanceled.count(), 1);
    // This push was switched on at nearly the same time but reached "pushing", so it must have
    // outlived the other's time-out.
    QVERIFY(live.activePush());
    QCOMPARE(liveCanceled.count(), 0);
    // Falling back from live keeps the push and its block, with no new time-out.
    live.setPushing(false);
    QTest::qWait(200);
    QVERIFY(live.activePush());
    QCOMPARE(attachedSize(live.activePushMemoryName()), 2074624);
}

void tst_ClientLiveConfig::dataLostCancelsOnlyAStartingPush()
{
    HxLiveConfigAdaptor live;
    // One list for all three signals records their order, which separate spies would not show.
    QStringList order;
    connect(&live, &HxLiveConfigAdaptor::pushCanceled, this, [&] { order << QStringLiteral("canceled"); });
    connect(&live, &HxLiveConfigAdaptor::videoDataLost, this, [&] { order << QStringLiteral("video"); });
    connect(&live, &HxLiveConfigAdaptor::audioDataLost, this, [&] { order << QStringLiteral("audio"); });

    live.setActivePush(true);
    live.setPushing(true);
    // A push that is live survives lost data: the signal goes out and nothing is cancelled.
    live.callVideoDataLost();
    QCOMPARE(order, QStringList {QStringLiteral("video")});
    QVERIFY(live.activePush());

    // With "pushing" false again the push counts as starting, so the next loss cancels it. The
    // cancel must be reported before the loss itself.
    live.setPushing(false);
    live.callAudioDataLost();
    QCOMPARE(order,
             (QStringList {QStringLiteral("video"), QStringLiteral("canceled"), QStringLiteral("audio")}));
    QVERIFY(!live.activePush());
    QCOMPARE(live.activePushMemoryName(), QString());
    // Without a push, only the signal.
    live.callVideoDataLost();
    // video, canceled, audio and now video: a second cancel would make it five.
    QCOMPARE(order.size(), 4);
    QCOMPARE(order.last(), QStringLiteral("video"));
}

void tst_ClientLiveConfig::blockThatCannotBeMadeEndsThePush()
{
    HxCategoryLogCapture log(Category);
    HxLiveConfigAdaptor live;
    QSignalSpy canceled(&live, &HxLiveConfigAdaptor::pushCanceled);
    // Past what a block can hold (and past int).
    live.setPushResolution(QSize(30000, 30000));
    live.setActivePush(true);
    QCOMPARE(live.activePushMemoryName(), QString());
    // Only the start of the line can be compared, as the random part of the failed name is never
    // published.
    QCOMPARE(log.countStartingWith(QStringLiteral("create pushMemory failed: push_30000x30000_")), 1);
    // Waited for, because the cancel may arrive only through the event loop after the setter has
    // returned.
    QTRY_COMPARE(canceled.count(), 1);
    QVERIFY(!live.activePush());
}

// Gives the cases a QCoreApplication, enough for timers and signals, without needing a display.
QTEST_GUILESS_MAIN(tst_ClientLiveConfig)
#include "tst_client_liveconfig.moc"
