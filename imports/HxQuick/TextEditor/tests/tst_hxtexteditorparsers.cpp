// The editor's parsers on their own: clipboard HTML into paste elements, the
// document's HTML into the message body, the rich-edit EditElement list, and
// the mention file names that carry a user's name and id.
#include "hxhtmlparser.h"
#include "hxhtmlparser_p.h"
#include "hxossservice.h"
#include "hxtexteditorglobal.h"
#include "hxxmlparser.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <htmlcxx/html/ParserDom.h>

// The tests feed the parsers strings and compare lists, with no window or clipboard. Most tests
// take their rows from the matching _data() slot. Results come as parallel lists, where entry n of
// one belongs to entry n of the other. Several tests first parse something else with the same
// parser, so anything left over from an earlier call would show up in the result.
class tst_HxTextEditorParsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clipboardHtml_data();
    void clipboardHtml();
    void documentToJson_data();
    void documentToJson();
    void jsonIsCompactWithDataFirst();
    void mentionFileNames_data();
    void mentionFileNames();
    void editElements_data();
    void editElements();
    void sameWalkAsHtmlcxxTree_data();
    void sameWalkAsHtmlcxxTree();
    void deepNestingEndsQuickly();

private:
    QTemporaryDir m_data;
    // Where the parser is expected to place thumbnails it lists for upload. It is only compared as
    // a path; no picture is ever written there.
    QString m_pictures;
};

// A copy of the head that the parser knows as kRichTextHead, compared with it in initTestCase().
// The match is exact, down to blanks and line breaks.
static const QString kHead = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'Microsoft YaHei'; font-size:9pt; font-weight:400; "
    "font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; "
    "text-indent:0px;\">");
static const QString kTail = QStringLiteral("</p></body></html>");
// Put together from the bucket and end point set in initTestCase(); changing either there breaks
// the expected addresses.
static const QString kBase = QStringLiteral("https://bucket.oss.example/ChatPictures");

void tst_HxTextEditorParsers::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    m_pictures = m_data.path() + QStringLiteral("/mivon/pictures");
    HxOssService::instance()->setBucketName(QStringLiteral("bucket"));
    HxOssService::instance()->setEndPoint(QStringLiteral("oss.example"));
    // Checked apart from the text, so a slip in this copy shows as a wrong length before the long
    // strings are compared.
    QCOMPARE(kHead.size(), 433);
    QCOMPARE(kRichTextHead, kHead);
}

void tst_HxTextEditorParsers::clipboardHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("values");
    const QString t = QStringLiteral("text");
    const QString i = QStringLiteral("image");

    // Image sources get forward slashes, while the blank in the file name stays. The line breaks
    // outside the markers add no text.
    QTest::newRow("fragment: text, then a Windows path")
        << "<html><body>\r\n<!--StartFragment-->abc<img src=\"C:\\Users\\t\\a b.png\"><!--EndFragment-->\r\n"
           "</body></html>"
        << QStringList {t, i} << QStringList {"abc", "C:/Users/t/a b.png"};
    // The marker is still found with a blank before its closing dashes, and the text on either
    // side of the fragment is dropped.
    QTest::newRow("spaced start marker")
        << "<body>head text<!--StartFragment -->x<!--EndFragment-->tail</body>" << QStringList {t}
        << QStringList {"x"};
    // An image without a source still yields an entry, with an empty value, so types and values
    // stay the same length.
    QTest::newRow("img in any case, line feeds in the tag")
        << "<!--StartFragment--><IMG\nSRC=\"a\\b.jpg\"\nwidth=3><Img src='c.png'><iMg "
           "alt=x><!--EndFragment-->"
        << QStringList {i, i, i} << QStringList {"a/b.jpg", "c.png", ""};
    // References such as &lt; are passed on undecoded. Tags and comments split the text but give
    // no entry of their own, hence two entries here.
    QTest::newRow("text raw, tags and comments add nothing")
        << "<!--StartFragment--><p>a&lt;b &amp; c&nbsp;</p><!-- note --><span>d</span><!--EndFragment-->"
        << QStringList {t, t} << QStringList {"a&lt;b &amp; c&nbsp;", "d"};
    QTest::newRow("no markers: all the text stays")
        << "<p>plain <b>bold</b></p>" << QStringList {t, t} << QStringList {"plain ", "bold"};
    // A missing start marker means from the beginning, so only the "b" after the end marker is
    // lost.
    QTest::newRow("only the end marker")
        << "a<img src=x.png><!--EndFragment-->b" << QStringList {t, i} << QStringList {"a", "x.png"};
    // A missing end marker means up to the end; the "a" before the start marker is lost.
    QTest::newRow("only the start marker")
        << "a<!--StartFragment-->b<img src=y.bmp>" << QStringList {t, i} << QStringList {"b", "y.bmp"};
    QTest::newRow("empty") << QString() << QStringList() << QStringList();
}

