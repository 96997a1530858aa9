// The publish/subscribe library on loopback: a publisher and a subscriber of
// our own connect to each other through the SDP texts they report, and what
// one side sends arrives on the other. Runs with a private PulseAudio daemon
// whose default microphone is fed by a tone.
#include <conmictoneplayer.h>

#include <conmic.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One event as the observer got it. The text is a copy, so it stays readable after the callback
// has returned.
struct Reported
{
    int handle;
    int event;
    QByteArray text;
};

// Records what a role reports; safe for the library's threads.
class RoleObserver : public ChannelObserver
{
public:
    void OnChannelEvent(int handle, int event, const char *text) override
    {
        // The reaction is copied under the lock and run after it is released. It may call into the
        // library or read this observer, and the mutex is not recursive. The event is stored
        // first, so whoever a reaction wakes already finds it in the list.
        std::function<void(int, int)> react;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_events.push_back({handle, event, QByteArray(text ? text : "")});
            react = m_onEvent;
        }
        if (react)
            react(handle, event);
    }
    void OnChannelVideoFrame(int handle, const unsigned char *y, int strideY, const unsigned char *, int,
                             const unsigned char *, int, int width, int height) override
    {
        // The mean of the middle 16 x 16 pixels of the picture.
        long sum = 0;
        // For 320 x 240 this covers rows 112 to 127 and columns 152 to 167, 256 values in all,
        // hence the division by 256 below. Rows are stepped by the stride, which may be larger
        // than the width. The picture must be at least 16 x 16, or the indexes leave it.
        for (int row = height / 2 - 8; row < height / 2 + 8; ++row) {
            for (int column = width / 2 - 8; column < width / 2 + 8; ++column)
                sum += y[row * strideY + column];
        }
        // Locked after the summing, so that a test reading the counters does not wait for it.
        std::lock_guard<std::mutex> locker(m_mutex);
        m_handles.push_back(handle);
        ++m_videoFrames;
        m_width = width;
        m_height = height;
        m_luma = int(sum / 256);
    }
    void OnChannelAudioFrame(int handle, const void *data, int bits, int rate, unsigned channels,
                             unsigned frames, bool) override
    {
        // The samples are read as 16 bit whatever `bits` says; the format string kept below lets
        // the test check that this holds.
        const auto *samples = static_cast<const short *>(data);
        long long sum = 0;
        // A frame holds one sample per channel, so 441 stereo frames are 882 values.
        for (unsigned i = 0; i < frames * channels; ++i)
            sum += qAbs(int(samples[i]));
        std::lock_guard<std::mutex> locker(m_mutex);
        m_handles.push_back(handle);
        m_audioFormat = QString::fromLatin1("%1/%2/%3").arg(bits).arg(rate).arg(channels);
        m_audioFrames += frames;
        // A block counts as loud as a whole when its mean absolute sample is above 500, out of a
        // possible 32768. This tells the tone from silence. The check on frames comes first, so an
        // empty block is not divided by.
        if (frames > 0 && sum / (frames * channels) > 500)
            m_loudFrames += frames;
    }

    // Set this before the step that causes the event: events already recorded are not replayed to
    // a new reaction.
    void setOnEvent(std::function<void(int, int)> react)
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_onEvent = std::move(react);
    }
    // Returns copies in order of arrival, so the caller can walk them while further events come
    // in.
    std::vector<Reported> events(int event) const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        std::vector<Reported> found;
        for (const Reported &e : m_events) {
            if (e.event == event)
                found.push_back(e);
        }
        return found;
    }
    int eventCount() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return int(m_events.size());
    }
    int videoFrames() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_videoFrames;
    }
    QSize videoSize() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return QSize(m_width, m_height);
    }
    int luma() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_luma;
    }
    long long audioFrames() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_audioFrames;
    }
    long long loudFrames() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_loudFrames;
    }
    QString audioFormat() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_audioFormat;
    }
    // One entry for each video or audio callback, in the order they came.
    std::vector<int> mediaHandles() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_handles;
    }

