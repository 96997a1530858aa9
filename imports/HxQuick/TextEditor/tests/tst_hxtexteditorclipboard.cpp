// Pasting through the real X11 clipboard (the runner's Xvfb): xclip, a
// second X client, offers one format at a time, as another program would;
// the test's own QMimeData offers several at once to show which one wins.
#include "hxossservice.h"
#include "hxtestlogcapture.h"
#include "hxtexteditortest.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>
#include <QWindow>

#include <functional>

// The tests that paste open a fresh HxEditorWindow, fill the clipboard, call slotPaste() and then
// read the document back as plain text and image names. offer() fills the clipboard from a foreign
// process with a single format, offerOwnData() from this process with as many as the test sets.
// Both return false on failure, so callers wrap them in QVERIFY and never paste stale data.
class tst_HxTextEditorClipboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void richEditFormat();
    void fileUrls();
    void clipboardHtml();
    void clipboardHtmlWithoutMarkers();
    void bitmap();
    void bitmapsOfOneSecond();
    void plainTextIsHtml();
    void richEditWinsOverTheRest();
    void pasteReplacesTheSelection();
    void canPaste();

private:
    // Makes xclip the clipboard's owner, offering data under one target.
    bool offer(const QByteArray &target, const QByteArray &data);
    // Saves image under m_files, in a subfolder if name holds one, and returns the full path, or
    // an empty string if saving failed.
    QString file(const QString &name, const QImage &image);
    QString pictures() const { return m_data.path() + QStringLiteral("/mivon/pictures"); }
    // The sources of the document's images in reading order, which is how the tests see what a
    // paste inserted.
    QStringList imageNames(const HxEditorWindow &w) const;

    // The data root is kept apart from m_files, which holds the source pictures: a file found
    // under pictures() can only have come there through a paste.
    QTemporaryDir m_data;
    QTemporaryDir m_files;
    // Owned here and null while no xclip is running; cleanup() ends the process and resets the
    // pointer.
    QProcess *m_xclip = nullptr;
};

void tst_HxTextEditorClipboard::initTestCase()
{
    QVERIFY(m_data.isValid() && m_files.isValid());
    // xclip talks to the X server, so with another platform plugin the editor would never see what
    // it offers.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // pictures() spells out the folder expected below this root, so the two must change together.
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    HxOssService::instance()->setBucketName(QStringLiteral("bucket"));
    HxOssService::instance()->setEndPoint(QStringLiteral("oss.example"));
}

void tst_HxTextEditorClipboard::init()
{
    // Leftovers would upset the tests that count files or expect exact names: bitmap() wants three
    // matching files and no more.
    QDir(pictures()).removeRecursively();
}

void tst_HxTextEditorClipboard::cleanup()
{
    // Runs after each test and also at the start of offer(), so it must cope with having no
    // process. Waiting after kill() makes sure that xclip is gone before its QProcess is deleted.
    if (m_xclip) {
        m_xclip->kill();
        m_xclip->waitForFinished();
        delete m_xclip;
        m_xclip = nullptr;
    }
    // Ending xclip does nothing about data this process has put on the clipboard itself; that goes
    // here.
    QGuiApplication::clipboard()->clear();
}

// Works in three steps: get rid of the former owner, write data to a file for xclip to read, then
// wait until Qt lists the new owner's format. Any step that fails or times out gives false.
bool tst_HxTextEditorClipboard::offer(const QByteArray &target, const QByteArray &data)
{
    cleanup();
    // Qt keeps the formats of the previous owner until it has seen that owner
    // go; the new xclip's must not be mistaken for them.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto ownerless = [clipboard] {
        const QMimeData *mime = clipboard->mimeData();
        return !mime || mime->formats().isEmpty();
    };
    // qWaitFor() keeps the event loop running, which Qt needs to hear of the change of owner; a
    // plain sleep would never see it.
    if (!QTest::qWaitFor(ownerless, 15000))
        return false;
    const QString path = m_files.path() + QStringLiteral("/offer");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        return false;
    // QFile buffers its writes, so the file has to be closed before xclip opens it.
    out.close();
    m_xclip = new QProcess;
    // Lets xclip's own error messages appear in the test's output.
    m_xclip->setProcessChannelMode(QProcess::ForwardedChannels);
    // With -quiet xclip stays in the foreground instead of forking, so m_xclip is the process that
    // owns the selection and killing it gives the selection up.
    m_xclip->start(QStringLiteral("xclip"),
                   {"-quiet", "-selection", "clipboard", "-t", QString::fromUtf8(target), "-i", path});
    if (!m_xclip->waitForStarted())
        return false;
    // Ours only once the X server says xclip owns the selection with our
    // target: formats still listed for the owner before (Qt learns of owner
    // changes late) would send the paste down another path.
    const QString format = target == "UTF8_STRING" ? QStringLiteral("text/plain") : QString::fromUtf8(target);
    // Qt lists the X target UTF8_STRING as text/plain, so that is the name to look for; other
    // targets are looked up under their own name.
    return QTest::qWaitFor(
        [clipboard, &format] {
            // Asked anew at each poll, since an object fetched earlier may be out of date or gone
            // once the owner has changed.
            const QMimeData *mime = clipboard->mimeData();
            return !clipboard->ownsClipboard() && mime && mime->formats().contains(format);
        },
        15000);
}

