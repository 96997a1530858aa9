// The capture-device lists: the exact document, its buffer, and the SDK's
// XML document class underneath.
#include "cdevicelist.h"
#include "cxmldocument.h"
#include "mediasdk.h"

#include <QXmlStreamReader>
#include <QtTest>

#include <cstring>

namespace {

// Tests the capture-device lists from the bottom up: the document builder must give an exact text
// for given names, the two API calls must put such a document into the caller's buffer, and the
// XML class must report the right error for a bad text. Devices come from an environment variable
// that each API test sets for its own duration. The names are read back with Qt's parser, so an
// escaping error cannot cancel itself out between the SDK's own writer and reader. Each data
// function supplies the rows for the test function whose name it extends.
const char Declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Reads the names back with Qt's parser, which knows nothing of ours.
QStringList namesOf(const QByteArray &document, const QString &element, QString *error)
{
    // Names keep document order and duplicates stay, so a caller can compare the list directly
    // with the devices it configured.
    QStringList names;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        // Only start elements count. A self-closed element is reported as a start and an end, and
        // would otherwise be added twice.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            names << reader.attributes().value("name").toString();
    }
    // The error string is written only on failure, so callers pass in an empty one and take
    // emptiness as success. Names found before the error are still returned.
    if (reader.hasError())
        *error = reader.errorString();
    return names;
}

// Ties the variable to a scope: a failing QCOMPARE returns from the test early, and the destructor
// still removes the setting before the next row. It unsets the variable and does not restore an
// earlier value, and the environment belongs to the process, so two of these must not overlap.
class VirtualDevices
{
public:
    explicit VirtualDevices(const QByteArray &value) { qputenv("HX_CAPTURE_VIRTUAL", value); }
    ~VirtualDevices() { qunsetenv("HX_CAPTURE_VIRTUAL"); }
};

} // namespace

class TestDevices : public QObject
{
    Q_OBJECT

private slots:
    void document_data();
    void document();
    void api_data();
    void api();
    void api_neverWritesPastTheBuffer();

    void parse_data();
    void parse();
    void builder_keepsLayoutAndTree();
};

// The expected text is compared byte for byte, line ends included: a bare line feed after the
// declaration, but carriage return and line feed after the elements.
void TestDevices::document_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("expected");

    // Without children the root closes itself and has no separate end tag, though its line end
    // stays.
    QTest::newRow("no microphones") << "AudioCaptureSource" << QStringList()
                                    << QByteArray(Declaration) + "<CaptureDevices/>\r\n";
    QTest::newRow("one microphone") << "AudioCaptureSource" << QStringList {"Microphone (USB Audio)"}
                                    << QByteArray(Declaration)
            + "<CaptureDevices>\r\n"
              "<AudioCaptureSource name=\"Microphone (USB Audio)\"/>\r\n"
              "</CaptureDevices>\r\n";
    // Covers the five predefined entities in one name. The ampersand has to be handled first or in
    // the same pass, or the one in an already written &lt; would be escaped again to &amp;lt;.
    QTest::newRow("entities") << "AudioCaptureSource" << QStringList {"A & B <\"C\"> 'D'"}
                              << QByteArray(Declaration)
            + "<CaptureDevices>\r\n"
              "<AudioCaptureSource name=\"A &amp; B &lt;&quot;C&quot;&gt; &apos;D&apos;\"/>\r\n"
              "</CaptureDevices>\r\n";
    // The umlaut goes in as UTF-8 and must come out as the same two bytes, as the declaration
    // promises.
    QTest::newRow("desktop and cameras")
        << "VideoCaptureSource" << QStringList {"desktop", "Integrated Camera", "Kamera ü"}
        << QByteArray(Declaration)
            + "<CaptureDevices>\r\n"
              "<VideoCaptureSource name=\"desktop\"/>\r\n"
              "<VideoCaptureSource name=\"Integrated Camera\"/>\r\n"
              "<VideoCaptureSource name=\"Kamera \xC3\xBC\"/>\r\n"
              "</CaptureDevices>\r\n";
    // Bytes that no XML document may hold are replaced.
    QTest::newRow("control character and broken UTF-8")
        << "AudioCaptureSource" << QStringList {QString::fromLatin1("Mic\x01")}
        << QByteArray(Declaration)
            + "<CaptureDevices>\r\n"
              "<AudioCaptureSource name=\"Mic\xEF\xBF\xBD\"/>\r\n"
              "</CaptureDevices>\r\n";
}

