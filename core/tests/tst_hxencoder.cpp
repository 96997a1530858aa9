/*
 * Checks hxEncode() and hxDecode() in two forms: bytes with a given key and IV, and text in Base64
 * with the library's own key. Fixed vectors pin the output to AES-128 in counter mode with padding
 * to whole blocks; the other tests cover round trips, rejected keys, wrong keys and damaged text.
 * The library reads its key once per process, so libraryKeySetting() starts this executable again
 * with encodeArgument, and main() then prints one encoded sample instead of running the tests.
 */
#include <hxencoder.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

// The vectors below were made with the OpenSSL command line, on plaintexts
// padded by hand to a multiple of 16 bytes (p bytes of value p, p = 1..16):
//   printf '<padded hex>' | xxd -r -p | openssl enc -aes-128-ctr -K <key hex> -iv <iv hex> | xxd -p
// and, for the text form, `| base64 -w0` instead of `| xxd -p`.

namespace {

const QByteArray testKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
// The last byte is ff, so adding one for the second block already carries: feff becomes ff00.
const QByteArray testIv = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
const QString sampleText = QStringLiteral("张三,room-1,2024-05-01 08:00:00");
const char *const encodeArgument = "--encode-sample-with-library-key";

} // namespace

class tst_HxEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownVectors_data();
    void knownVectors();
    void roundTripsEveryPaddingLength();
    void longIvIsCutTo16Bytes();
    void badKeyOrShortIvGivesNothing_data();
    void badKeyOrShortIvGivesNothing();
    void wrongKeyUnpadsByTheLastByte();
    void textForm();
    void textDecodeOfNonBase64DoesNotFail_data();
    void textDecodeOfNonBase64DoesNotFail();
    void libraryKeySetting_data();
    void libraryKeySetting();
};

void tst_HxEncoder::knownVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipherHex");

    const QByteArray fox = "The quick brown fox jumps over the lazy!"; // 40 bytes: 8 bytes of padding
    QTest::newRow("empty is one block of padding")
        << testKey << testIv << QByteArray() << QByteArray("76b7d7f8244221588741ce172306bdbd");
    QTest::newRow("5 bytes") << testKey << testIv << QByteArray("hello")
                             << QByteArray("0ec2ab845b593a439c5ad50c381da6a6");
    QTest::newRow("15 bytes fill one block") << testKey << testIv << QByteArray("abcdefghijklmno")
                                             << QByteArray("07c5a48c51345620fe3bb56b5e78c2ac");
    // A full block still gets padding, 16 bytes of value 16. That is also the second block of the
    // row ending in 0x0f, so both ciphertexts end in the same 16 bytes.
    QTest::newRow("16 bytes gain a block")
        << testKey << testIv << QByteArray("0123456789abcdef")
        << QByteArray("5696f5db0067077faf68bf655072c8cba291c710a78e2cbdb4bd63ab7e8c0ffa");
    QTest::newRow("40 bytes") << testKey << testIv << fox
                              << QByteArray("32cfa2c84527582bfc71bc755c61c38dd4eeaf20ddeb51ddd78d1ccd0bee3f9e"
                                            "ba14b23a1d2192bcf3898351479a5d79");
    // The last byte looks like 15 bytes of padding; decoding must take off just the block that was
    // added.
    QTest::newRow("binary ending in 0x0f")
        << testKey << testIv << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
        << QByteArray("66a6c5eb3057374f9f58d40c3f1ba3a2a291c710a78e2cbdb4bd63ab7e8c0ffa");
    // 40 bytes take three counter blocks: all ff, all zero, then one.
    QTest::newRow("counter wraps through all 16 bytes")
        << testKey << QByteArray::fromHex("ffffffffffffffffffffffffffffffff") << fox
        << QByteArray("682c7a12bf72eb400ff7c0eb6127d533a0ce4317edfa36f21c6fee14c4baf80d"
                      "1b2333f9f4bacd3f4173b5eb6dfc2502");
    // The three counters end in ddfffe, ddffff and de0000.
    QTest::newRow("counter carries into the 15th byte")
        << testKey << QByteArray::fromHex("00112233445566778899aabbccddfffe") << fox
        << QByteArray("15c36d1fc04165b91fcd194d99c98afbd146be7d3a90dd2a3c6ea0c376c6e9c4"
                      "ce50ed5ab39786e08bcce61a5bdb82d9");
    // NIST SP 800-38A F.5.1: the first block is the published CTR-AES128 result.
    QTest::newRow("NIST CTR-AES128 block 1")
        << QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c") << testIv
        << QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a")
        << QByteArray("874d6191b620e3261bef6864990db6ce263b6c2c7763417308b067c7ec4063be");
}