void tst_HxTextEditorParsers::clipboardHtml()
{
    QFETCH(QString, html);
    QFETCH(QStringList, types);
    QFETCH(QStringList, values);
    HxHtmlParser parser;
    // If parse() did not clear its lists, this picture and text would stand before the expected
    // ones.
    parser.parse(QStringLiteral("<img src=stale.png>stale"));
    parser.parse(html);
    QCOMPARE(parser.types(), types);
    QCOMPARE(parser.values(), values);
}

void tst_HxTextEditorParsers::documentToJson_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<QStringList>("images");
    const QString folder = QStringLiteral("file:///d/mivon/pictures/");

    QTest::newRow("text keeps its references")
        << kHead + "a&lt;b &amp;&nbsp;c" + kTail << QStringList {"text"}
        << QStringList {"a&lt;b &amp;&nbsp;c"} << QStringList();
    // The "\n" entry is the line break between the two paragraphs in the source. A <br /> only
    // splits the text: "two" and "three" become separate entries with nothing between them.
    QTest::newRow("paragraphs and line breaks")
        << kHead + "one</p>\n<p style=\" margin-top:0px;\">two<br />three" + kTail
        << QStringList {"text", "text", "text", "text"} << QStringList {"one", "\n", "two", "three"}
        << QStringList();
    // A thumbnail's data is its upload address, width and height joined by commas. Its local file
    // also goes into the image list, which stays empty for faces and mentions.
    QTest::newRow("picture thumbnail")
        << kHead + "<img src=\"" + folder + "shot_small.png\" width=\"230\" height=\"125\" />" + kTail
        << QStringList {"image"} << QStringList {kBase + "/shot_small.png,230,125"}
        << QStringList {"shot_small.png"};
    // Missing sizes leave their commas standing, so the data always splits into three fields.
    QTest::newRow("thumbnail without sizes, Windows path")
        << "<IMG SRC=\"C:\\Users\\me\\p_small.jpg\">" << QStringList {"image"}
        << QStringList {kBase + "/p_small.jpg,,"} << QStringList {"p_small.jpg"};
    QTest::newRow("face")
        << "<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_12.png\" width=\"18\" height=\"18\" />"
        << QStringList {"face"} << QStringList {"face_12.png"} << QStringList();
    // The last part of the file name is the id: bob_12.png becomes "bob,12".
    QTest::newRow("mention") << "<img src=\"" + folder + "bob_12.png\" />" << QStringList {"@"}
                             << QStringList {"bob,12"} << QStringList();
    // The file name holds literal percent signs, which fromLocalFile() encodes once more. Both
    // layers have to be undone to get back to "a_b/../c".
    QTest::newRow("mention of an encoded name")
        << "<img src=\"" + QUrl::fromLocalFile("/d/mivon/pictures/a%5Fb%2F%2E%2E%2Fc_7.png").toString()
            + "\" />"
        << QStringList {"@"} << QStringList {"a_b/../c,7"} << QStringList();
    // The folder contains "face_" and "_small", yet the picture is a mention: only the file name
    // counts.
    QTest::newRow("folder words do not decide the kind")
        << "<img src=\"file:///home/face_small/mivon/pictures/bob_3.png\" />" << QStringList {"@"}
        << QStringList {"bob,3"} << QStringList();
    // Only the editor's own head is recognised and left out, as the rows built with kHead show;
    // the style text of another head comes through as an entry.
    QTest::newRow("a foreign head leaks its style as text")
        << "<html><head><style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head>"
           "<body><p>x</p></body></html>"
        << QStringList {"text", "text"} << QStringList {"\np, li { white-space: pre-wrap; }\n", "x"}
        << QStringList();
}

void tst_HxTextEditorParsers::documentToJson()
{
    QFETCH(QString, html);
    QFETCH(QStringList, types);
    QFETCH(QStringList, data);
    QFETCH(QStringList, images);
    HxHtmlParser parser;
    // Leaves a picture in the image list, which the next call must drop.
    parser.htmlToJson(QStringLiteral("<img src=\"x_small.png\">"));
    const QJsonArray array = QJsonDocument::fromJson(parser.htmlToJson(html).toUtf8()).array();
    QStringList gotTypes;
    QStringList gotData;
    for (const QJsonValue &value : array) {
        // Exactly the two keys read below, so an added field would fail here.
        QCOMPARE(value.toObject().size(), 2);
        gotTypes << value.toObject().value("type").toString();
        gotData << value.toObject().value("data").toString();
    }
    QCOMPARE(gotTypes, types);
    QCOMPARE(gotData, data);
    QStringList expectedImages;
    // The list holds local paths, unlike the JSON, which carries the address after upload.
    for (const QString &name : images)
        expectedImages << m_pictures + QLatin1Char('/') + name;
    QCOMPARE(parser.imageList(), expectedImages);
}