QString tst_HxTextEditorClipboard::file(const QString &name, const QImage &image)
{
    const QString path = m_files.path() + QLatin1Char('/') + name;
    // QImage::save() creates no folders, and names such as "wx/pic.png" need one.
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path) ? path : QString();
}

QStringList tst_HxTextEditorClipboard::imageNames(const HxEditorWindow &w) const
{
    QStringList names;
    for (QTextBlock block = w.text->begin(); block.isValid(); block = block.next()) {
        // An image is one character in the text, and the format of its fragment carries the
        // source, so the walk goes through the fragments of each block.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return names;
}

// Qt claims the selection with the time of the last X event it has seen. In
// a slow process that time can be older than xclip's claim, and the X server
// ignores the older one ("Cannot set X11 selection owner") for as long as no
// newer event comes: a property change on a window of ours brings one.
static void catchUpWithTheServerTime(QWindow *window, int attempt)
{
    // The attempt number makes each title differ from the one before, so the property really
    // changes.
    window->setTitle(QString::number(attempt));
    // The wait runs the event loop, so the event with the newer time arrives before the next
    // claim.
    QTest::qWait(100);
}

// Claims the clipboard for data built by make, up to 20 times with 100 ms between, so it gives up
// after about two seconds. It takes a function rather than an object because setMimeData() takes
// ownership: each attempt needs a new QMimeData.
static bool offerOwnData(const std::function<QMimeData *()> &make)
{
    QWindow stamp;
    // create() makes the native window without showing it, which is enough to receive property
    // events.
    stamp.create();
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Qt counts the clipboard as its own even when the server refused it.
        HxTestLogCapture log;
        QGuiApplication::clipboard()->setMimeData(make());
        // The log is new in each round, so a refusal met by an earlier attempt does not count
        // against this one.
        if (QGuiApplication::clipboard()->ownsClipboard()
            && log.count(QStringLiteral("Cannot set X11 selection owner")) == 0)
            return true;
        catchUpWithTheServerTime(&stamp, attempt);
    }
    return false;
}

// The form in which the document names a pasted picture: a file URL into folder. The caller passes
// the name with its "_small" already in it.
static QString smallUrl(const QString &folder, const QString &name)
{
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + name).toString();
}

void tst_HxTextEditorClipboard::richEditFormat()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QString picture = file(QStringLiteral("wx/pic.png"), hxGradientPicture(50, 40));
    // Type 0 carries text that is read as HTML even inside CDATA, so the tags around "hi" vanish;
    // type 1 names a picture file; type 2 must add nothing.
    const QByteArray xml
        = "<WeChatRichEditFormat><EditElement type=\"0\"><![CDATA[say <b>hi</b>]]></EditElement>"
          "<EditElement type=\"1\" filepath=\""
        + picture.toUtf8() + "\"></EditElement><EditElement type=\"2\"/></WeChatRichEditFormat>";
    // The rich-edit data ends with a NUL, which the parser expects as its terminator.
    QVERIFY(offer("application/x-qt-windows-mime;value=\"WeChat_RichEdit_Format\"", xml + '\0'));
    w.document->slotPaste();
    QCOMPARE(w.text->toPlainText(), QStringLiteral("say hi") + QChar(QChar::ObjectReplacementCharacter));
    // The document shows the thumbnail in the data folder, not the source: wx/pic.png comes out as
    // pic_small.png.
    QCOMPARE(imageNames(w), QStringList {smallUrl(pictures(), "pic_small.png")});
}

