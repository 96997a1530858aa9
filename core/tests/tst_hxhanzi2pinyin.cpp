/*
 * Checks the conversion of Chinese characters to pinyin, where the result lists alternative
 * readings of the whole text, separated by slashes. A table of rows fixes the order of the
 * readings and what happens to characters without one; another test walks through the range U+4E00
 * to U+9FA5. The rest covers the bound on combinations, lone surrogates and the call by name that
 * QML uses. One converter serves all tests.
 */
#include <hxhanzi2pinyin.h>

#include <QRegularExpression>
#include <QtTest>

class tst_HxHanzi2Pinyin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convert_data();
    void convert();
    void everyTableEntryIsPlainPinyin();
    void combinationsAreBounded();
    void brokenUtf16DoesNotFail();
    void invokableFromQml();

private:
    HxHanzi2Pinyin m_converter;
};

void tst_HxHanzi2Pinyin::convert_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Rows of the reading table that names are known to sort by.
    QTest::newRow("U+4E00") << QStringLiteral("一") << "yi";
    QTest::newRow("U+4E01") << QStringLiteral("丁") << "ding";
    QTest::newRow("U+4E09") << QStringLiteral("三") << "san";
    QTest::newRow("U+4E50") << QStringLiteral("乐") << "yue/le";
    QTest::newRow("U+5F20") << QStringLiteral("张") << "zhang";
    QTest::newRow("U+597D") << QStringLiteral("好") << "hao";
    QTest::newRow("U+884C") << QStringLiteral("行") << "xing/hang";
    QTest::newRow("U+91CD") << QStringLiteral("重") << "zhong/chong";
    QTest::newRow("U+957F") << QStringLiteral("长") << "chang/zhang";
    QTest::newRow("U+9FA5 last") << QStringLiteral("龥") << "yue";
    // Repeats in the table are passed on, not merged.
    QTest::newRow("U+55CE repeats") << QStringLiteral("嗎") << "ma/ma";
    QTest::newRow("U+9022 keeps both readings") << QStringLiteral("逢") << "pang/feng";
    QTest::newRow("U+7AD3 six readings") << QStringLiteral("竓") << "qian/fen/zhi/yi/gong/sheng";
    // An empty entry adds nothing to the result, while characters outside the range are copied as
    // they are.
    QTest::newRow("U+4E06 empty entry") << QStringLiteral("张\u4E06") << "zhang";
    QTest::newRow("U+4DFF before the table") << QStringLiteral("\u4DFF") << QStringLiteral("\u4DFF");
    QTest::newRow("U+9FA6 after the table") << QStringLiteral("\u9FA6") << QStringLiteral("\u9FA6");

    QTest::newRow("plain letters and digits") << "Tom2"
                                              << "Tom2";
    QTest::newRow("space takes the long way") << "Tom 2"
                                              << "Tom 2";
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two characters") << QStringLiteral("张三") << "zhangsan";
    // Two by two readings give four results, with the last character changing fastest.
    QTest::newRow("two polyphones") << QStringLiteral("长乐") << "changyue/changle/zhangyue/zhangle";
    QTest::newRow("polyphone last") << QStringLiteral("张长") << "zhangchang/zhangzhang";
    QTest::newRow("Latin first") << QStringLiteral("A长") << "Achang/Azhang";
    QTest::newRow("three by two") << QStringLiteral("单长")
                                  << "danchang/danzhang/chanchang/chanzhang/shanchang/shanzhang";
    // The emoji is a surrogate pair and has to be copied whole.
    QTest::newRow("emoji in every combination") << QStringLiteral("长😀") << QStringLiteral("chang😀/zhang😀");
    QTest::newRow("punctuation and digits") << QStringLiteral("王五-3号") << QStringLiteral("wangwu-3hao");
}

void tst_HxHanzi2Pinyin::convert()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(m_converter.convertHanzi2Pinyin(input), expected);
}