void TestDevices::document()
{
    QFETCH(QString, element);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, expected);
    std::vector<std::string> list;
    for (const QString &name : names)
        list.push_back(name.toStdString());
    const std::string text = CDeviceList::Document(element.toLatin1().constData(), list);
    QCOMPARE(QByteArray::fromStdString(text), expected);
    QString error;
    // Reached only when the produced text equals the expected one, so parsing the expected text
    // vouches for both. The returned names are dropped here; only the error matters.
    namesOf(expected, element, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// The value "1" gives one virtual device of each kind, while a list gives name entries divided by
// semicolons, and "audio=" gives no microphone. The desktop leads the video list in each row, so
// that list is not empty even without a camera.
void TestDevices::api_data()
{
    QTest::addColumn<QByteArray>("devices");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<int>("audioResult");
    QTest::addColumn<QStringList>("video");

    QTest::newRow("none") << QByteArray("audio=") << QStringList() << -1 << QStringList {"desktop"};
    QTest::newRow("one each") << QByteArray("1") << QStringList {"Virtual Microphone"} << 0
                              << QStringList {"desktop", "Virtual Camera"};
    QTest::newRow("names to escape") << QByteArray("audio=Mic & Co;audio=\"Quoted\" <1>;video=Cam's")
                                     << QStringList {"Mic & Co", "\"Quoted\" <1>"} << 0
                                     << QStringList {"desktop", "Cam's"};
}

void TestDevices::api()
{
    QFETCH(QByteArray, devices);
    QFETCH(QStringList, audio);
    QFETCH(int, audioResult);
    QFETCH(QStringList, video);
    VirtualDevices on(devices);
    char buffer[4096];
    QString error;
    // An empty list is reported as -1, yet the buffer must still hold a complete document: the
    // checks below parse it in that row too and find no names.
    QCOMPARE(HX_GetAudioDev(buffer, sizeof buffer), audioResult);
    QCOMPARE(namesOf(buffer, "AudioCaptureSource", &error), audio);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(QByteArray(buffer).startsWith(Declaration));
    QCOMPARE(HX_GetVideoDev(buffer, sizeof buffer), 0);
    QCOMPARE(namesOf(buffer, "VideoCaptureSource", &error), video);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestDevices::api_neverWritesPastTheBuffer()
{
    VirtualDevices on("1");
    const QByteArray whole = QByteArray(Declaration)
        + "<CaptureDevices>\r\n"
          "<VideoCaptureSource name=\"desktop\"/>\r\n"
          "<VideoCaptureSource name=\"Virtual Camera\"/>\r\n"
          "</CaptureDevices>\r\n";
    // The size counts the terminating zero, so the smallest buffer that works is one byte longer
    // than the text.
    const int needed = whole.size() + 1;
    // The 16 extra bytes hold a marker character; any write beyond the size given to the call
    // would change them.
    std::vector<char> buffer(size_t(needed) + 16, '#');
    // Exactly large enough.
    QCOMPARE(HX_GetVideoDev(buffer.data(), needed), 0);
    // Building the QByteArray from a plain pointer stops at the first zero, so equality also
    // proves that the terminator stands right after the text.
    QCOMPARE(QByteArray(buffer.data()), whole);
    QCOMPARE(buffer[size_t(needed)], '#');
    // One byte short: nothing but an empty string, nothing after it.
    std::fill(buffer.begin(), buffer.end(), '#');
    // The text alone would fit here, but not its terminator. The call must give nothing, not a cut
    // document that a caller might try to parse.
    QCOMPARE(HX_GetVideoDev(buffer.data(), needed - 1), -1);
    QCOMPARE(buffer[0], '\0');
    QCOMPARE(buffer[1], '#');
    // One virtual microphone exists, so this -1 comes from the small size and not from an empty
    // list. Index 10 is the first byte outside the stated size.
    QCOMPARE(HX_GetAudioDev(buffer.data(), 10), -1);
    QCOMPARE(buffer[0], '\0');
    QCOMPARE(buffer[10], '#');
    // With a size of 0 there is no room even for the empty string, so only the result can be
    // checked.
    QCOMPARE(HX_GetAudioDev(buffer.data(), 0), -1);
    QCOMPARE(HX_GetAudioDev(nullptr, 100), -1);
    QCOMPARE(HX_GetVideoDev(nullptr, 100), -1);
}

void TestDevices::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("wellFormed");

    QTest::newRow("empty") << ""
                           << "Empty document" << false;
    // The CDATA section holds something that looks like a start tag. Read as markup, it would
    // leave an element without an end.
    QTest::newRow("well formed") << "<?xml version=\"1.0\"?>\n<a x='1'><b/><!-- c --><![CDATA[<d>]]></a>"
                                 << "" << true;
    // The internal subset has several closing angle brackets of its own, so the doctype does not
    // end at the first one.
    QTest::newRow("doctype with subset")
        << "<!DOCTYPE a [<!ELEMENT a (#PCDATA)> <!ATTLIST a x CDATA #IMPLIED>]><a>t</a>"
        << "" << true;
    // Offsets count from 0. The start tag is given by its opening bracket at 3, while 7 is the
    // slash of the end tag, whose bracket stands at 6.
    QTest::newRow("end tag of the parent")
        << "<a><b></a>"
        << "End tag 'a' at offset 7 does not match start tag 'b' at offset 3" << false;
    QTest::newRow("start tag only") << "<a>"
                                    << "Element 'a' at offset 0 not ended" << false;
    QTest::newRow("end tag only") << "</a>"
                                  << "No root element" << false;
    QTest::newRow("end tag without start") << "<r></x></r>"
                                           << "No start tag for end tag 'x' at offset 3" << false;
    QTest::newRow("two roots") << "<a/><b/>"
                               << "Root element has sibling" << false;
    QTest::newRow("only a declaration") << "<?xml version=\"1.0\"?>\n"
                                        << "No root element" << false;
    QTest::newRow("bad tag name") << "<r><1/></r>"
                                  << "Incorrect tag name character at offset 3" << false;
    QTest::newRow("bad comment") << "<r><!-x--></r>"
                                 << "Incorrect comment tag at offset 3" << false;
    QTest::newRow("bad declaration") << "<r><!x></r>"
                                     << "Incorrect ! tag at offset 3" << false;
    QTest::newRow("unterminated comment") << "<r/><!-- never"
                                          << "Comment at offset 4 unterminated" << false;
    // The quoted bracket does not close the tag, hence "unterminated" and not "not ended". The
    // last row is the counterpart, where the tag does close.
    QTest::newRow("unterminated tag") << "<r><a x='>'"
                                      << "Element tag at offset 3 unterminated" << false;
    QTest::newRow("unterminated CDATA") << "<r><![CDATA[x"
                                        << "CDATA Section at offset 3 unterminated" << false;
    QTest::newRow("quoted greater-than") << "<r x='>'/>"
                                         << "" << true;
}

void TestDevices::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(bool, wellFormed);
    CXmlDocument document;
    // A document that was never given a text must report the same as one given an empty text,
    // which the first row checks.
    QCOMPARE(QString::fromStdString(document.GetResult()), QString("Empty document"));
    document.SetText(text.toStdString());
    QCOMPARE(QString::fromStdString(document.GetResult()), result);
    QCOMPARE(document.IsWellFormed(), wellFormed);
}