private:
    // Guards all the fields below, which library threads write while the test thread reads. It is
    // mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<Reported> m_events;
    // Empty until a test sets it; OnChannelEvent checks for that before calling.
    std::function<void(int, int)> m_onEvent;
    std::vector<int> m_handles;
    int m_videoFrames = 0;
    int m_width = 0;
    int m_height = 0;
    int m_luma = 0;
    // Counted in frames, not blocks, so at 44100 Hz a count of 44100 is one second of sound.
    long long m_audioFrames = 0;
    long long m_loudFrames = 0;
    QString m_audioFormat;
};

// Records what a microphone capture delivers. Unlike RoleObserver it counts blocks, whose length
// is up to the sender, so its numbers show that sound flows but not for how long.
class MicrophoneObserver : public AudioCaptureObserver
{
public:
    void AudioCaptureDataIsAvailable(const char *name, const void *data, int bits, int rate,
                                     unsigned channels, unsigned frames) override
    {
        const auto *samples = static_cast<const short *>(data);
        long long sum = 0;
        for (unsigned i = 0; i < frames * channels; ++i)
            sum += qAbs(int(samples[i]));
        std::lock_guard<std::mutex> locker(m_mutex);
        m_name = QString::fromUtf8(name);
        m_format = QString::fromLatin1("%1/%2/%3").arg(bits).arg(rate).arg(channels);
        // Silent blocks count too: the total shows that the capture runs, the loud ones that the
        // tone gets through.
        ++m_blocks;
        if (frames > 0 && sum / (frames * channels) > 500)
            ++m_loudBlocks;
    }
    int blocks() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_blocks;
    }
    int loudBlocks() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_loudBlocks;
    }
    QString name() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_name;
    }
    QString format() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_format;
    }

private:
    mutable std::mutex m_mutex;
    int m_blocks = 0;
    int m_loudBlocks = 0;
    QString m_name;
    QString m_format;
};

// Keeps the library's global notices as "code text" lines, so code 0 with the text "ready" becomes
// "0 ready".
class Notices : public GlobalObserver
{
public:
    void OnGlobalEvent(int code, const char *text) override
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_texts << QString::fromLatin1("%1 %2").arg(code).arg(QString::fromUtf8(text));
    }
    QStringList texts() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
};

// A uniform I420 picture: luma `y`, neutral chroma.
QByteArray picture(int width, int height, char y)
{
    // 320 x 240 takes 76800 luma bytes and two chroma planes of 19200, 115200 in all. Everything
    // is first set to 128, then the luma part is overwritten. Width and height must be even for
    // the sizes to work out.
    QByteArray data(width * height * 3 / 2, char(128));
    std::fill(data.begin(), data.begin() + width * height, y);
    return data;
}

QJsonObject json(const QByteArray &text)
{
    // A text that is no JSON object gives an empty object, so the lookups in the tests yield empty
    // values and their comparisons fail there.
    return QJsonDocument::fromJson(text).object();
}

// The remote SDP as the live media library hands it over: compact JSON.
QByteArray remoteSdp(const QString &sdp, const QString &type)
{
    QJsonObject object;
    object.insert(QStringLiteral("sdp"), sdp);
    object.insert(QStringLiteral("type"), type);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Every address an SDP or candidate names in its candidates.
QStringList candidateAddresses(const QString &text)
{
    QStringList addresses;
    // The fields before "typ" are foundation, component, transport, priority, address and port;
    // the address is the one captured.
    const QRegularExpression candidate(QStringLiteral("candidate:\\S+ \\d+ \\S+ \\d+ (\\S+) \\d+ typ"));
    auto matches = candidate.globalMatch(text);
    while (matches.hasNext())
        addresses << matches.next().captured(1);
    return addresses;
}

// Used for each publisher that gets started here. It is a JSON object, since
// rolesRefuseBadArguments expects an array or plain text to be turned down.
const char *const publisherConfig = "{\"video_device_name\":\"9527\"}";

} // namespace

