// The capture stand-in: virtual devices, the machine's microphones, cameras
// and desktop, and whether FFmpeg really opens what it hands out.
#include "hxalsadevices.h"
#include "hxcapturedevices.h"
#include "hxvirtualdevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace {

// What one attempt to open an input produced. The stream fields keep their defaults unless the
// stream information could be read; error is filled only when the format is unknown or opening
// fails, so ok can be false with an empty error.
struct Opened
{
    bool ok = false;
    QString error;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0, sampleRate = 0, channels = 0;
    int packets = 0;
    bool ended = false;
};

// Opens the input as the SDK would and reads packets for a while (or until
// the input ends, when untilEnd).
Opened openAndRead(const HxCaptureInput &input, int packets, bool untilEnd = false)
{
    Opened result;
    // Finds device formats such as "lavfi" or "pulse" only after avdevice_register_all, which
    // initTestCase calls.
    const AVInputFormat *format = av_find_input_format(input.format.c_str());
    if (!format) {
        result.error = "no input format " + QString::fromStdString(input.format);
        return result;
    }
    AVDictionary *options = nullptr;
    for (const auto &option : input.options)
        av_dict_set(&options, option.first.c_str(), option.second.c_str(), 0);
    AVFormatContext *context = nullptr;
    const int opened = avformat_open_input(&context, input.url.c_str(), format, &options);
    // avformat_open_input leaves the options that it did not use in the dictionary, so it is freed
    // on success and failure alike. The context needs no closing after a failure, since FFmpeg has
    // already freed it.
    av_dict_free(&options);
    if (opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        result.error = QString("cannot open %1: %2").arg(QString::fromStdString(input.url), text);
        return result;
    }
    // Fills in parameters that the open alone may not know. Only the first stream is described,
    // but packets of every stream are counted.
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->nb_streams > 0) {
        const AVCodecParameters *par = context->streams[0]->codecpar;
        result.type = par->codec_type;
        result.codec = par->codec_id;
        result.width = par->width;
        result.height = par->height;
        result.sampleRate = par->sample_rate;
        result.channels = par->ch_layout.nb_channels;
        AVPacket *packet = av_packet_alloc();
        // Keeps an endless or slow input from holding the test for good. The time is checked
        // between reads, so it does not interrupt a read that blocks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((untilEnd || result.packets < packets) && std::chrono::steady_clock::now() < deadline) {
            // Any negative result counts as the end, a read error included.
            if (av_read_frame(context, packet) < 0) {
                result.ended = true;
                break;
            }
            ++result.packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        // Set even when no packet arrived, so callers check the packet count or ended as well.
        result.ok = true;
    }
    avformat_close_input(&context);
    return result;
}

// Switches virtual devices on for one scope. A failing QVERIFY or QCOMPARE returns from the test
// function, and the destructor then still clears the variable for the tests that follow. It unsets
// the variable rather than restoring an earlier value, so two of these must not be nested.
class VirtualDevices
{
public:
    explicit VirtualDevices(const QByteArray &value)
    {
        qputenv(HxCaptureDevices::virtualDevicesVariable(), value);
    }
    ~VirtualDevices() { qunsetenv(HxCaptureDevices::virtualDevicesVariable()); }
};

// Looks at the variable only and contacts no server. A server reachable by default, without
// PULSE_SERVER, therefore counts as absent here.
bool havePulse()
{
    return !qEnvironmentVariableIsEmpty("PULSE_SERVER");
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

Q_DECLARE_METATYPE(std::vector<HxVirtualDevice>)

class TestCaptureDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void virtualParse_data();
    void virtualParse();
    void virtualDevices_listedAlone();
    void virtualDevices_openAndDeliver();
    void virtualDevices_endAfterTheirTime();
    void wrongKindOrUnknownName_data();
    void wrongKindOrUnknownName();

    void alsa_capturePcmsOfProc();
    void microphones_pulseSourcesWithoutMonitors();
    void cameras_noneOnThisMachine();
    void desktop_grabsTheDisplay();
};

// Qt Test runs this before the other slots. A value of the variable inherited from the shell would
// hide the machine's own devices from the later tests, so it is cleared.
void TestCaptureDevices::initTestCase()
{
    avdevice_register_all();
    av_log_set_level(AV_LOG_QUIET);
    qunsetenv(HxCaptureDevices::virtualDevicesVariable());
}

