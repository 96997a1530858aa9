// The video effect filter: FFmpeg's "eq" on I420 frames.
#include "cvideoeffectfilter.h"
#include "mediasdk.h"

#include <QtTest>

#include <vector>

namespace {

// A picture whose planes all vary, so a shifted row shows.
std::vector<unsigned char> pattern(int width, int height)
{
    // I420 needs one byte of luma per pixel and two chroma planes of a quarter of that each:
    // 320x240 takes 76800 + 2 * 19200 = 115200 bytes. Width and height must be even for this to
    // come out exactly.
    std::vector<unsigned char> frame(width * height * 3 / 2);
    // Luma runs from 40 to 199 and the chroma planes stay between 60 and 200, so the input has no
    // clipped values and changes in either direction remain visible.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame[y * width + x] = static_cast<unsigned char>(40 + (x * 3 + y) % 160);
    unsigned char *u = frame.data() + width * height;
    unsigned char *v = u + (width / 2) * (height / 2);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            u[y * (width / 2) + x] = static_cast<unsigned char>(60 + (x + 2 * y) % 120);
            v[y * (width / 2) + x] = static_cast<unsigned char>(200 - (2 * x + y) % 120);
        }
    return frame;
}

// The count must not be 0, as the sum is divided by it.
double mean(const unsigned char *data, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += data[i];
    return sum / count;
}

} // namespace

class TestEffectFilter : public QObject
{
    Q_OBJECT

private slots:
    void mapping_data();
    void mapping();
    void defaultsLeaveFramesUnchanged_data();
    void defaultsLeaveFramesUnchanged();
    void changesThePicture();
    void badArguments();
};

// The rows fix the scale: brightness is (b - 50) / 50, contrast c / 25 - 1 and saturation s / 25.
// So 62.5, 40 and 10 give 0.25, 0.6 and 0.4. Saturation 100 would be 4 and is held at 3.
void TestEffectFilter::mapping_data()
{
    QTest::addColumn<float>("brightness");
    QTest::addColumn<float>("contrast");
    QTest::addColumn<float>("saturation");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults") << 50.f << 50.f << 25.f
                              << "eq=brightness=0.000000:contrast=1.000000:saturation=1.000000";
    QTest::newRow("low ends") << 0.f << 0.f << 0.f
                              << "eq=brightness=-1.000000:contrast=-1.000000:saturation=0.000000";
    QTest::newRow("high ends") << 100.f << 100.f << 75.f
                               << "eq=brightness=1.000000:contrast=3.000000:saturation=3.000000";
    QTest::newRow("between") << 62.5f << 40.f << 10.f
                             << "eq=brightness=0.250000:contrast=0.600000:saturation=0.400000";
    // Beyond what eq takes: the nearest value it takes.
    QTest::newRow("saturation 100") << 50.f << 50.f << 100.f
                                    << "eq=brightness=0.000000:contrast=1.000000:saturation=3.000000";
    QTest::newRow("brightness 150") << 150.f << 50.f << 25.f
                                    << "eq=brightness=1.000000:contrast=1.000000:saturation=1.000000";
}

void TestEffectFilter::mapping()
{
    QFETCH(float, brightness);
    QFETCH(float, contrast);
    QFETCH(float, saturation);
    QFETCH(QString, text);
    char description[256];
    // The text is what the filter is built from, so it is compared whole, down to the six
    // decimals.
    CVideoEffectFilter::Describe(brightness, contrast, saturation, description, sizeof description);
    QCOMPARE(QString::fromLatin1(description), text);
}

void TestEffectFilter::defaultsLeaveFramesUnchanged_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("320x240") << 320 << 240;
    // Rows that FFmpeg pads: the copy must follow the line sizes.
    QTest::newRow("100x60") << 100 << 60;
    // The chroma planes are 17 bytes wide and 9 rows high, an odd width that a padded line is sure
    // to exceed.
    QTest::newRow("34x18") << 34 << 18;
}

void TestEffectFilter::defaultsLeaveFramesUnchanged()
{
    QFETCH(int, width);
    QFETCH(int, height);
    HX_HANDLE h = HX_CreateVideoEffectFilter();
    QVERIFY(h);
    QCOMPARE(HX_InitVideoEffectFilter(h, width, height, 25), 0);
    std::vector<unsigned char> in = pattern(width, height);
    std::vector<unsigned char> out(in.size(), 0);
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    // Neutral settings must reproduce the input byte for byte. One row copied with the wrong line
    // size would break the equality.
    QVERIFY(out == in);
    // Changed and set back: rebuilt twice, the same result.
    QCOMPARE(HX_SetVideoEffectParam(h, 80, 50, 25), 0);
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    // Proves that a parameter set after the first frame reaches the next one. Without this check,
    // a setter that did nothing would pass the test.
    QVERIFY(out != in);
    QCOMPARE(HX_SetVideoEffectParam(h, 50, 50, 25), 0);
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    QVERIFY(out == in);
    QCOMPARE(HX_UnInitVideoEffectFilter(h), 0);
    QCOMPARE(HX_ReleaseVideoEffectFilter(h), 0);
}