// Drives the library through its public calls alone. The observers live on the stack of each test
// while the roles keep plain pointers to them, so a role has to be destroyed before its observer
// goes out of scope.
class tst_Conmic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void publisherAndSubscriberConnectOnLoopback();
    void rolesRefuseBadArguments_data();
    void rolesRefuseBadArguments();
    void remoteSdpThatDoesNotFitIsRefused_data();
    void remoteSdpThatDoesNotFitIsRefused();
    void picturesBeforeTheAnswerAreRefused();
    void aBrokenConnectionIsReportedAndMayBeEndedFromTheCallback();
    void microphoneCapture();
    void microphoneThatDoesNotExist();

private:
    // A member rather than a local, because initTestCase gives its address to the library and the
    // later tests run after that function has returned.
    Notices m_notices;
};

void tst_Conmic::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the other tests, so none of them plays or
    // records on the desktop's own sound server.
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "runs with its own PulseAudio daemon");
    Initialize(&m_notices);
    // Compares the whole list, so a second notice next to the expected one would fail as well.
    QTRY_COMPARE(m_notices.texts(), QStringList {QStringLiteral("0 ready")});
    // GStreamer comes up with the first role, and has every element needed.
    RoleObserver observer;
    // Role 1 is a subscriber and role 0 a publisher, here and in the calls below.
    const int handle = CreateRoleHandle("", &observer, 1);
    QVERIFY(handle > 0);
    DestroyRoleHandle(handle, 1);
    // The next check is for something absent, so a notice that arrives a little late gets time to
    // show up.
    QTest::qWait(100);
    QVERIFY2(m_notices.texts().filter(QStringLiteral("missing")).isEmpty(),
             qPrintable(m_notices.texts().join('\n')));
}