void tst_HxTextEditorClipboard::fileUrls()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    // One suffix in capitals and one spelt .jpeg: both must count as pictures and keep their
    // spelling in the thumbnail's name.
    const QString a = file(QStringLiteral("u/A.PNG"), hxGradientPicture(30, 20));
    const QString b = file(QStringLiteral("u/b.jpeg"), hxGradientPicture(30, 20));
    QFile text(m_files.path() + QStringLiteral("/u/notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // The text file stands between the two pictures, which shows that an entry passed over does
    // not end the list. Entries of text/uri-list end in CR LF.
    const QByteArray list = QUrl::fromLocalFile(a).toEncoded() + "\r\n"
        + QUrl::fromLocalFile(text.fileName()).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded()
        + "\r\n";
    QVERIFY(offer("text/uri-list", list));
    w.document->slotPaste();
    QCOMPARE(imageNames(w),
             (QStringList {smallUrl(pictures(), "A_small.PNG"), smallUrl(pictures(), "b_small.jpeg")}));
    // The text file is neither shown in the document nor copied to the data folder.
    QVERIFY(!QFile::exists(pictures() + QStringLiteral("/notes.txt")));
    QCOMPARE(w.text->toPlainText(), QString(2, QChar::ObjectReplacementCharacter));
}

void tst_HxTextEditorClipboard::clipboardHtml()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QString picture = file(QStringLiteral("h/photo.jpg"), hxGradientPicture(64, 48));
    // "before" and "after" lie outside the fragment markers and must not be pasted. Of the four
    // images only the face and the local photo survive; the web GIF and the SVG are dropped.
    const QByteArray html = "<html><body>before\r\n<!--StartFragment-->a&lt;b "
                            "<IMG src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_5.png\">"
                            "<img src=\""
        + QUrl::fromLocalFile(picture).toEncoded()
        + "\"><img src=\"https://example.com/banner.gif\"><img src=\"file:///x/logo.svg\"> end"
          "<!--EndFragment-->\r\nafter</body></html>";
    QVERIFY(offer("text/html", html));
    w.document->slotPaste();
    // Each text goes in as HTML of its own, so a leading blank is dropped.
    QCOMPARE(w.text->toPlainText(),
             QStringLiteral("a<b ") + QString(2, QChar::ObjectReplacementCharacter) + QStringLiteral("end"));
    // A face keeps its resource address, while the local photo is replaced by its thumbnail.
    QCOMPARE(imageNames(w),
             (QStringList {"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_5.png",
                           smallUrl(pictures(), "photo_small.jpg")}));
    // The clipboard gave the face no size, so the 18 by 18 comes from the paste.
    QVERIFY(w.text->toHtml().contains(QLatin1String("face_5.png\" width=\"18\" height=\"18\" />")));
}

void tst_HxTextEditorClipboard::clipboardHtmlWithoutMarkers()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(offer("text/html", "<meta charset=\"utf-8\"><p>copied <b>text</b></p>"));
    w.document->slotPaste();
    QCOMPARE(w.text->toPlainText(), QStringLiteral("copied text"));
}

void tst_HxTextEditorClipboard::bitmap()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QImage picture = hxGradientPicture(40, 30);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
    }
    QVERIFY(offer("image/png", png));
    // The file name carries whole seconds only. One second is taken off here and the milliseconds
    // are cut below, so a start at 12:00:05.700 accepts stamps from 12:00:04 on.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    w.document->slotPaste();
    // Sorted by name, '.' comes before '_', so the full picture is first, then "_bak", then
    // "_small"; the checks below rely on that order.
    const QStringList saved = QDir(pictures()).entryList({"brisek_*"}, QDir::Files, QDir::Name);
    QCOMPARE(saved.size(), 3);
    const QRegularExpressionMatch name
        = QRegularExpression(QStringLiteral("^brisek_(\\d{14})\\.png$")).match(saved.at(0));
    QVERIFY2(name.hasMatch(), qPrintable(saved.join(' ')));
    const QDateTime stamp = QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()) && stamp <= QDateTime::currentDateTime());
    QCOMPARE(saved.mid(1),
             (QStringList {"brisek_" + name.captured(1) + "_bak.png",
                           "brisek_" + name.captured(1) + "_small.png"}));
    // A loaded PNG may come back in another pixel format, and images of different formats never
    // compare equal, hence the conversion.
    QCOMPARE(QImage(pictures() + QLatin1Char('/') + saved.at(0)).convertToFormat(QImage::Format_RGB32),
             picture);
    QCOMPARE(imageNames(w), QStringList {smallUrl(pictures(), "brisek_" + name.captured(1) + "_small.png")});
}

