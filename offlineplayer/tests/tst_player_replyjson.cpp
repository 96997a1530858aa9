// The fast reader of lesson replies and data.json against QJsonDocument on
// the same texts: the same texts accepted, the same values read, and a
// member converted to int, text, double, boolean and variant text as
// QJsonValue converts it.
#include "hxplayerreplyjson_p.h"

#include <QtTest>

namespace {

// The object is the first level and the arrays make up the rest: nested(3) is {"a":[[]]}.
QByteArray nested(int depth)
{
    return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

} // namespace

class TestPlayerReplyJson : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQtReads_data();
    void readsAsQtReads();
    void gathersWhatMemberFinds_data();
    void gathersWhatMemberFinds();
    void recentStringsReadAsToString();
};

// The rows give only texts, with no expected values: what is right is whatever QJsonDocument makes
// of each. A new case therefore needs just a name and a text, and most use the member a, which the
// test reads back.
void TestPlayerReplyJson::readsAsQtReads_data()
{
    QTest::addColumn<QByteArray>("text");
    auto row = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text; };
    row("object", R"({"a":"x","b":[1,{"c":null}],"d":true})");
    row("array on top", R"([{"a":1}])");
    row("escapes", R"({"a":"\"\\\/\b\f\n\r\t\u00e9\u4e2d"})");
    row("utf-8", "{\"a\":\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"}");
    row("noncharacter", "{\"a\":\"\xef\xbf\xbe\"}");
    row("surrogate pair escape", R"({"a":"\ud83d\ude00"})");
    row("lone low surrogate escape", R"({"a":"\udc00x"})");
    row("lone high surrogate escape", R"({"a":"\ud800x"})");
    row("escaped nul", R"({"a":"x\u0000y"})");
    row("raw tab", "{\"a\":\"x\ty\"}");
    row("raw control character", "{\"a\":\"x\x01y\"}");
    // The size is given because a QByteArray made from a plain literal stops at the first zero
    // byte.
    row("nul in a string", QByteArray("{\"a\":\"x\0y\"}", 11));
    row("nul after the end", QByteArray("{\"a\":1}\0", 8));
    row("invalid utf-8", "{\"a\":\"\xff\"}");
    row("overlong utf-8", "{\"a\":\"\xc0\x80\"}");
    row("encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}");
    // Two of the three bytes of a character that stands whole in the utf-8 row.
    row("truncated utf-8", "{\"a\":\"\xe4\xb8\"}");
    row("byte order mark", "\xef\xbb\xbf{\"a\":1}");
    row("byte order mark alone", "\xef\xbb\xbf");
    row("trailing space", "{\"a\":1} \r\n\t");
    row("trailing garbage", "{\"a\":1} x");
    row("second document", "{\"a\":1}{}");
    row("scalar on top", "1");
    row("string on top", "\"a\"");
    row("empty", "");
    row("space only", "  ");
    row("unterminated", R"({"a":)");
    // Both readers must agree on which of the two members named a counts.
    row("duplicate members", R"({"a":1,"b":2,"a":"last"})");
    row("integer", R"({"a":2710})");
    row("negative zero", R"({"a":-0})");
    row("double negative zero", R"({"a":-0.0})");
    row("whole double", R"({"a":3.0})");
    row("whole exponent", R"({"a":1e15})");
    row("fraction", R"({"a":2.5})");
    row("small fraction", R"({"a":-1e-7})");
    row("beyond int", R"({"a":5000000000})");
    // The largest 64-bit integer; the next row is one more and no longer fits, where the reading
    // has to turn to a double.
    row("int64 max", R"({"a":9223372036854775807})");
    row("beyond int64", R"({"a":9223372036854775808})");
    row("below int64", R"({"a":-9223372036854775809})");
    row("thirty digits", R"({"a":123456789012345678901234567890})");
    row("point without digits", R"({"a":1.})");
    row("point then exponent", R"({"a":1.e5})");
    row("capital exponent", R"({"a":1E+2})");
    row("overflow", R"({"a":1e400})");
    row("underflow", R"({"a":1e-400})");
    row("zero underflow", R"({"a":0.0e-400})");
    row("minus alone", R"({"a":-})");
    row("leading zero", R"({"a":01})");
    row("number as text", R"({"a":"42"})");
    row("boolean", R"({"a":true})");
    row("null", R"({"a":null})");
    row("array member", R"({"a":[1]})");
    row("object member", R"({"a":{}})");
    row("empty text", R"({"a":""})");
    // One level apart, around the depth at which Qt's parser gives up.
    row("1024 deep", nested(1024));
    row("1025 deep", nested(1025));
}

