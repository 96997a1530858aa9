// Local recording of a push session: MPEG-TS segments rotated every ten
// seconds of video and an m3u8 playlist, checked with ffprobe and ffmpeg's
// own HLS reader as a player would read them.
#include "cm3u8tsrecord.h"
#include "hxtestffmpeg.h"
#include "hxtestrtmpserver.h"
#include "mediasdk.h"
#include "pushtestkit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// Records push sessions to disk and checks the segments and the playlist, by parsing the text and
// by reading them with ffprobe. startedPush makes a running session, feed gives it pictures and
// sound with computed time stamps, and finish drains the encoders into the recording. The order
// matters: the recording starts before the feed and stops after finish, or pictures would be lost
// at either end. The packet callback counts what the encoder made; feed uses that count for its
// pace, and one test compares it with the recorded frames.
struct PushDeleter
{
    void operator()(void *h) const
    {
        // The encoders stop first and can still hand their last packets to the running push; the
        // release comes last. A test that fails early relies on this too.
        HX_StopEncode(h);
        HX_StopPush(h);
        HX_ReleasePush(h);
    }
};
using PushHandle = std::unique_ptr<void, PushDeleter>;

constexpr int Width = 320;
constexpr int Height = 240;
constexpr int FrameRate = 25;

// Encoded pictures since the last feed began. Atomic because feed polls it while the packet
// callback raises it.
std::atomic<int> videoPackets {0};

int onVideoPacket(HX_HANDLE, void *, int, long long, int, int, void *)
{
    ++videoPackets;
    return 0;
}

// A file that cannot be opened gives the same empty result as an empty file; the playlist checks
// then fail on the missing header.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ffprobe's view of the first video packet's flags ("K_" for a key frame).
QString firstVideoPacketFlags(const QString &path)
{
    // The read interval ends after one packet, so ffprobe need not go through the whole segment.
    // If it fails or prints nothing, the string is empty and the caller's comparison with "K"
    // fails.
    QProcess probe;
    probe.start(HxTestFfmpeg::ffprobeProgram(),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of", "csv=p=0",
                 "-read_intervals", "%+#1", path});
    probe.waitForFinished(15000);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// The playlist's "#EXTINF" durations and segment names, in order.
struct Playlist
{
    int headers = 0;
    int endLists = 0;
    int discontinuities = 0;
    QStringList segments;
    QList<int> durations;
    bool endsWithEndList = false;
};

// Sorts the lines by their tag and ignores other tags. For "#EXTINF:10," the text after the eight
// leading characters is "10,", and without its last character it reads as 10. A fractional
// duration or a title after the comma would not parse and would give 0.
Playlist readPlaylist(const QByteArray &text)
{
    Playlist list;
    const QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line == "#EXTM3U")
            ++list.headers;
        else if (line == "#EXT-X-ENDLIST")
            ++list.endLists;
        else if (line == "#EXT-X-DISCONTINUITY")
            ++list.discontinuities;
        else if (line.startsWith("#EXTINF:"))
            list.durations << line.mid(8).chopped(1).toInt();
        else if (!line.startsWith('#'))
            list.segments << line;
    }
    // Empty parts were skipped in the split, so the newline at the end of the file does not hide
    // the last tag.
    list.endsWithEndList = !lines.isEmpty() && lines.last() == "#EXT-X-ENDLIST";
    return list;
}

} // namespace

class TestRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordsSegmentsAndPlaylist();
    void secondRecordingContinuesThePlaylist();
    void refusals_data();
    void refusals();

private:
    PushHandle startedPush();
    // Feeds `seconds` of pictures and PCM with exact time stamps, faster than
    // real time but never faster than the encoders take them.
    void feed(HX_HANDLE push, double seconds, long long startMs);
    // To be called while the recording still runs; after HX_StopLocalRecord the held packets would
    // no longer reach the files.
    void finish(HX_HANDLE push);

    HxTestRtmpServer m_server;
    // Holds the recordings of all the tests, so each test works in a subfolder of its own.
    QTemporaryDir m_dir;
    int m_streams = 0;
};