void TestDevices::builder_keepsLayoutAndTree()
{
    CXmlDocument document;
    document.SetText("<r><a/>  \r\n</r>");
    QVERIFY(document.IsWellFormed());
    // A parent with start and end tags and no elements: before its end tag.
    CXmlDocument empty;
    empty.SetText("<r></r>");
    // Stepping in fails, so the position stays at the top level and the new element lands after
    // the root, not inside it.
    QVERIFY(empty.IntoElement() == false);
    empty.AddElement("r2");
    QCOMPARE(QString::fromStdString(empty.GetText()), QString("<r></r><r2/>\r\n"));

    CXmlDocument nested;
    nested.SetText("<?xml version=\"1.0\"?>\n");
    nested.AddElement("root");
    // An added element becomes the current one, so it can be entered at once and SetAttribute
    // applies to it without a search.
    nested.IntoElement();
    nested.AddElement("x");
    nested.SetAttribute("name", "1");
    nested.IntoElement();
    nested.AddElement("y");
    nested.SetAttribute("v", "a&b");
    // Setting the same attribute again must replace the whole old value, including whatever its
    // ampersand was written as, and must not add a second attribute.
    nested.SetAttribute("v", "c");
    QCOMPARE(
        QString::fromStdString(nested.GetText()),
        QString("<?xml version=\"1.0\"?>\n<root>\r\n<x name=\"1\">\r\n<y v=\"c\"/>\r\n</x>\r\n</root>\r\n"));
    // What was built parses as what it is.
    CXmlDocument again;
    again.SetText(nested.GetText());
    QVERIFY(again.IsWellFormed());
    QCOMPARE(QString::fromStdString(again.GetResult()), QString());
}

QTEST_GUILESS_MAIN(TestDevices)
#include "tst_mediasdk_devices.moc"