void TestPlayerReplyJson::readsAsQtReads()
{
    QFETCH(QByteArray, text);
    const QJsonDocument qt = QJsonDocument::fromJson(text);
    HxPlayerReply::JsonDocument ours;
    // A text counts as accepted by Qt when the document is not null; both must accept it or both
    // refuse it. For a refused text there is nothing more to compare.
    QCOMPARE(ours.parse(text), !qt.isNull());
    if (qt.isNull())
        return;
    const QJsonValue expected = qt.isObject() ? QJsonValue(qt.object()) : QJsonValue(qt.array());
    QVERIFY(HxPlayerReply::sameAs(ours.root(), expected));
    // With an array on top object() is empty and this value is undefined, so member() has to treat
    // an array, like a missing name, as giving the defaults of each conversion.
    const QJsonValue a = qt.object().value(QLatin1String("a"));
    const HxPlayerReply::JsonValue *member = HxPlayerReply::member(&ours.root(), "a");
    QCOMPARE(HxPlayerReply::toInt(member), a.toInt());
    QCOMPARE(HxPlayerReply::toDouble(member), a.toDouble());
    QCOMPARE(HxPlayerReply::toBool(member), a.toBool());
    const QString string = HxPlayerReply::toString(member);
    QCOMPARE(string, a.toString());
    // QString compares a null and an empty text as equal, so the two are told apart separately,
    // here and for the variant text.
    QCOMPARE(string.isNull(), a.toString().isNull());
    // Differs from toString() for numbers and booleans: 2710 becomes "2710" here, while toString()
    // gives a null text.
    const QString variant = HxPlayerReply::toScalarVariant(member).toString();
    QCOMPARE(variant, a.toVariant().toString());
    QCOMPARE(variant.isNull(), a.toVariant().toString().isNull());
}

// Many members at once, against member() one at a time on the same object:
// names of one length, long names, duplicates, and more keys than fit the
// fast lookup.
void TestPlayerReplyJson::gathersWhatMemberFinds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    // The first three names all have 11 letters and two share the beginning "lesson_", so neither
    // the length nor the first letters settle a match.
    const QStringList lesson {"lesson_name", "lesson_type", "course_type",
                              "lesson_id",   "cid",         "url_download"};
    QTest::newRow("one length") << QByteArray(R"({"course_type":"2","lesson_type":"0","lesson_name":"n",)"
                                              R"("lesson_id":"7","x":1})")
                                << lesson;
    QTest::newRow("duplicates") << QByteArray(R"({"lesson_type":"0","cid":"k","lesson_type":"9","cid":2})")
                                << lesson;
    // Near misses: a shorter beginning, one letter too few, an empty name, and a different case.
    QTest::newRow("none of them") << QByteArray(R"({"lesson":"0","lesson_typ":"1","":"e","ciD":3})")
                                  << lesson;
    // The object lies inside an array, and gathering must not descend into it.
    QTest::newRow("not an object") << QByteArray(R"([{"cid":"k"}])") << lesson;
    const QString longName = QString("member_named_at_length_forty_______").leftJustified(40, 'x');
    // The text holds names of 40, 41 and 31 letters, each the beginning of the longer ones. The
    // name of 32 letters is asked for but absent, so it must find nothing.
    QTest::newRow("long names")
        << QStringLiteral(R"({"%1":1,"%1y":2,"%2":3})").arg(longName, longName.left(31)).toUtf8()
        << QStringList {longName, longName + "y", longName.left(31), longName.left(32)};
    QStringList many;
    QByteArray text = "{";
    for (int i = 0; i < 70; ++i) {
        many << QString("k%1").arg(i);
        // arg() fills both places of %1, giving "k5":5, for 5. After the loop k69 and k3 are added
        // a second time.
        text += QString(R"("k%1":%1,)").arg(i).toUtf8();
    }
    text += R"("k69":"last","k3":"again"})";
    QTest::newRow("seventy keys") << text << many;
}