void tst_Conmic::publisherAndSubscriberConnectOnLoopback()
{
    // Has to stay in scope until the loud frames are counted; it is the sound that the subscriber
    // must hear.
    ConmicTonePlayer tone;
    QVERIFY(tone.isPlaying());
    RoleObserver publisherEvents;
    RoleObserver subscriberEvents;
    const int publisher = CreateRoleHandle(publisherConfig, &publisherEvents, 0);
    const int subscriber = CreateRoleHandle("", &subscriberEvents, 1);
    QVERIFY(publisher > 0);
    QVERIFY(subscriber > 0 && subscriber != publisher);
    QCOMPARE(StartSubscribe(subscriber), 0);
    QCOMPARE(StartPublish(publisher), 0);

    // The offer comes once, with its candidates, all on the loopback address.
    QTRY_COMPARE_WITH_TIMEOUT(int(publisherEvents.events(ChannelObserver::LocalSdp).size()), 1, 10000);
    // The check above returns from the test unless there is exactly one event, so front() has an
    // element.
    const Reported offerEvent = publisherEvents.events(ChannelObserver::LocalSdp).front();
    QCOMPARE(offerEvent.handle, publisher);
    const QJsonObject offer = json(offerEvent.text);
    QCOMPARE(offer.value(QStringLiteral("type")).toString(), QStringLiteral("offer"));
    const QString offerSdp = offer.value(QStringLiteral("sdp")).toString();
    QVERIFY(offerSdp.contains(QStringLiteral("m=video")));
    QVERIFY(offerSdp.contains(QStringLiteral("VP8/90000")));
    QVERIFY(offerSdp.contains(QStringLiteral("m=audio")));
    // The comparison is case-sensitive and asks for the codec name in capitals.
    QVERIFY2(offerSdp.contains(QStringLiteral("OPUS/48000/2")), qPrintable(offerSdp));
    QVERIFY(offerSdp.contains(QStringLiteral("a=sendonly")));
    const QStringList offered = candidateAddresses(offerSdp);
    QVERIFY(!offered.isEmpty());
    // Several candidates may share an address, so the list is folded into a set, which must then
    // hold the loopback address and nothing else.
    QCOMPARE(QSet<QString>(offered.begin(), offered.end()), QSet<QString> {QStringLiteral("127.0.0.1")});
    const std::vector<Reported> candidates = publisherEvents.events(ChannelObserver::LocalCandidate);
    // The same candidates are also due as events of their own. They are read without waiting, so
    // they must have been reported by the time the offer is.
    QVERIFY(!candidates.empty());
    for (const Reported &candidate : candidates) {
        const QJsonObject fields = json(candidate.text);
        QVERIFY(
            fields.value(QStringLiteral("candidate")).toString().startsWith(QStringLiteral("candidate:")));
        QVERIFY(!fields.value(QStringLiteral("sdpMid")).toString().isEmpty());
        // Qt reads JSON numbers as doubles. Asking for the type catches a missing index, which
        // toInt() would turn into a plausible 0.
        QVERIFY(fields.value(QStringLiteral("sdpMLineIndex")).isDouble());
        QCOMPARE(candidateAddresses(fields.value(QStringLiteral("candidate")).toString()),
                 QStringList {QStringLiteral("127.0.0.1")});
    }

    // The subscriber answers the offer.
    QByteArray text = remoteSdp(offerSdp, QStringLiteral("offer"));
    QCOMPARE(SetRemoteSdp(subscriber, text.data()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(subscriberEvents.events(ChannelObserver::LocalSdp).size()), 1, 10000);
    const QJsonObject answer = json(subscriberEvents.events(ChannelObserver::LocalSdp).front().text);
    QCOMPARE(answer.value(QStringLiteral("type")).toString(), QStringLiteral("answer"));
    const QString answerSdp = answer.value(QStringLiteral("sdp")).toString();
    const QStringList answered = candidateAddresses(answerSdp);
    QVERIFY(!answered.isEmpty());
    QCOMPARE(QSet<QString>(answered.begin(), answered.end()), QSet<QString> {QStringLiteral("127.0.0.1")});
    QVERIFY(!subscriberEvents.events(ChannelObserver::LocalCandidate).empty());
    // The answer goes back to the publisher, which completes the exchange; until then the
    // publisher refuses pictures.
    text = remoteSdp(answerSdp, QStringLiteral("answer"));
    QCOMPARE(SetRemoteSdp(publisher, text.data()), 0);

    // Pictures go out and come back decoded; the tone comes along.
    const QByteArray bright = picture(320, 240, char(200));
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    // Ends once 20 pictures and one second of loud sound have arrived, or after 15 seconds. Both
    // can end it, so the counts are checked again afterwards.
    while (clock.elapsed() < 15000
           && (subscriberEvents.videoFrames() < 20 || subscriberEvents.loudFrames() < 44100)) {
        // Picture n is due at n * 33 ms, about 30 a second: the fourth, with sent at 3, goes out
        // at 99 ms. The schedule counts from the start, so a late round is caught up by the next
        // ones instead of slowing the rate.
        if (clock.elapsed() >= sent * 33) {
            // Must succeed from the first picture on: an accepted answer is enough, and the test
            // does not wait for the connection to stand.
            QCOMPARE(InputVideoData(publisher, bright.constData(), 320, 240, 30), 0);
            ++sent;
        }
        // Shorter than the 33 ms between pictures, so the schedule is met closely while Qt events
        // still get handled.
        QTest::qWait(5);
    }
    QVERIFY2(subscriberEvents.videoFrames() >= 20,
             qPrintable(QString::number(subscriberEvents.videoFrames())));
    QCOMPARE(subscriberEvents.videoSize(), QSize(320, 240));
    // VP8 is lossy, so the mean may be off by 8: anything from 192 to 208 passes. The byte written
    // as char(200) is read back as unsigned, so it is 200 again.
    QVERIFY2(qAbs(subscriberEvents.luma() - 200) <= 8, qPrintable(QString::number(subscriberEvents.luma())));
    QCOMPARE(subscriberEvents.audioFormat(), QStringLiteral("16/44100/2"));
    QVERIFY2(subscriberEvents.loudFrames() >= 44100,
             qPrintable(QString::number(subscriberEvents.loudFrames())));
    // Media reported under the publisher's handle would mean that the library mixed up its roles.
    for (int handle : subscriberEvents.mediaHandles())
        QCOMPARE(handle, subscriber);
    QVERIFY(publisherEvents.events(ChannelObserver::ConnectionFailed).empty());

    // A changed picture size goes on without a new negotiation.
    const QByteArray dark = picture(640, 360, char(40));
    QElapsedTimer second;
    second.start();
    // The recorded size is that of the latest picture, so the loop ends with the first one decoded
    // at the new size.
    while (second.elapsed() < 10000 && subscriberEvents.videoSize() != QSize(640, 360)) {
        QCOMPARE(InputVideoData(publisher, dark.constData(), 640, 360, 30), 0);
        QTest::qWait(33);
    }
    QCOMPARE(subscriberEvents.videoSize(), QSize(640, 360));

    QCOMPARE(StopPublish(publisher), 0);
    DestroyRoleHandle(publisher, 0);
    QCOMPARE(StopSubscribe(subscriber), 0);
    DestroyRoleHandle(subscriber, 1);
    // Nothing reaches an observer after its role is gone.
    const int frames = subscriberEvents.videoFrames();
    // Taken after both roles are destroyed. A callback still under way would raise a count during
    // the wait that follows.
    const int events = subscriberEvents.eventCount() + publisherEvents.eventCount();
    QTest::qWait(300);
    QCOMPARE(subscriberEvents.videoFrames(), frames);
    QCOMPARE(subscriberEvents.eventCount() + publisherEvents.eventCount(), events);
    // The handles are gone.
    QCOMPARE(StartPublish(publisher), -1);
    // The picture itself is as good as before, so the refusal can come from the handle alone.
    QCOMPARE(InputVideoData(publisher, bright.constData(), 320, 240, 30), -1);
}

// Each row spoils one argument: a role other than 0 and 1, a missing observer, or a config that is
// no JSON object.
void tst_Conmic::rolesRefuseBadArguments_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("withObserver");
    QTest::addColumn<int>("role");
    QTest::newRow("role 2") << QByteArray() << true << 2;
    QTest::newRow("role -1") << QByteArray() << true << -1;
    QTest::newRow("no observer") << QByteArray() << false << 0;
    QTest::newRow("config is no JSON") << QByteArray("video_device_name=9527") << true << 0;
    QTest::newRow("config is an array") << QByteArray("[1]") << true << 1;
}