// Each expected text reads kind:name:seconds:index, the form that virtualParse builds from the
// parsed devices.
void TestCaptureDevices::virtualParse_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("unset") << "" << QStringList();
    QTest::newRow("off") << "0" << QStringList();
    QTest::newRow("default pair") << "1"
                                  << QStringList {"video:Virtual Camera:0:0", "audio:Virtual Microphone:0:0"};
    // "Second" gets index 1 as the second audio entry, and "Other" gets index 1 as the second
    // video entry, although it is fourth in the list. Entries without a bar have 0 seconds.
    QTest::newRow("list with times") << "video=Cam & Co;audio=Mic <1>|0.5;audio=Second;video=Other|2"
                                     << QStringList {"video:Cam & Co:0:0", "audio:Mic <1>:0.5:0",
                                                     "audio:Second:0:1", "video:Other:2:1"};
    // The dropped desktop entry does not use up an index: "Cam" still gets 0.
    QTest::newRow("desktop is never virtual") << "video=desktop;video=Cam" << QStringList {"video:Cam:0:0"};
    // Covers the three ways to be skipped: an unknown prefix, an empty entry and a prefix without
    // a name.
    QTest::newRow("not device strings") << "camera=x;;audio=;video=Ok" << QStringList {"video:Ok:0:0"};
}

void TestCaptureDevices::virtualParse()
{
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    // Flattening the devices to texts lets one QCOMPARE check content, order and count together.
    QStringList seen;
    for (const HxVirtualDevice &device : HxVirtualDevices::parse(value.toStdString()))
        seen << QString("%1:%2:%3:%4")
                    .arg(device.video ? "video" : "audio", QString::fromStdString(device.name))
                    .arg(device.seconds)
                    .arg(device.index);
    QCOMPARE(seen, expected);
}

// The lists must hold exactly the configured names in their given order, with the ampersand and
// quotes unchanged, and nothing from the machine itself.
void TestCaptureDevices::virtualDevices_listedAlone()
{
    VirtualDevices on("video=Cam & Co;audio=Mic \"A\";audio=Mic B");
    QVERIFY(HxCaptureDevices::virtualDevicesEnabled());
    QCOMPARE(HxCaptureDevices::videoDeviceNames(), std::vector<std::string> {"Cam & Co"});
    QCOMPARE(HxCaptureDevices::audioDeviceNames(), (std::vector<std::string> {"Mic \"A\"", "Mic B"}));
}

void TestCaptureDevices::virtualDevices_openAndDeliver()
{
    VirtualDevices on("1");
    HxCaptureInput audio;
    std::string error;
    QVERIFY(HxCaptureDevices::audioInput("audio=Virtual Microphone", HxAudioRequest {44100, 2, 30}, audio,
                                         &error));
    QCOMPARE(QString::fromStdString(audio.format), QString("lavfi"));
    // Taken before opening, so that blocks FFmpeg already reads while probing count towards the
    // elapsed time checked below.
    const auto start = std::chrono::steady_clock::now();
    const Opened heard = openAndRead(audio, 20);
    QVERIFY2(heard.ok, qPrintable(heard.error));
    QCOMPARE(heard.type, AVMEDIA_TYPE_AUDIO);
    // The graph asks for s16 samples, which lavfi hands out as PCM in the machine's byte order;
    // this expects a little-endian machine.
    QCOMPARE(heard.codec, AV_CODEC_ID_PCM_S16LE);
    QCOMPARE(heard.sampleRate, 44100);
    QCOMPARE(heard.channels, 2);
    QCOMPARE(heard.packets, 20);
    // Paced as a device: 20 blocks of 30 ms take most of 0.6 s, not nothing.
    QVERIFY(std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400));

    HxCaptureInput video;
    // Asks for 320x240, unlike the camera's 640x480, so that the size checks below can tell the
    // two apart.
    QVERIFY(HxCaptureDevices::videoInput("video=Virtual Camera", HxVideoRequest {0, 0, 320, 240, 25}, video,
                                         &error));
    const Opened seen = openAndRead(video, 5);
    QVERIFY2(seen.ok, qPrintable(seen.error));
    QCOMPARE(seen.type, AVMEDIA_TYPE_VIDEO);
    // The camera's own mode, not the size asked for.
    QCOMPARE(seen.width, HxVirtualDevices::CameraWidth);
    QCOMPARE(seen.height, HxVirtualDevices::CameraHeight);
    QCOMPARE(seen.packets, 5);
}