// Names are stamped to the second, so two quick pastes could claim the same one. The second must
// not overwrite the first, or both images would show blue.
void tst_HxTextEditorClipboard::bitmapsOfOneSecond()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    for (const QImage &image : {red, blue}) {
        QVERIFY(offerOwnData([&] {
            auto *mime = new QMimeData;
            mime->setImageData(image);
            return mime;
        }));
        w.document->slotPaste();
    }
    const QStringList names = imageNames(w);
    QCOMPARE(names.size(), 2);
    QVERIFY(names.at(0) != names.at(1));
    // A plain colour survives scaling and PNG loses nothing, so one pixel of each thumbnail tells
    // which picture it holds.
    QCOMPARE(QImage(QUrl(names.at(0)).toLocalFile()).pixel(0, 0), QColor(Qt::red).rgb());
    QCOMPARE(QImage(QUrl(names.at(1)).toLocalFile()).pixel(0, 0), QColor(Qt::blue).rgb());
}

void tst_HxTextEditorClipboard::plainTextIsHtml()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(offer("UTF8_STRING", "1 <b>bold</b> &lt; 2"));
    w.document->slotPaste();
    QCOMPARE(w.text->toPlainText(), QStringLiteral("1 bold < 2"));
    QTextCursor cursor(w.text);
    // charFormat() describes the character before the cursor: in "1 bold < 2" position 3 lies just
    // after the 'b'.
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
}

void tst_HxTextEditorClipboard::richEditWinsOverTheRest()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    // All four formats are offered at once, each with its own text, so the pasted word tells which
    // one was taken.
    QVERIFY(offerOwnData([] {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("application/x-qt-windows-mime;value=\"WeChat_RichEdit_Format\""),
                      QByteArray("<f><EditElement type=\"0\">rich</EditElement></f>") + '\0');
        mime->setUrls({QUrl(QStringLiteral("https://example.com/"))});
        mime->setHtml(QStringLiteral("<!--StartFragment-->html<!--EndFragment-->"));
        mime->setText(QStringLiteral("text"));
        return mime;
    }));
    w.document->slotPaste();
    QCOMPARE(w.text->toPlainText(), QStringLiteral("rich"));

    // A web address among the URLs brings the clipboard's text instead.
    QVERIFY(offerOwnData([] {
        auto *urls = new QMimeData;
        urls->setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
        urls->setText(QStringLiteral("see https://example.com/a.png"));
        return urls;
    }));
    w.document->slotPaste();
    // The window is the same as before, so the second paste follows the "rich" of the first.
    QCOMPARE(w.text->toPlainText(), QStringLiteral("richsee https://example.com/a.png"));
}

void tst_HxTextEditorClipboard::pasteReplacesTheSelection()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.textArea->forceActiveFocus();
    hxType(w.window.data(), QStringLiteral("hello world"));
    // "hello " takes positions 0 to 5, so 6 to 11 covers exactly "world".
    QMetaObject::invokeMethod(w.textArea, "select", Q_ARG(int, 6), Q_ARG(int, 11));
    QVERIFY(offer("UTF8_STRING", "there"));
    w.document->slotPaste();
    QCOMPARE(w.text->toPlainText(), QStringLiteral("hello there"));
}

void tst_HxTextEditorClipboard::canPaste()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QGuiApplication::clipboard()->clear();
    QVERIFY(!w.document->slotCanPaste());
    QVERIFY(offer("UTF8_STRING", "x"));
    QVERIFY(w.document->slotCanPaste());
    // No such file is created here: a listed URL is enough for slotCanPaste() to say yes.
    QVERIFY(offer("text/uri-list", "file:///tmp/a.png\r\n"));
    QVERIFY(w.document->slotCanPaste());
}

QTEST_MAIN(tst_HxTextEditorClipboard)
#include "tst_hxtexteditorclipboard.moc"