void tst_HxEncoder::knownVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipherHex);

    const QByteArray cipher = hxEncode(plain, key, iv);
    QCOMPARE(cipher.toHex(), cipherHex);
    // Padding is added at any length: 5 bytes give 16, 16 give 32, 40 give 48.
    QCOMPARE(cipher.size(), (plain.size() / 16 + 1) * 16);
    QCOMPARE(hxDecode(cipher, key, iv), plain);
}

void tst_HxEncoder::roundTripsEveryPaddingLength()
{
    // Data that itself ends like padding must survive: the pad byte is always added.
    for (int size = 0; size <= 40; ++size) {
        // For size 5 and last 3 the data ends in byte 3, followed by eleven pad bytes of value 11.
        // Size 0 has no last byte to set, so its 16 runs are the same.
        for (int last = 1; last <= 16; ++last) {
            QByteArray data(size, 'x');
            if (size > 0)
                data[size - 1] = char(last);
            const QByteArray cipher = hxEncode(data, testKey, testIv);
            QCOMPARE(cipher.size() % 16, 0);
            QVERIFY2(hxDecode(cipher, testKey, testIv) == data,
                     qPrintable(QStringLiteral("size %1, last byte %2").arg(size).arg(last)));
        }
    }
    // The same input gives the same output, as no random part goes into it.
    QCOMPARE(hxEncode(QByteArray("same"), testKey, testIv), hxEncode(QByteArray("same"), testKey, testIv));
    QCOMPARE(hxDecode(QByteArray(), testKey, testIv), QByteArray());
}

void tst_HxEncoder::longIvIsCutTo16Bytes()
{
    const QByteArray longIv = testIv + QByteArray("more");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("truncated"));
    const QByteArray cipher = hxEncode(QByteArray("hello"), testKey, longIv);
    QCOMPARE(cipher, hxEncode(QByteArray("hello"), testKey, testIv));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("truncated"));
    QCOMPARE(hxDecode(cipher, testKey, longIv), QByteArray("hello"));
}

// The key has to be 16 bytes exactly; an IV is refused only when it is shorter, since a longer one
// is cut.
void tst_HxEncoder::badKeyOrShortIvGivesNothing_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");

    QTest::newRow("15-byte key") << testKey.left(15) << testIv;
    QTest::newRow("17-byte key") << testKey + 'x' << testIv;
    QTest::newRow("empty key") << QByteArray() << testIv;
    QTest::newRow("15-byte IV") << testKey << testIv.left(15);
    QTest::newRow("empty IV") << testKey << QByteArray();
}

// The cipher would otherwise read key or counter bytes past the caller's buffer.
void tst_HxEncoder::badKeyOrShortIvGivesNothing()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be"));
    QCOMPARE(hxEncode(QByteArray("secret"), key, iv), QByteArray());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("must be"));
    // 32 bytes are two whole blocks, so the length of the input cannot be the reason for the empty
    // result.
    QCOMPARE(hxDecode(QByteArray(32, 'c'), key, iv), QByteArray());
}

// Decoding does not report a wrong key: it takes the last byte as a count of bytes to remove. The
// test works out the expected result for 511 wrong keys and needs all three outcomes to occur.
void tst_HxEncoder::wrongKeyUnpadsByTheLastByte()
{
    const QByteArray cipher = hxEncode(QByteArray("0123456789abcde"), testKey, testIv); // one block
    QCOMPARE(cipher.size(), 16);
    QSet<QString> seen;
    for (int k = 0; k < 512; ++k) {
        QByteArray wrongKey = testKey;
        // The low 8 bits of k go into the first byte, the ninth into the second; k = 256 gives 00
        // 01, the right key, and is skipped.
        wrongKey[0] = char(k & 0xff);
        wrongKey[1] = char(k >> 8);
        if (wrongKey == testKey)
            continue;
        // Enciphering the block itself yields its raw counter-mode decryption
        // in the first 16 bytes (counter mode is its own inverse).
        const QByteArray raw = hxEncode(cipher, wrongKey, testIv).left(16);
        // Bytes from 0x80 up become negative here and, like 0, take nothing off. A 3 leaves 13
        // bytes; 16 or more empties the block, as chop() stops at the start.
        const auto last = static_cast<signed char>(raw.at(15));
        QByteArray expected = raw;
        if (last > 0)
            expected.chop(last);
        QCOMPARE(hxDecode(cipher, wrongKey, testIv), expected);
        seen << (last <= 0 ? "unchanged" : last >= 16 ? "emptied" : "shortened");
    }
    // Shows that the loop reached each case; the keys are fixed, so the result does not vary
    // between runs.
    QCOMPARE(seen, (QSet<QString> {"unchanged", "emptied", "shortened"}));
}

