/*
 * Feeds JSON texts to hxParseJson() and checks both the document it returns and the
 * QJsonParseError it fills in. Three of the tests are tables: a function ending in _data adds the
 * rows, and QTest runs the function of the same name once per row. For accepted and refused texts
 * the expectation is computed at run time by QJsonDocument::fromJson(), so a row needs nothing but
 * the text; for repeated keys it stands in a second column. The remaining tests build their own
 * input to reach the limits of number size, nesting depth and object size.
 */
#include "hxjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The reader of outside JSON against Qt's own parser, which is what every
// caller was written for: the same document, the same number types, and a
// refusal wherever Qt refuses. Texts with a repeated key are not given to
// Qt's parser here, since it leaks them; their expected value is written out.
class TestHxJson : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQtReads_data();
    void readsAsQtReads();
    void refusesWhatQtRefuses_data();
    void refusesWhatQtRefuses();
    void repeatedKeysKeepTheLastValue_data();
    void repeatedKeysKeepTheLastValue();
    void integersPastDoublePrecision();
    void nestingLimit();
    void largeObject();
};

void TestHxJson::readsAsQtReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("message") << QByteArray(R"({"path":"live/chat","data":{"id":12,"msg":"你好"}})");
    QTest::newRow("array") << QByteArray(R"([1,"a",null,true,false,{},[]])");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("whitespace around") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] }\n ");
    // 9007199254740992 is 2^53, the bound up to which a double holds every whole number exactly.
    QTest::newRow("integers") << QByteArray(R"([0,-1,2147483648,9007199254740992,-9007199254740992])");
    // The first number is 2^63, one more than a signed 64-bit integer holds, and the second is
    // 2^64, so both have to be read as doubles.
    QTest::newRow("past 64 bits") << QByteArray(R"([9223372036854775808,18446744073709551616])");
    QTest::newRow("doubles") << QByteArray(R"([0.5,-1.25e3,1e2,3.0,1E-7,123456789.125])");
    QTest::newRow("escapes") << QByteArray(R"(["\"\\\/\b\f\n\r\t","\u00e9\u4f60\ud83d\ude00"])");
    // The escaped nul stands inside a key and at the end of a value, so code that took either for
    // a C string would cut it short.
    QTest::newRow("escaped nul") << QByteArray(R"({"a\u0000b":"c\u0000"})");
    QTest::newRow("keys out of order") << QByteArray(R"({"z":1,"a":2,"m":{"y":3,"b":4},"A":5,"é":6})");
    // The same character as the surrogate pair above, U+1F600, this time as its raw UTF-8 bytes.
    QTest::newRow("four-byte UTF-8") << QByteArray("{\"k\":\"\xF0\x9F\x98\x80\"}");
}

void TestHxJson::readsAsQtReads()
{
    QFETCH(QByteArray, text);
    QJsonParseError qtError;
    const QJsonDocument expected = QJsonDocument::fromJson(text, &qtError);
    // The row must be one that Qt accepts, otherwise the comparison below would be between two
    // null documents.
    QCOMPARE(qtError.error, QJsonParseError::NoError);
    QJsonParseError error;
    // Preset to a failure, so the check below passes only if hxParseJson() writes NoError itself
    // on success.
    error.error = QJsonParseError::IllegalValue;
    const QJsonDocument document = hxParseJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document, expected);
    QCOMPARE(document.toJson(QJsonDocument::Compact), expected.toJson(QJsonDocument::Compact));
    // The number types too: callers read integers with toInt/toInteger.
    const QVariant mine = document.toVariant();
    const QVariant qts = expected.toVariant();
    QCOMPARE(mine, qts);
}

void TestHxJson::refusesWhatQtRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n");
    QTest::newRow("bare number") << QByteArray("12");
    QTest::newRow("bare text") << QByteArray(R"("a")");
    QTest::newRow("unterminated object") << QByteArray(R"({"a":1)");
    QTest::newRow("unterminated array") << QByteArray("[1,2");
    QTest::newRow("unterminated string") << QByteArray(R"({"a":"b)");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("key not a string") << QByteArray("{a:1}");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("garbage after") << QByteArray("{} x");
    QTest::newRow("two documents") << QByteArray("{}{}");
    // The length is given because the constructor would otherwise stop at the nul and leave "{}",
    // which is a valid document.
    QTest::newRow("nul after") << QByteArray("{}\0x", 4);
    QTest::newRow("nul inside") << QByteArray("{\"a\":\"\0\"}", 8);
    QTest::newRow("bad hex escape") << QByteArray(R"(["\u12g4"])");
    // C3 opens a two-byte sequence, but 28 is a plain "(" and no continuation byte.
    QTest::newRow("invalid UTF-8") << QByteArray("[\"\xC3\x28\"]");
    // The largest double is about 1.8e308, so 1e400 has no finite value.
    QTest::newRow("overflowing number") << QByteArray("[1e400]");
    QTest::newRow("number without digits") << QByteArray("[-]");
    QTest::newRow("NaN") << QByteArray("[NaN]");
    QTest::newRow("single quotes") << QByteArray("{'a':1}");
}