void TestCaptureDevices::virtualDevices_endAfterTheirTime()
{
    // The time after the bar is not part of the name, so the lookups below use the bare names.
    VirtualDevices on("audio=Dying|0.3;video=Dying Cam|0.3");
    HxCaptureInput audio, video;
    QVERIFY(HxCaptureDevices::audioInput("audio=Dying", HxAudioRequest(), audio));
    QVERIFY(HxCaptureDevices::videoInput("video=Dying Cam", HxVideoRequest {0, 0, 160, 120, 10}, video));
    // With untilEnd set the packet count of 0 is ignored, and reading goes on to the end of the
    // input or the ten-second deadline.
    const Opened heard = openAndRead(audio, 0, true);
    QVERIFY2(heard.ok, qPrintable(heard.error));
    QVERIFY(heard.ended);
    // The count depends on the block length: blocks of 30 ms would make ten packets of the 0.3 s.
    // The range leaves room on both sides.
    QVERIFY(heard.packets >= 5 && heard.packets <= 15);
    const Opened seen = openAndRead(video, 0, true);
    QVERIFY(seen.ended);
    // At 10 pictures a second, 0.3 s is about three pictures; the range allows for rounding at the
    // ends.
    QVERIFY(seen.packets >= 2 && seen.packets <= 5);
}

// The video column chooses which function is asked, not the kind that the string names. The first
// two rows therefore pass a device that exists to the function for the other kind.
void TestCaptureDevices::wrongKindOrUnknownName_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("device");
    QTest::newRow("camera string for a microphone") << false << "video=Virtual Camera";
    QTest::newRow("microphone string for a camera") << true << "audio=Virtual Microphone";
    QTest::newRow("unknown microphone") << false << "audio=Nothing Here";
    QTest::newRow("unknown camera") << true << "video=Nothing Here";
    QTest::newRow("no name") << false << "audio=";
    QTest::newRow("no prefix") << true << "Virtual Camera";
    // A name is looked up, never handed to FFmpeg as an input of its own.
    QTest::newRow("filter graph as a name") << false << "audio=sine=frequency=1000";
    QTest::newRow("file as a name") << true << "video=/etc/passwd";
}

void TestCaptureDevices::wrongKindOrUnknownName()
{
    QFETCH(bool, video);
    QFETCH(QString, device);
    // The default pair makes the outcome independent of the machine's hardware, and gives the
    // wrong-kind rows real names to refuse.
    VirtualDevices on("1");
    HxCaptureInput input;
    std::string error;
    const bool found = video
        ? HxCaptureDevices::videoInput(device.toStdString(), HxVideoRequest(), input, &error)
        : HxCaptureDevices::audioInput(device.toStdString(), HxAudioRequest(), input, &error);
    QVERIFY(!found);
    // A refusal must also explain itself through the error text.
    QVERIFY(!error.empty());
}

// Builds a small imitation of the proc file system in a temporary folder and passes it as the
// root, so the result does not depend on the sound cards of the machine.
void TestCaptureDevices::alsa_capturePcmsOfProc()
{
    QTemporaryDir proc;
    QVERIFY(QDir(proc.path()).mkpath("asound"));
    QFile cards(proc.filePath("asound/cards"));
    QVERIFY(cards.open(QIODevice::WriteOnly));
    cards.write(" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
                " 1 [Camera         ]: USB-Audio - USB Camera\n"
                "                      USB Camera at usb-0000:00:14.0-1, high speed\n");
    // QFile buffers its writes, so both files must be closed before the listing reads them.
    cards.close();
    QFile pcm(proc.filePath("asound/pcm"));
    QVERIFY(pcm.open(QIODevice::WriteOnly));
    // The leading numbers are card and device: 00-01 is device 1 of card 0. That line offers
    // playback only, which is why two devices are expected from three lines.
    pcm.write("00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n"
              "00-01: ALC892 Digital : ALC892 Digital : playback 1\n"
              "01-00: USB Audio : USB Audio : capture 1\n");
    pcm.close();

    const std::vector<HxAlsaDevice> devices = HxAlsaDevices::list(proc.path().toStdString());
    QCOMPARE(int(devices.size()), 2);
    // The name joins the card's description from the cards file with the PCM's name from the pcm
    // file; the url carries the card and device numbers.
    QCOMPARE(QString::fromStdString(devices[0].name), QString("HDA Intel PCH: ALC892 Analog"));
    QCOMPARE(QString::fromStdString(devices[0].url), QString("plughw:0,0"));
    QCOMPARE(QString::fromStdString(devices[1].name), QString("USB Camera: USB Audio"));
    QCOMPARE(QString::fromStdString(devices[1].url), QString("plughw:1,0"));
    // A root that does not exist gives an empty list, not a failure.
    QVERIFY(HxAlsaDevices::list(proc.filePath("missing").toStdString()).empty());
}