void tst_HxEncoder::textForm()
{
    // Uses the library key, so the fixed strings below need a test process started without a key
    // setting in its environment.
    const QString encoded = hxEncode(sampleText);
    // Made with the built-in library key "MivonLiveCoreKey" as key and IV.
    QCOMPARE(encoded, QStringLiteral("FQo8RvtTqncGLU8Dma8KjKeB2Fmcgcp3GdlIZ0Y9mFp+4MRl6Cb7pZxlbItIoqMO"));
    QCOMPARE(hxDecode(encoded), sampleText);
    // Empty text is still one block of padding: 16 bytes, 24 Base64 characters.
    QCOMPARE(hxEncode(QString()), QStringLiteral("4KaMslPKlhV5UjI+uJMorA=="));
    QCOMPARE(hxDecode(QString()), QString());
    QCOMPARE(hxDecode(hxEncode(QByteArray("bytes"))), QByteArray("bytes"));
    QCOMPARE(hxEncode(QByteArray("bytes")),
             hxEncode(QByteArray("bytes"), QByteArray("MivonLiveCoreKey"), QByteArray("MivonLiveCoreKey")));
}

void tst_HxEncoder::textDecodeOfNonBase64DoesNotFail_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("punctuation only") << "!!!!";
    QTest::newRow("prose") << "not base64 at all ☺";
    QTest::newRow("one character") << "Q";
    // 20 characters decode to 15 bytes, one short of a block.
    QTest::newRow("truncated cipher") << "FQo8RvtTqncGLU8Dma8K";
}

void tst_HxEncoder::textDecodeOfNonBase64DoesNotFail()
{
    QFETCH(QString, text);
    const QString decoded = hxDecode(text);
    // The content is left open; only the size is bounded. Four characters give at most three
    // bytes, and no byte gives more than one UTF-16 unit.
    QVERIFY(decoded.size() <= text.size());
}

void tst_HxEncoder::libraryKeySetting_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    const QString builtIn
        = QStringLiteral("FQo8RvtTqncGLU8Dma8KjKeB2Fmcgcp3GdlIZ0Y9mFp+4MRl6Cb7pZxlbItIoqMO");
    const QString other = QStringLiteral("2YW0t+mxAxYVRM57EtnFre/EkXXGnfct4rtU18CLxyHar6Lc+Fi/t5TuJPnJpS9b");
    QTest::newRow("no setting") << QString() << QByteArray() << builtIn << false;
    QTest::newRow("environment") << "HX_ENCODER_KEY" << QByteArray("AnotherKey123456") << other << false;
    QTest::newRow("key file") << "HX_ENCODER_KEY_FILE" << QByteArray("AnotherKey123456\n") << other << false;
    QTest::newRow("key file with CR LF")
        << "HX_ENCODER_KEY_FILE" << QByteArray("AnotherKey123456\r\n") << other << false;
    QTest::newRow("too short") << "HX_ENCODER_KEY" << QByteArray("TooShortKey") << builtIn << true;
    QTest::newRow("not Latin-1") << "HX_ENCODER_KEY" << QByteArray("张三AnotherKey12") << builtIn << true;
    // An empty value makes the test leave the file out, so the path leads nowhere.
    QTest::newRow("missing key file") << "HX_ENCODER_KEY_FILE" << QByteArray() << builtIn << true;
}

// The key is read once per process, so each setting runs in a child process.
void tst_HxEncoder::libraryKeySetting()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings inherited from the caller's environment would otherwise decide the result in place
    // of the row.
    environment.remove("HX_ENCODER_KEY");
    environment.remove("HX_ENCODER_KEY_FILE");
    if (variable == "HX_ENCODER_KEY") {
        environment.insert(variable, QString::fromUtf8(value));
    } else if (variable == "HX_ENCODER_KEY_FILE") {
        const QString path = dir.filePath("encoder.key");
        if (!value.isEmpty()) {
            // Closed at the end of this block, so the content is written out before the child
            // starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(value);
        }
        environment.insert(variable, path);
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(encodeArgument)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), expected);
    const QByteArray errors = child.readAllStandardError();
    // Checked both ways: a fallback has to warn, and a valid setting must not.
    QCOMPARE(errors.contains("built-in key"), warns);
    // contains() is true for an empty array, so an empty value cannot be checked this way.
    if (variable == "HX_ENCODER_KEY" && !value.isEmpty())
        QVERIFY2(!errors.contains(value), "a rejected key must not be logged");
}

// Written by hand because the argument has to be seen before QTest parses the command line, which
// would refuse it as an unknown option.
int main(int argc, char **argv)
{
    if (argc == 2 && qstrcmp(argv[1], encodeArgument) == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%s\n", qPrintable(hxEncode(sampleText)));
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_HxEncoder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxencoder.moc"