// Compares the raw string, since documentToJson() parses the JSON first and would not notice added
// blanks or another order of keys.
void tst_HxTextEditorParsers::jsonIsCompactWithDataFirst()
{
    HxHtmlParser parser;
    QCOMPARE(
        parser.htmlToJson(kHead + "hi<img src=\"qrc:/e/face_1.png\" />" + kTail),
        QStringLiteral("[{\"data\":\"hi\",\"type\":\"text\"},{\"data\":\"face_1.png\",\"type\":\"face\"}]"));
    QCOMPARE(parser.htmlToJson(QString()), QStringLiteral("[]"));
}

void tst_HxTextEditorParsers::mentionFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain names as before") << "bob"
                                           << "12"
                                           << "bob_12.png";
    QTest::newRow("Chinese") << QString::fromUtf8("张三") << "9" << QString::fromUtf8("张三_9.png");
    // '_' parts the name from the id, so one inside the name is encoded; '/' and '.' are too, so
    // the result stays a single plain file name.
    QTest::newRow("climbing out") << "a_b/../c"
                                  << "7"
                                  << "a%5Fb%2F%2E%2E%2Fc_7.png";
    // The percent sign must be encoded as well, or a name that already contains "%5F" could not be
    // told from an encoded '_'. The blank stays as it is, and the id is encoded like the name.
    QTest::newRow("backslash and percent") << "x\\y 50%"
                                           << "a_1"
                                           << "x%5Cy 50%25_a%5F1.png";
    // Encoding the underscores breaks up "face_" and "_small", by which htmlToJson() would
    // otherwise take the picture for a face or a thumbnail.
    QTest::newRow("looks like a thumbnail or a face") << "face_1_small"
                                                      << "2"
                                                      << "face%5F1%5Fsmall_2.png";
    QTest::newRow("dots only") << ".."
                               << "."
                               << "%2E%2E_%2E.png";
    // An empty id still leaves the separator in place, so the name can be split again.
    QTest::newRow("control characters") << "a\nb"
                                        << ""
                                        << "a%0Ab_.png";
}

void tst_HxTextEditorParsers::mentionFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    QCOMPARE(mentionFileName(name, id), fileName);
    QVERIFY(!fileName.contains(QLatin1Char('/')));
    // The single '_' left is the separator; a second one would make the split ambiguous.
    QCOMPARE(fileName.count(QLatin1Char('_')), 1);

    // What the message carries for that picture, whatever folder holds it.
    HxHtmlParser parser;
    const QString source = QUrl::fromLocalFile("/any/where/" + fileName).toString();
    // The URL goes into an attribute, so characters with a meaning in HTML have to be escaped
    // first.
    const QString json = parser.htmlToJson("<img src=\"" + source.toHtmlEscaped() + "\" />");
    const QJsonObject mention = QJsonDocument::fromJson(json.toUtf8()).array().first().toObject();
    QCOMPARE(mention.value("type").toString(), QStringLiteral("@"));
    // The full round trip: name and id come back exactly as they went in, whatever the file name
    // had to encode.
    QCOMPARE(mention.value("data").toString(), name + QLatin1Char(',') + id);
}

void tst_HxTextEditorParsers::editElements_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("values");
    // The path keeps its backslashes here, unlike in the HTML parser, and the tag inside CDATA
    // stays as text.
    QTest::newRow("text and picture")
        << QByteArray("<Format><EditElement type=\"0\"><![CDATA[hi <b>]]></EditElement>"
                      "<EditElement type=\"1\" filepath=\"C:\\p\\a.png\"></EditElement></Format>")
            + '\0'
        << QStringList {"text", "image"} << QStringList {"hi <b>", "C:\\p\\a.png"};
    // A picture without a path gives an empty value; type 2 and an element without a type give
    // nothing.
    QTest::newRow("picture without a path, other types skipped")
        << QByteArray("<r><EditElement type=\"1\"/><EditElement type=\"2\" filepath=\"x\"/><EditElement/>"
                      "<EditElement type=\"0\">t</EditElement></r>")
            + '\0'
        << QStringList {"image", "text"} << QStringList {"", "t"};
    // What was complete before the error is kept. The text "b" is lost because its closing tag
    // does not match, and the picture after it is never reached.
    QTest::newRow("broken XML stops at the error")
        << QByteArray("<r><EditElement type=\"0\">a</EditElement><EditElement type=\"1\" filepath=\"p\"/>"
                      "<EditElement type=\"0\">b</Wrong><EditElement type=\"1\" filepath=\"late\"/></r>")
            + '\0'
        << QStringList {"text", "image"} << QStringList {"a", "p"};
    // Not even the "a" read before the child is kept, and parsing ends there, so the picture
    // behind it is missing too.
    QTest::newRow("a child element inside a text is an error")
        << QByteArray(
               "<r><EditElement type=\"0\">a<x/></EditElement><EditElement type=\"1\" filepath=\"q\"/></r>")
            + '\0'
        << QStringList() << QStringList();
    QTest::newRow("the last byte is the terminator")
        << QByteArray("<EditElement type=\"0\">ab</EditElement>X") << QStringList {"text"}
        << QStringList {"ab"};
    // Empty data has no terminator to take off and must simply give empty lists.
    QTest::newRow("nothing") << QByteArray() << QStringList() << QStringList();
}