// One handle goes through all the settings, so each step also shows that nothing of the previous
// one is left over.
void TestEffectFilter::changesThePicture()
{
    const int width = 160;
    const int height = 120;
    const int luma = width * height;
    const int chroma = luma / 4;
    HX_HANDLE h = HX_CreateVideoEffectFilter();
    QCOMPARE(HX_InitVideoEffectFilter(h, width, height, 25), 0);
    std::vector<unsigned char> in = pattern(width, height);
    std::vector<unsigned char> out(in.size(), 0);

    HX_SetVideoEffectParam(h, 100, 50, 25); // brightness +1: white
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    // The bound lies below full white to leave room for the filter's rounding and range, yet far
    // above the input, whose highest luma value is 199.
    QVERIFY2(mean(out.data(), luma) > 230, qPrintable(QString::number(mean(out.data(), luma))));

    HX_SetVideoEffectParam(h, 30, 50, 25); // darker
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    // A value of 30 maps to -0.4. Only a clear drop is asked for, not an exact amount, since dark
    // pixels clip at 0.
    QVERIFY(mean(out.data(), luma) < mean(in.data(), luma) - 20);

    HX_SetVideoEffectParam(h, 50, 50, 0); // saturation 0: grey
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    // The loop runs over both chroma planes, which lie next to each other behind the luma. 128 is
    // the value without colour, and one step of rounding is allowed.
    for (int i = luma; i < luma + 2 * chroma; ++i)
        QVERIFY2(qAbs(int(out[i]) - 128) <= 1, qPrintable(QString::number(out[i])));
    QVERIFY(std::equal(in.begin(), in.begin() + luma, out.begin())); // luma untouched

    HX_SetVideoEffectParam(h, 50, 50, 100); // beyond eq's range: the most it gives
    QCOMPARE(HX_AjustVideoEffect(h, in.data(), width, height, out.data()), 0);
    double spreadIn = 0;
    double spreadOut = 0;
    for (int i = luma; i < luma + 2 * chroma; ++i) {
        // The distance from 128 measures how strong the colours are, whichever way they lean.
        spreadIn += qAbs(int(in[i]) - 128);
        spreadOut += qAbs(int(out[i]) - 128);
    }
    // The factor is held at 3, but values far from 128 clip at the ends of the byte range, so the
    // total grows by less than that.
    QVERIFY(spreadOut > spreadIn * 1.5);

    // A frame of another size than at init is filtered at its own size.
    std::vector<unsigned char> small = pattern(64, 32);
    std::vector<unsigned char> smallOut(small.size(), 0);
    // Back to neutral settings, so that the output can be compared with the input exactly, as in
    // the test above.
    HX_SetVideoEffectParam(h, 50, 50, 25);
    QCOMPARE(HX_AjustVideoEffect(h, small.data(), 64, 32, smallOut.data()), 0);
    QVERIFY(smallOut == small);

    HX_UnInitVideoEffectFilter(h);
    HX_ReleaseVideoEffectFilter(h);
}

void TestEffectFilter::badArguments()
{
    // Just the size of a 4x4 picture: 16 + 4 + 4 bytes.
    unsigned char frame[24] = {};
    QCOMPARE(HX_SetVideoEffectParam(nullptr, 1, 2, 3), -1);
    QCOMPARE(HX_InitVideoEffectFilter(nullptr, 4, 4, 25), -1);
    QCOMPARE(HX_AjustVideoEffect(nullptr, frame, 4, 4, frame), -1);
    QCOMPARE(HX_UnInitVideoEffectFilter(nullptr), -1);
    // Releasing a null handle counts as success, unlike the calls above.
    QCOMPARE(HX_ReleaseVideoEffectFilter(nullptr), 0);

    HX_HANDLE h = HX_CreateVideoEffectFilter();
    QCOMPARE(HX_InitVideoEffectFilter(h, 4, 4, 0), 0); // a rate of 0 still builds
    QCOMPARE(HX_AjustVideoEffect(h, frame, 4, 4, nullptr), -1);
    QCOMPARE(HX_AjustVideoEffect(h, nullptr, 4, 4, frame), -1);
    QCOMPARE(HX_AjustVideoEffect(h, frame, 0, 4, frame), -1);
    // Input and output are the same buffer here, which the call has to accept. It also shows that
    // the refused calls before it left the filter usable.
    QCOMPARE(HX_AjustVideoEffect(h, frame, 4, 4, frame), 0);
    // Released without the uninit call, so release has to cope with a filter that is still
    // initialised.
    HX_ReleaseVideoEffectFilter(h);
}

QTEST_GUILESS_MAIN(TestEffectFilter)
#include "tst_mediasdk_effect.moc"