void tst_HxHanzi2Pinyin::everyTableEntryIsPlainPinyin()
{
    // One or more readings in lower-case letters, each with an optional ^ at its end; tone marks,
    // digits or spaces would fail.
    const QRegularExpression pinyin(QStringLiteral("^([a-z]+\\^?)(/[a-z]+\\^?)*$"));
    int empty = 0;
    int polyphones = 0;
    // The end is included: 20902 characters. Empty entries are counted and skipped, since the
    // pattern needs at least one letter.
    for (char16_t u = 0x4E00; u <= 0x9FA5; ++u) {
        const QString result = m_converter.convertHanzi2Pinyin(QString(QChar(u)));
        if (result.isEmpty()) {
            ++empty;
            continue;
        }
        QVERIFY2(pinyin.match(result).hasMatch(),
                 qPrintable(QStringLiteral("U+%1: %2").arg(u, 4, 16).arg(result)));
        polyphones += result.contains('/');
    }
    // Loose bounds that would still catch a table with many entries lost.
    QVERIFY2(empty < 50, qPrintable(QString::number(empty)));
    QVERIFY2(polyphones > 300, qPrintable(QString::number(polyphones)));
    QCOMPARE(m_converter.convertHanzi2Pinyin(QStringLiteral("欸")).left(2), QStringLiteral("ai"));
}

void tst_HxHanzi2Pinyin::combinationsAreBounded()
{
    static_assert(HxHanzi2Pinyin::MaxCombinations == 64, "the bound the tests below are written for");
    // Six two-reading characters make 64 combinations; the four after them
    // would make 1024 and give their first reading only.
    const QString ten(10, QChar(0x957F));
    const QStringList combinations = m_converter.convertHanzi2Pinyin(ten).split('/');
    QCOMPARE(combinations.size(), 64);
    // The first result takes each first reading. In the last, the six multiplied characters take
    // their second and the four beyond the bound keep their first.
    QCOMPARE(combinations.first(), QString("chang").repeated(10));
    QCOMPARE(combinations.last(), QString("zhang").repeated(6) + QString("chang").repeated(4));
    QCOMPARE(QSet<QString>(combinations.begin(), combinations.end()).size(), 64);

    // A three-reading character that would pass the bound is cut as well.
    const QStringList cut
        = m_converter.convertHanzi2Pinyin(QString(6, QChar(0x957F)) + QStringLiteral("单")).split('/');
    // 64 times 3 would be 192, so the seventh character gives its first reading only.
    QCOMPARE(cut.size(), 64);
    QVERIFY(cut.last().endsWith("dan"));

    // A long pasted text of polyphones stays linear in its length.
    const QString longText(20000, QChar(0x884C));
    const QString result = m_converter.convertHanzi2Pinyin(longText);
    // 64 results have 63 slashes between them. Each is 80000 letters long, 24 from the first six
    // characters and 79976 from the rest.
    QCOMPARE(result.count('/'), 63);
    QCOMPARE(result.size(), 64 * (6 * 4 + 19994 * 4) + 63); // "xing"/"hang" are four letters each
}

void tst_HxHanzi2Pinyin::brokenUtf16DoesNotFail()
{
    QString broken = QStringLiteral("张");
    broken.prepend(QChar(0xD800)); // a lone high surrogate
    broken.append(QChar(0xDC00)); // and a lone low one
    // As in the text's UTF-8 form, each lone surrogate reads as '?'.
    QCOMPARE(m_converter.convertHanzi2Pinyin(broken), QStringLiteral("?zhang?"));
}

void tst_HxHanzi2Pinyin::invokableFromQml()
{
    QString result;
    // The name is looked up at run time, so renaming the method breaks this call without a compile
    // error.
    QVERIFY(QMetaObject::invokeMethod(&m_converter, "convertHanzi2Pinyin", Q_RETURN_ARG(QString, result),
                                      Q_ARG(QString, QStringLiteral("张三"))));
    QCOMPARE(result, QStringLiteral("zhangsan"));
}

QTEST_GUILESS_MAIN(tst_HxHanzi2Pinyin)
#include "tst_hxhanzi2pinyin.moc"