void tst_HxTextEditorParsers::editElements()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, types);
    QFETCH(QStringList, values);
    HxXmlParser parser;
    // Fills the lists first, so the next parse() has to clear them.
    parser.parse(QByteArray("<EditElement type=\"0\">old</EditElement>") + '\0');
    parser.parse(data);
    QCOMPARE(parser.types(), types);
    QCOMPARE(parser.values(), values);
}

// The rows hold input only, since the stock library supplies the expected result. They are chosen
// for markup where building the tree is not obvious: crossed, unmatched, self-closed and broken
// tags.
void tst_HxTextEditorParsers::sameWalkAsHtmlcxxTree_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("closing an outer tag closes the inner") << "<p>a<b>c</p>d</b><img src=x>e";
    QTest::newRow("unmatched closing tags") << "</p>x</img></IMG><b></A>y";
    QTest::newRow("case and self-closing") << "<A>x</a><b/>y</b><br>z</br>";
    QTest::newRow("tables and comments") << "<table><tr><td>g<!--c--></table>h<!---->";
    QTest::newRow("editor markup") << kHead + "a<img src=\"f_small.png\" /></p>\n<p>b" + kTail;
    QTest::newRow("broken tags") << "<>< a><a</ b>&lt;<img src='a\nb'";
}

// Our reader keeps htmlcxx's tree flat; its walk must still be the one of
// the library's own tree.
void tst_HxTextEditorParsers::sameWalkAsHtmlcxxTree()
{
    QFETCH(QString, html);
    const std::string input = html.toStdString();
    QStringList expected;
    htmlcxx::HTML::ParserDom stock;
    const tree<htmlcxx::HTML::Node> &dom = stock.parseTree(input);
    for (auto it = dom.begin(); it != dom.end(); ++it) {
        // The first node is the root that the library adds itself; the flat walk does not hand it
        // out.
        if (it != dom.begin())
            expected << QString::fromStdString(it->text() + "|" + it->tagName() + "|"
                                               + std::to_string(it->isTag())
                                               + std::to_string(it->isComment()));
    }
    QStringList walked;
    HxFlatHtmlDom flat;
    // Each node is written down as its text, tag name and two flags, so "<b>" gives "<b>|b|10".
    // Comparing the lists checks content and order, but not depth.
    flat.walk(input, [&walked](htmlcxx::HTML::Node &node) {
        walked << QString::fromStdString(node.text() + "|" + node.tagName() + "|"
                                         + std::to_string(node.isTag()) + std::to_string(node.isComment()));
    });
    QCOMPARE(walked, expected);
}

void tst_HxTextEditorParsers::deepNestingEndsQuickly()
{
    // No </i> has a matching open tag. A parser that looked through all 200000 open tags for each
    // of them would take 200000 x 200000, or 40 billion, steps.
    const QString deep = QStringLiteral("<b>").repeated(200000) + QStringLiteral("</i>").repeated(200000)
        + QStringLiteral("<img src=\"z_small.png\">end");
    QElapsedTimer timer;
    // Started once the input is built, so the limit covers parse() and htmlToJson() together and
    // nothing else.
    timer.start();
    HxHtmlParser parser;
    parser.parse(deep);
    QCOMPARE(parser.types(), (QStringList {"image", "text"}));
    const QJsonArray array = QJsonDocument::fromJson(parser.htmlToJson(deep).toUtf8()).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.last().toObject().value("data").toString(), QStringLiteral("end"));
    // The stock tree needed minutes for a tenth of this.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

// A core application is enough here, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_HxTextEditorParsers)
#include "tst_hxtexteditorparsers.moc"