void TestPlayerReplyJson::gathersWhatMemberFinds()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    HxPlayerReply::JsonDocument document;
    QVERIFY(document.parse(text));
    // Keeps the encoded names alive: the keys point into these arrays, so bytes must last until
    // the final comparison.
    QList<QByteArray> bytes;
    QVector<HxPlayerReply::Key> keys;
    for (const QString &name : names)
        bytes << name.toUtf8();
    for (const QByteArray &name : qAsConst(bytes))
        keys.append({name.constData(), unsigned(name.size())});
    QVector<const HxPlayerReply::JsonValue *> found(keys.size());
    HxPlayerReply::gather(&document.root(), keys.constData(), keys.size(), found.data());
    for (int i = 0; i < keys.size(); ++i) {
        const HxPlayerReply::JsonValue *expected
            = HxPlayerReply::member(&document.root(), keys[i].name, keys[i].size);
        // The pointers are compared, not the values, so with duplicates both ways must pick the
        // very same member.
        QVERIFY2(found[i] == expected, qPrintable(names[i]));
    }
}

// A run of values, repeated and not, each read through one RecentString.
void TestPlayerReplyJson::recentStringsReadAsToString()
{
    const QString longText = QString(70, 'x');
    // Neighbours are chosen to be confused: an empty text beside null, the number 3 beside the
    // text "3", 70 letters beside their first 64, a lone surrogate repeated. The last "0" returns
    // after other values have come between.
    const QByteArray text = "[\"0\",\"0\",\"1\",\"\",\"\",null,\"\",3,\"3\",\"" + longText.toUtf8() + "\",\""
        + longText.toUtf8() + "\",\"" + longText.left(64).toUtf8() + "\",\"" + longText.left(64).toUtf8()
        + "\",\"\\ud800\",\"\\ud800\",\"\u00e9\",\"\u00e9\",\"0\"]";
    HxPlayerReply::JsonDocument document;
    QVERIFY(document.parse(text));
    // One object serves the whole run, since what it keeps from one value is what could spoil the
    // next.
    HxPlayerReply::RecentString recent;
    int index = 0;
    for (const HxPlayerReply::JsonValue &value : HxPlayerReply::elements(&document.root())) {
        const QString expected = HxPlayerReply::toString(&value);
        const QString read = recent.of(&value);
        QVERIFY2(read == expected && read.isNull() == expected.isNull(), qPrintable(QString::number(index)));
        ++index;
    }
    // Makes sure the loop saw all 18 elements; a run cut short would otherwise pass unnoticed.
    QCOMPARE(index, 18);
    HxPlayerReply::RecentString built;
    // The same bytes twice, then a text of equal length that differs only in its last letter, then
    // an empty one.
    for (const QByteArray &bytes : {QByteArray("a_b"), QByteArray("a_b"), QByteArray("a_c"), QByteArray()})
        QCOMPARE(built.fromUtf8(bytes.constData(), bytes.size()), QString::fromUtf8(bytes));
}

QTEST_GUILESS_MAIN(TestPlayerReplyJson)
#include "tst_player_replyjson.moc"