void tst_Conmic::rolesRefuseBadArguments()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, withObserver);
    QFETCH(int, role);
    RoleObserver observer;
    // A failed creation returns 0, while good handles are above 0. For a default QByteArray
    // constData() points to an empty string, not to null, so the first rows pass an empty config.
    QCOMPARE(CreateRoleHandle(config.constData(), withObserver ? &observer : nullptr, role), 0);
    // Operations of the wrong kind, and of unknown handles, are refused.
    const int subscriber = CreateRoleHandle("", &observer, 1);
    QVERIFY(subscriber > 0);
    // The handle is valid, so it is its kind that makes the publisher calls fail.
    QCOMPARE(StartPublish(subscriber), -1);
    QCOMPARE(StopPublish(subscriber), -1);
    QCOMPARE(StartPublish(0), -1);
    QCOMPARE(StartSubscribe(123456), -1);
    DestroyRoleHandle(subscriber, 1);
    // The second call meets a handle that is already gone and must simply return.
    DestroyRoleHandle(subscriber, 1);
}

void tst_Conmic::remoteSdpThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("json");
    // A usable description with one VP8 media, so that the first two rows are refused for their
    // type and not for their content.
    const QByteArray sdp
        = "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
          "c=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\na=mid:video0\r\n";
    // The publisher makes the offer and takes an answer; the subscriber does the reverse. These
    // two rows swap the types.
    QTest::newRow("offer to a publisher")
        << 0 << remoteSdp(QString::fromLatin1(sdp), QStringLiteral("offer"));
    QTest::newRow("answer to a subscriber")
        << 1 << remoteSdp(QString::fromLatin1(sdp), QStringLiteral("answer"));
    QTest::newRow("no JSON") << 1 << QByteArray(sdp);
    QTest::newRow("no type") << 1 << QByteArray("{\"sdp\":\"v=0\"}");
    // A number is not converted to text: the type has to be a JSON string.
    QTest::newRow("type is no string") << 1 << QByteArray("{\"sdp\":\"v=0\",\"type\":1}");
    // The JSON and the type are fine here, but the SDP has no "m=" line, so the refusal has to
    // come from looking at the description itself.
    QTest::newRow("no media") << 1 << remoteSdp(QStringLiteral("v=0\r\ns=-\r\n"), QStringLiteral("offer"));
}