void TestRecord::initTestCase()
{
    HX_InitSDK();
    pushtest::Events::install();
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    QVERIFY(m_dir.isValid());
}

void TestRecord::cleanupTestCase()
{
    m_server.stop();
    HX_UnInitSDK();
}

PushHandle TestRecord::startedPush()
{
    PushHandle push(HX_CreatePush());
    HX_SetVideoCapPara(push.get(), Width, Height, FrameRate);
    HX_SetVideoEnPara(push.get(), 400000);
    // The packet callback is the one that matters here: without it videoPackets stays at 0 and
    // feed waits out its deadline for nearly every picture.
    HX_SetCALLBACK_PUSH(push.get(), nullptr, nullptr, &onVideoPacket, nullptr, nullptr);
    const QByteArray url = m_server.rtmpUrl(QString("record%1").arg(++m_streams)).toUtf8();
    if (HX_InitPush(push.get(), nullptr, nullptr, url.constData(), false, 5000) != 0
        || HX_StartEncode(push.get()) != 0 || HX_StartPush(push.get()) != 0)
        return PushHandle();
    return push;
}

void TestRecord::feed(HX_HANDLE push, double seconds, long long startMs)
{
    // 25 seconds make 625 pictures, 4 seconds make 100.
    const int frames = int(seconds * FrameRate);
    const int samplesPerBlock = 1024;
    std::vector<char> picture;
    std::vector<short> pcm(samplesPerBlock * 2);
    // Counted per channel, as the time stamps need it, while the PCM call takes the shorts of both
    // channels. Picture 0 brings the block at 0 ms, as the next at 23 ms is too late for it.
    // Picture 1 at 40 ms brings the block at 23 ms, and the one at 46 ms waits for picture 2.
    long long audioSamples = 0;
    // Reset here, so that after finish the count covers exactly this feed, with the packets the
    // encoder held back.
    videoPackets = 0;
    for (int n = 0; n < frames; ++n) {
        // Computed from the picture number and not added up, so rounding cannot build up: picture
        // 1 is at 40 ms, picture 25 at 1000 ms.
        const long long videoMs = startMs + n * 1000LL / FrameRate;
        pushtest::Feeder::makePicture(picture, Width, Height, n);
        HX_AddCaptureData_Yuv(push, picture.data(), Width, Height, videoMs);
        // PCM up to the picture's time.
        while (audioSamples * 1000 / 44100 <= n * 1000LL / FrameRate) {
            // The phase follows the running sample count, so the sine continues smoothly from
            // block to block. Both channels get the same value.
            for (int i = 0; i < samplesPerBlock; ++i)
                pcm[size_t(2 * i)] = pcm[size_t(2 * i + 1)]
                    = short(3000 * std::sin((audioSamples + i) * 0.1));
            HX_AddCaptureData_Pcm(push, pcm.data(), samplesPerBlock * 2,
                                  startMs + audioSamples * 1000 / 44100);
            audioSamples += samplesPerBlock;
        }
        // The encoders' rings hold ten entries: stay close behind them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Before picture 101 is fed, at least 96 packets must be out (n = 100). The first
        // pictures, up to n = 4, do not wait, which leaves the encoder room for its delay. The
        // deadline holds per picture, so a stuck encoder slows the test down but cannot hang it
        // here.
        while (videoPackets < n - 4 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestRecord::finish(HX_HANDLE push)
{
    // Stopping the encoders hands out what they held back, still recorded.
    HX_StopEncode(push);
}

void TestRecord::recordsSegmentsAndPlaylist()
{
    PushHandle push = startedPush();
    QVERIFY(push);
    const QString folder = m_dir.filePath("one");
    QVERIFY(QDir().mkpath(folder));
    // No format is given here, and the checks below expect .ts segments. The second start must be
    // refused while the first recording runs, without disturbing it.
    QCOMPARE(HX_StartLocalRecord(push.get(), folder.toUtf8().constData(), "lesson", nullptr), 0);
    QCOMPARE(HX_StartLocalRecord(push.get(), folder.toUtf8().constData(), "lesson", nullptr), -1);

    long long now = 0;
    HX_GetCurrentTime(now);
    feed(push.get(), 25.0, now);
    finish(push.get());
    // The true asks for the end mark in the playlist. A second stop finds no recording and returns
    // -1.
    QCOMPARE(HX_StopLocalRecord(push.get(), true), 0);
    QCOMPARE(HX_StopLocalRecord(push.get(), true), -1);

    // The recording gets a folder of its own, named like the recording, inside the one that was
    // passed in.
    const QDir dir(folder + "/lesson");
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.contains("lesson.m3u8"), qPrintable(files.join(' ')));
    const Playlist list = readPlaylist(readAll(dir.filePath("lesson.m3u8")));
    QCOMPARE(list.headers, 1);
    QCOMPARE(list.endLists, 1);
    QVERIFY(list.endsWithEndList);
    QVERIFY(readAll(dir.filePath("lesson.m3u8"))
                .startsWith("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:1\n#EXTINF:"));

    // Two full segments and the one in progress at the stop, all listed.
    QCOMPARE(list.segments.size(), 3);
    // A segment name is a local time down to the millisecond, then a number, such as
    // 2024-01-31-09-05-07-123-2.ts. The time part is the same for all segments of one recording,
    // and the numbers count up from 1.
    const QRegularExpression name("^(\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d{3})-(\\d+)\\.ts$");
    QString base;
    for (int i = 0; i < list.segments.size(); ++i) {
        const QRegularExpressionMatch match = name.match(list.segments[i]);
        QVERIFY2(match.hasMatch(), qPrintable(list.segments[i]));
        QCOMPARE(match.captured(2).toInt(), i + 1);
        if (i == 0)
            base = match.captured(1);
        QCOMPARE(match.captured(1), base);
        QVERIFY(files.contains(list.segments[i]));
    }
    // Three segments and the playlist; a leftover temporary file would fail here.
    QCOMPARE(files.size(), 4);
    const QByteArray durations = QByteArray::number(list.durations[0]) + ' ' + QByteArray::number(list.durations[1])
        + ' ' + QByteArray::number(list.durations[2]);
    // A segment may run up to a second past its ten. Of the 25 seconds, the first two take 20 to
    // 22, which leaves 3 to 5 for the last.
    QVERIFY2(list.durations[0] >= 10 && list.durations[0] <= 11, durations);
    QVERIFY2(list.durations[1] >= 10 && list.durations[1] <= 11, durations);
    QVERIFY2(list.durations[2] >= 3 && list.durations[2] <= 5, durations);

    // Each segment plays on its own, from a key frame.
    for (const QString &segment : list.segments) {
        QString error;
        const QJsonObject probe = HxTestFfmpeg::probe(dir.filePath(segment), false, 15000, &error);
        QVERIFY2(!probe.isEmpty(), qPrintable(error));
        QCOMPARE(probe.value("format").toObject().value("format_name").toString(), QString("mpegts"));
        QCOMPARE(HxTestFfmpeg::firstStream(probe, "video").value("codec_name").toString(), QString("h264"));
        QCOMPARE(HxTestFfmpeg::firstStream(probe, "audio").value("codec_name").toString(), QString("aac"));
        // Just the first flag is compared, as the characters after the K do not matter here.
        QCOMPARE(firstVideoPacketFlags(dir.filePath(segment)).left(1), QString("K"));
    }
    // A player reads the playlist as one recording of the whole time.
    QString error;
    // The true makes ffprobe decode and count the frames, which nb_read_frames below depends on;
    // it takes longer, hence the 30 seconds.
    const QJsonObject whole = HxTestFfmpeg::probe(dir.filePath("lesson.m3u8"), true, 30000, &error);
    QVERIFY2(!whole.isEmpty(), qPrintable(error));
    const double duration = whole.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(std::abs(duration - 25.0) < 1.0, qPrintable(QString::number(duration)));
    const int frames = HxTestFfmpeg::firstStream(whole, "video").value("nb_read_frames").toString().toInt();
    // Every picture the encoder made is in the recording.
    QCOMPARE(frames, videoPackets.load());
}

// Two sessions record one after the other under the same folder and name. Four seconds stay below
// the rotation, so each adds one segment: round 0 expects one segment without marks, round 1 two
// segments, one discontinuity and one end mark.
void TestRecord::secondRecordingContinuesThePlaylist()
{
    const QString folder = m_dir.filePath("two");
    QVERIFY(QDir().mkpath(folder));
    QString firstBase;
    for (int round = 0; round < 2; ++round) {
        PushHandle push = startedPush();
        QVERIFY(push);
        QCOMPARE(HX_StartLocalRecord(push.get(), folder.toUtf8().constData(), "talk", "ts"), 0);
        long long now = 0;
        HX_GetCurrentTime(now);
        feed(push.get(), 4.0, now);
        finish(push.get());
        // The first recording stops without its end mark, the second with it.
        QCOMPARE(HX_StopLocalRecord(push.get(), round == 1), 0);
        const Playlist list = readPlaylist(readAll(folder + "/talk/talk.m3u8"));
        QCOMPARE(list.headers, 1);
        QCOMPARE(list.segments.size(), round + 1);
        QCOMPARE(list.endLists, round);
        QCOMPARE(list.discontinuities, round);
        // The time part has seven fields between dashes, so sections 0 to 6 keep it and drop the
        // segment number with its ending. The second recording must have a base of its own, or it
        // could overwrite the first one's segment.
        if (round == 0)
            firstBase = list.segments[0].section('-', 0, 6);
        else
            QVERIFY(list.segments[1].section('-', 0, 6) != firstBase);
        // The base names are local times: a new one needs a new millisecond.
        QTest::qWait(5);
    }
    QString error;
    const QJsonObject whole = HxTestFfmpeg::probe(folder + "/talk/talk.m3u8", false, 30000, &error);
    QVERIFY2(!whole.isEmpty(), qPrintable(error));
}

// Each row has one thing wrong and is otherwise valid, so a refusal can be traced to the format,
// the folder or the name.
void TestRecord::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");

    QTest::newRow("mp4") << "ok"
                         << "lesson"
                         << "mp4";
    QTest::newRow("flv") << "ok"
                         << "lesson"
                         << "flv";
    QTest::newRow("missing folder") << "missing"
                                    << "lesson"
                                    << "ts";
    QTest::newRow("empty name") << "ok"
                                << ""
                                << "ts";
    QTest::newRow("parent as name") << "ok"
                                    << ".."
                                    << "ts";
    QTest::newRow("dot as name") << "ok"
                                 << "."
                                 << "ts";
    QTest::newRow("path as name") << "ok"
                                  << "../escape"
                                  << "ts";
    QTest::newRow("nested name") << "ok"
                                 << "a/b"
                                 << "ts";
}

void TestRecord::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, format);
    // Every row gets its own base folder, named after its tag, so files left by one row cannot
    // fail another.
    const QString base = m_dir.filePath("refused-" + QString(QTest::currentDataTag()).replace(' ', '_'));
    // Just "ok" is created. The row with "missing" thus points to a folder that does not exist,
    // and the listing below also shows that the refused start did not create it.
    QVERIFY(QDir().mkpath(base + "/ok"));
    PushHandle push = startedPush();
    QVERIFY(push);
    const QByteArray path = (base + "/" + folder).toUtf8();
    QCOMPARE(HX_StartLocalRecord(push.get(), path.constData(), name.toUtf8().constData(),
                                 format.toUtf8().constData()),
             -1);
    // A refused start must not leave a recording behind that could be stopped.
    QCOMPARE(HX_StopLocalRecord(push.get(), true), -1);
    // Nothing was made, inside the folder or beside it.
    QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"ok"});
    // For "../escape" a careless join of the paths would end up beside "ok", which the listing of
    // the base folder covers; this check covers names that stay inside.
    QVERIFY(QDir(base + "/ok").isEmpty());
    QVERIFY(!QFile::exists(m_dir.filePath("escape")));

    // A space is allowed in a name, and a null name is refused instead of being read.
    QVERIFY(CM3u8TsRecord::IsSinglePathComponent("lesson 1"));
    QVERIFY(!CM3u8TsRecord::IsSinglePathComponent(nullptr));
}

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_mediasdk_record.moc"