void TestCaptureDevices::microphones_pulseSourcesWithoutMonitors()
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> names = HxCaptureDevices::audioDeviceNames();
    if (!havePulse()) {
        // No server: the ALSA list, found without waiting for one.
        QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(2));
        HxCaptureInput input;
        QVERIFY(!HxCaptureDevices::audioInput("audio=VirtualMic", HxAudioRequest(), input));
        return;
    }
    // Needs a server prepared with exactly one real source, described as "VirtualMic". Comparing
    // the whole list also makes the test fail if a monitor source slips in.
    QCOMPARE(names, std::vector<std::string> {"VirtualMic"});

    HxCaptureInput input;
    std::string error;
    QVERIFY2(HxCaptureDevices::audioInput("audio=VirtualMic", HxAudioRequest {44100, 2, 30}, input, &error),
             error.c_str());
    QCOMPARE(QString::fromStdString(input.format), QString("pulse"));
    // The device string uses the description that the user sees, while the input must open the
    // server's own name for the source.
    QCOMPARE(QString::fromStdString(input.url), QString("virt_mic_in"));
    QCOMPARE(QString::fromStdString(input.option("sample_rate")), QString("44100"));
    // Bytes in 30 ms: 44100 frames of 2 channels with 2 bytes each, times 30 / 1000, which is
    // 5292.
    QCOMPARE(QString::fromStdString(input.option("fragment_size")),
             QString::number(44100 * 2 * 2 * 30 / 1000));
    const Opened heard = openAndRead(input, 10);
    QVERIFY2(heard.ok, qPrintable(heard.error));
    QCOMPARE(heard.sampleRate, 44100);
    QCOMPARE(heard.channels, 2);
    QCOMPARE(heard.packets, 10);

    // Virtual devices replace the machine's.
    VirtualDevices on("audio=Only This");
    QCOMPARE(HxCaptureDevices::audioDeviceNames(), std::vector<std::string> {"Only This"});
}

void TestCaptureDevices::cameras_noneOnThisMachine()
{
    // Device nodes are neither regular files nor folders, so QDir lists them only with the System
    // filter. Without it this guard would never skip.
    if (QDir("/dev").entryList({"video*"}, QDir::System).size() > 0)
        QSKIP("this machine has video4linux nodes");
    QVERIFY(HxCaptureDevices::videoDeviceNames().empty());
    HxCaptureInput input;
    std::string error;
    QVERIFY(!HxCaptureDevices::videoInput("video=Integrated Camera", HxVideoRequest(), input, &error));
    QVERIFY(QString::fromStdString(error).contains("Integrated Camera"));
}

void TestCaptureDevices::desktop_grabsTheDisplay()
{
    HxCaptureInput input;
    std::string error;
    // The offset comes first, then size and rate: the grab starts at 16,8 and takes 320x200 at 10
    // pictures a second.
    const HxVideoRequest request {16, 8, 320, 200, 10};
    if (!haveDisplay()) {
        // Without a display the request must fail with a message that names the variable to set.
        QVERIFY(!HxCaptureDevices::videoInput("video=desktop", request, input, &error));
        QVERIFY(QString::fromStdString(error).contains("DISPLAY"));
        return;
    }
    // Also with virtual devices the desktop is the X display.
    VirtualDevices on("1");
    QVERIFY2(HxCaptureDevices::videoInput("video=desktop", request, input, &error), error.c_str());
    QCOMPARE(QString::fromStdString(input.format), QString("x11grab"));
    QCOMPARE(QString::fromStdString(input.url), qEnvironmentVariable("DISPLAY"));
    QCOMPARE(QString::fromStdString(input.option("grab_x")), QString("16"));
    QCOMPARE(QString::fromStdString(input.option("grab_y")), QString("8"));
    const Opened seen = openAndRead(input, 3);
    QVERIFY2(seen.ok, qPrintable(seen.error));
    // Unlike the virtual camera, the desktop is grabbed in the size asked for.
    QCOMPARE(seen.width, 320);
    QCOMPARE(seen.height, 200);
    QCOMPARE(seen.packets, 3);
}

// Creates a QCoreApplication rather than a GUI one, so the tests also start where there is no
// display.
QTEST_GUILESS_MAIN(TestCaptureDevices)
#include "tst_hxcapturedevices.moc"