void tst_Conmic::remoteSdpThatDoesNotFitIsRefused()
{
    QFETCH(int, role);
    // This local hides the json() helper within the function.
    QFETCH(QByteArray, json);
    RoleObserver observer;
    const int handle = CreateRoleHandle(role == 0 ? publisherConfig : "", &observer, role);
    QVERIFY(handle > 0);
    // Started first, so that the refusals below are not merely those of a role that has no
    // pipeline yet.
    QCOMPARE(role == 0 ? StartPublish(handle) : StartSubscribe(handle), 0);
    QCOMPARE(SetRemoteSdp(handle, json.data()), -1);
    QCOMPARE(SetRemoteSdp(handle, nullptr), -1);
    QCOMPARE(SetRemoteSdp(0, json.data()), -1);
    DestroyRoleHandle(handle, role);
}

void tst_Conmic::picturesBeforeTheAnswerAreRefused()
{
    RoleObserver observer;
    const int publisher = CreateRoleHandle(publisherConfig, &observer, 0);
    const QByteArray frame = picture(320, 240, char(100));
    // Not started, then started but not answered.
    QCOMPARE(InputVideoData(publisher, frame.constData(), 320, 240, 30), -1);
    QCOMPARE(StartPublish(publisher), 0);
    // Starting a publisher that already runs counts as success and returns 0.
    QCOMPARE(StartPublish(publisher), 0);
    QCOMPARE(InputVideoData(publisher, frame.constData(), 320, 240, 30), -1);
    // And pictures that are no I420 frames are refused in any case.
    QCOMPARE(InputVideoData(publisher, nullptr, 320, 240, 30), -1);
    // I420 keeps chroma at half the width and height, and 321 has no whole half.
    QCOMPARE(InputVideoData(publisher, frame.constData(), 321, 240, 30), -1);
    QCOMPARE(InputVideoData(publisher, frame.constData(), 320, 240, 0), -1);
    DestroyRoleHandle(publisher, 0);
}