void TestHxJson::refusesWhatQtRefuses()
{
    QFETCH(QByteArray, text);
    QJsonParseError qtError;
    QVERIFY(QJsonDocument::fromJson(text, &qtError).isNull());
    QVERIFY(qtError.error != QJsonParseError::NoError);
    QJsonParseError error;
    const QJsonDocument document = hxParseJson(text, &error);
    QVERIFY(document.isNull());
    QVERIFY(error.error != QJsonParseError::NoError);
    QVERIFY(!error.errorString().isEmpty());
    // The offset may equal the size: a text that breaks off has its error at the end, and for the
    // empty text 0 is the one value allowed.
    QVERIFY(error.offset >= 0 && error.offset <= text.size());
    QVERIFY(hxParseJson(text).isNull()); // without an error to fill in
}

// The "read" column is compared with compact output, so it must be written without spaces and with
// its keys in sorted order, as QJsonObject keeps them. "among others" therefore expects a, b, c
// although b comes first in the text.
void TestHxJson::repeatedKeysKeepTheLastValue_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("two") << QByteArray(R"({"a":1,"a":2})") << QByteArray(R"({"a":2})");
    QTest::newRow("empty key") << QByteArray(R"({"":1,"":"x","":null})") << QByteArray(R"({"":null})");
    QTest::newRow("among others") << QByteArray(R"({"b":1,"a":[1],"b":{"c":2},"a":"z","c":3})")
                                  << QByteArray(R"({"a":"z","b":{"c":2},"c":3})");
    // Two levels repeat the same key. The inner object becomes {"k":3}, and that object then
    // replaces the 1 stored earlier under the outer "k".
    QTest::newRow("nested") << QByteArray(R"({"d":{"k":1,"k":{"k":2,"k":3}}})")
                            << QByteArray(R"({"d":{"k":{"k":3}}})");
    // A repetition counts within one object: the x of the second element leaves the x of the first
    // alone.
    QTest::newRow("in an array") << QByteArray(R"([{"x":1,"x":2},{"x":3}])")
                                 << QByteArray(R"([{"x":2},{"x":3}])");
    QTest::newRow("escaped twin") << QByteArray(R"({"a":1,"b":0,"\u0061":2})") << QByteArray(R"({"a":2,"b":0})");
    // Nine different keys come before the repetition, and the tenth entry goes back to the very
    // first of them.
    QTest::newRow("late in a wide object")
        << QByteArray(R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k0":9})")
        << QByteArray(R"({"k0":9,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8})");
}

void TestHxJson::repeatedKeysKeepTheLastValue()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, read);
    QJsonParseError error;
    const QJsonDocument document = hxParseJson(text, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.toJson(QJsonDocument::Compact), read);
}

void TestHxJson::integersPastDoublePrecision()
{
    // Stored by QJsonValue as the nearest double: no id of the system comes
    // near, and JavaScript, which reads them too, would do the same.
    const QJsonArray array = hxParseJson("[9223372036854775807,-9223372036854775808,1e300]").array();
    QCOMPARE(array.size(), 3);
    // The literal is rounded in the same way: 2^63 - 1 has no double of its own, and the nearest
    // one is 2^63.
    QCOMPARE(array.at(0).toDouble(), 9223372036854775807.0);
    QCOMPARE(array.at(1).toDouble(), -9223372036854775808.0);
    QCOMPARE(array.at(2).toDouble(), 1e300);
}

// The lambda writes depth opening brackets and as many closing ones, so nested(2) is "[[]]". Qt's
// own limit is checked first; should Qt change it, that half fails and shows that the expectation
// has moved, not hxParseJson().
void TestHxJson::nestingLimit()
{
    // Qt reads 1024 levels and refuses a 1025th.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    QJsonParseError qtError;
    QVERIFY(!QJsonDocument::fromJson(nested(1024), &qtError).isNull());
    QVERIFY(QJsonDocument::fromJson(nested(1025), &qtError).isNull());
    QCOMPARE(qtError.error, QJsonParseError::DeepNesting);

    QJsonParseError error;
    QVERIFY(!hxParseJson(nested(1024), &error).isNull());
    QCOMPARE(hxParseJson(nested(1025), &error), QJsonDocument());
    QCOMPARE(error.error, QJsonParseError::DeepNesting);
    // Far deeper than any stack would take if the reading recursed.
    QVERIFY(hxParseJson(nested(4 * 1024 * 1024), &error).isNull());
    QCOMPARE(error.error, QJsonParseError::DeepNesting);
}

// Key and value are the same number in each pair, so looking up "4711" must give 4711. The keys
// are distinct, which allows the final comparison with Qt's parser.
void TestHxJson::largeObject()
{
    // A message as large as the MQTT service takes, of distinct keys in
    // falling order: the worst case for building an object key by key.
    QByteArray text = "{";
    for (int i = 99999; i >= 0; --i)
        text += '"' + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    // Takes off the comma after the last pair, since a trailing comma makes the text invalid.
    text.chop(1);
    text += '}';
    const QJsonDocument document = hxParseJson(text);
    QCOMPARE(document.object().size(), 100000);
    QCOMPARE(document.object().value(QLatin1String("4711")).toInt(), 4711);
    QCOMPARE(document, QJsonDocument::fromJson(text));
}

QTEST_GUILESS_MAIN(TestHxJson)
#include "tst_hxjson.moc"