void tst_Conmic::aBrokenConnectionIsReportedAndMayBeEndedFromTheCallback()
{
    // The subscriber's answer names a port where nobody listens: ICE fails.
    RoleObserver publisherEvents;
    RoleObserver subscriberEvents;
    const int publisher = CreateRoleHandle(publisherConfig, &publisherEvents, 0);
    const int subscriber = CreateRoleHandle("", &subscriberEvents, 1);
    QCOMPARE(StartSubscribe(subscriber), 0);
    QCOMPARE(StartPublish(publisher), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(publisherEvents.events(ChannelObserver::LocalSdp).size()), 1, 10000);
    QByteArray text = remoteSdp(json(publisherEvents.events(ChannelObserver::LocalSdp).front().text)
                                    .value(QStringLiteral("sdp"))
                                    .toString(),
                                QStringLiteral("offer"));
    QCOMPARE(SetRemoteSdp(subscriber, text.data()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(int(subscriberEvents.events(ChannelObserver::LocalSdp).size()), 1, 10000);
    QString answer = json(subscriberEvents.events(ChannelObserver::LocalSdp).front().text)
                         .value(QStringLiteral("sdp"))
                         .toString();
    // The answer has been copied out of the observer by now. With the subscriber gone, its side of
    // the connection cannot respond any more.
    DestroyRoleHandle(subscriber, 1);
    answer.replace(QRegularExpression(QStringLiteral("(candidate:\\S+ \\d+ \\S+ \\d+ 127\\.0\\.0\\.1) \\d+")),
                   QStringLiteral("\\1 9"));

    // Atomic because the reaction sets it on the thread that reports the event, while the test
    // thread polls it.
    std::atomic<bool> destroyed {false};
    // In place before the answer is handed over, so a quick failure cannot slip past it.
    publisherEvents.setOnEvent([&](int handle, int event) {
        if (event != ChannelObserver::ConnectionFailed)
            return;
        // Both calls are made from inside the role's own callback, so the library must not wait
        // there for that callback to finish; if it did, the flag would stay false and the wait
        // below would time out.
        StopPublish(handle);
        DestroyRoleHandle(handle, 0);
        // Set last, so true means that both calls have returned.
        destroyed = true;
    });
    text = remoteSdp(answer, QStringLiteral("answer"));
    // The altered answer is still well formed and is accepted; the failure shows later, as an
    // event.
    QCOMPARE(SetRemoteSdp(publisher, text.data()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 20000);
    // One report is expected even if several states signal the failure. The observer stores the
    // event before it runs the reaction, so it is in the list once the flag is set.
    QCOMPARE(int(publisherEvents.events(ChannelObserver::ConnectionFailed).size()), 1);
    QCOMPARE(publisherEvents.events(ChannelObserver::ConnectionFailed).front().handle, publisher);
    QCOMPARE(StartPublish(publisher), -1);
}

void tst_Conmic::microphoneCapture()
{
    ConmicTonePlayer tone;
    QVERIFY(tone.isPlaying());
    MicrophoneObserver microphone;
    QVERIFY(StartAudioCapture(0, "virt_mic_in", &microphone));
    // Loud blocks are awaited, not just blocks, since a capture of silence would also deliver
    // data.
    QTRY_VERIFY_WITH_TIMEOUT(microphone.loudBlocks() >= 10, 10000);
    QCOMPARE(microphone.format(), QStringLiteral("16/44100/2"));
    QCOMPARE(microphone.name(), QStringLiteral("virt_mic_in"));
    // The same start again keeps the capture running.
    QVERIFY(StartAudioCapture(0, "virt_mic_in", &microphone));
    // Read after the repeated start, so the growth awaited next shows that sound still flows after
    // it.
    const int before = microphone.blocks();
    QTRY_VERIFY(microphone.blocks() > before);
    // Stopping under another name (a renamed device) still ends it.
    StopAudioCapture(0, "another name", &microphone);
    // Read right after the stop, so no block may arrive once StopAudioCapture has returned.
    const int after = microphone.blocks();
    QTest::qWait(200);
    QCOMPARE(microphone.blocks(), after);
    // The default source, by an empty name.
    QVERIFY(StartAudioCapture(0, "", &microphone));
    // The observer still holds the count of the first capture, so growth is measured from there
    // and not from 0.
    QTRY_VERIFY_WITH_TIMEOUT(microphone.blocks() > after, 10000);
    StopAudioCapture(0, "", &microphone);
    // Nothing is being captured any more at the second stop, which must just return.
    StopAudioCapture(0, "", &microphone);
}

void tst_Conmic::microphoneThatDoesNotExist()
{
    MicrophoneObserver microphone;
    QVERIFY(!StartAudioCapture(0, "no_such_source", &microphone));
    // This source exists, as microphoneCapture uses it, so the missing observer is the reason for
    // the refusal.
    QVERIFY(!StartAudioCapture(0, "virt_mic_in", nullptr));
    QCOMPARE(microphone.blocks(), 0);
    // Stopping a capture that failed to start must be harmless.
    StopAudioCapture(0, "no_such_source", &microphone);
}

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for the waits in
// the tests.
QTEST_GUILESS_MAIN(tst_Conmic)
#include "tst_conmic.moc"
