// HxTextDocument on the real text document of an HxTextEditor (offscreen):
// pictures with their thumbnails, faces, breaks and mentions, what a click
// finds, right-to-left marks, the modified flag and the message body.
#include "hxmessagecontent.h"
#include "hxossservice.h"
#include "hxtexteditortest.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

// Each test opens an editor window of its own and works on the files that the document writes
// below m_data. Source pictures go to m_sources, apart from the folder under test, so that folder
// listings show only what the document wrote.
class tst_HxTextDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pictureThumbnails_data();
    void pictureThumbnails();
    void picturesOfOneName();
    void missingPictureInsertsNothing();
    void facesAndBreaks();
    void mentionStaysInFolderAndComesBack();
    void mentionDrawnOnce();
    void mentionBaseline();
    void clickFindsTheCopy();
    void rightToLeftMarksDropped();
    void readingClearsModified();
    void messageRoundTrip();
    void imageInFirstLine();
    void bodyShownByTheChatRoom();

private:
    QString pictures() const { return m_data.path() + QStringLiteral("/mivon/pictures"); }
    QString source(const QString &name, const QImage &image);
    // Text that is not a JSON array gives an empty array, which then fails the comparison of the
    // caller.
    static QJsonArray json(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }

    QTemporaryDir m_data;
    QTemporaryDir m_sources;
};

// Sets the data folder before the first window is made. The bucket and end point become the host
// of the picture addresses the tests expect, "bucket.oss.example".
void tst_HxTextDocument::initTestCase()
{
    QVERIFY(m_data.isValid() && m_sources.isValid());
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    HxOssService::instance()->setBucketName(QStringLiteral("bucket"));
    HxOssService::instance()->setEndPoint(QStringLiteral("oss.example"));
}

// Runs before every test and every data row. The rows of pictureThumbnails all insert a
// "shot.png"; with an earlier row's copy still there, a different picture of that name would get a
// numbered name instead. The folder is not made again here, so the document has to create it.
void tst_HxTextDocument::init()
{
    QDir(pictures()).removeRecursively();
}

// The name may contain a folder, as in "a/1.png", which gives several sources of one file name.
// The suffix selects the picture format. A failed write is only logged, and the test then fails on
// its own checks.
QString tst_HxTextDocument::source(const QString &name, const QImage &image)
{
    const QString path = m_sources.path() + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path))
        qWarning() << "cannot write" << path;
    return path;
}

// Compares red, green and blue each on its own and ignores alpha.
static bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The rows expect thumbnails of at most 230x125. A picture larger both ways is first scaled by the
// smaller of its two factors, so that it still covers the area, and then cut; one that is larger
// in one direction only is cut without scaling.
void tst_HxTextDocument::pictureThumbnails_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    // Source pixels per thumbnail pixel: 0 for a cut without scaling.
    QTest::addColumn<double>("scale");
    // The factors are 1000/230 = 4.35 and 400/125 = 3.2; the smaller one gives about 312x125, of
    // which 230 columns are kept.
    QTest::newRow("1000x400: height 125, then cut") << QSize(1000, 400) << QSize(230, 125) << 400.0 / 125.0;
    // Here the width has the smaller factor, 460/230 = 2 against 3.2, which gives 230x200 and then
    // a cut to 125 rows.
    QTest::newRow("460x400: width 230, then cut") << QSize(460, 400) << QSize(230, 125) << 2.0;
    QTest::newRow("300x100: cut") << QSize(300, 100) << QSize(230, 100) << 0.0;
    QTest::newRow("100x300: cut") << QSize(100, 300) << QSize(100, 125) << 0.0;
    QTest::newRow("200x100: kept") << QSize(200, 100) << QSize(200, 100) << 0.0;
}

// Inserts one picture and checks the three files made from it, the full copy, the "_small"
// thumbnail and the framed "_bak", and then the tag in the text.
void tst_HxTextDocument::pictureThumbnails()
{
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    QFETCH(double, scale);
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QImage picture = hxGradientPicture(size.width(), size.height());
    // A file URL, as QML hands over what a file dialog chose.
    const QString path = source(QStringLiteral("in/shot.png"), picture);
    w.document->slotInsertImage(QUrl::fromLocalFile(path).toString());

    const QString copy = pictures() + QStringLiteral("/shot.png");
    QVERIFY(QFile::exists(copy));
    // Converted first, since images of different formats can compare as unequal even when they
    // look the same.
    QCOMPARE(QImage(copy).convertToFormat(QImage::Format_RGB32), picture);
    const QImage small
        = QImage(pictures() + QStringLiteral("/shot_small.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(small.size(), thumbnail);
    // Two opposite corners and an inner point show both the scale and that the cut keeps the top
    // left part. For 1000x400 the last thumbnail pixel (229,124) must match source pixel
    // (732,396).
    for (const QPoint &p : {QPoint(0, 0), QPoint(thumbnail.width() - 1, thumbnail.height() - 1),
                            QPoint(thumbnail.width() / 2, thumbnail.height() / 3)}) {
        const QRgb expected = scale == 0 ? picture.pixel(p)
                                         : picture.pixel(qMin(int(p.x() * scale), size.width() - 1),
                                                         qMin(int(p.y() * scale), size.height() - 1));
        // An unscaled cut must match exactly; scaling blends neighbouring pixels, so a small
        // difference is allowed there.
        QVERIFY2(near(small.pixel(p), expected, scale == 0 ? 0 : 12),
                 qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
    }

    const QImage framed
        = QImage(pictures() + QStringLiteral("/shot_bak.png")).convertToFormat(QImage::Format_RGB32);
    // The frame adds 5 pixels on every side, so 230x125 becomes 240x135. Thumbnail pixel (0,0)
    // lies at (5,5) and its last pixel at width - 6, height - 6.
    QCOMPARE(framed.size(), thumbnail + QSize(10, 10));
    QCOMPARE(framed.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(framed.pixel(framed.width() - 1, 0), qRgb(255, 255, 255));
    // A grey line runs inside the margin, between the white edge and the picture.
    QCOMPARE(framed.pixel(3, framed.height() / 2), qRgb(0xe6, 0xe6, 0xe6));
    QCOMPARE(framed.pixel(5, 5), small.pixel(0, 0));
    QCOMPARE(framed.pixel(framed.width() - 6, framed.height() - 6),
             small.pixel(small.width() - 1, small.height() - 1));

    // The text must show the thumbnail, not the full copy, with its size written out.
    const QString html = w.text->toHtml();
    QVERIFY2(html.contains(QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />")
                               .arg(QUrl::fromLocalFile(pictures() + "/shot_small.png").toString())
                               .arg(thumbnail.width())
                               .arg(thumbnail.height())),
             qPrintable(html));
}

// Inserts three files called "1.png" from different folders, of which the first and third have the
// same content. A new content under a used name gets "-2"; a known content uses the copy that is
// there.
void tst_HxTextDocument::picturesOfOneName()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    // Serves only as a template for size and format; its pixels are not set until the copies are
    // filled.
    const QImage red(40, 30, QImage::Format_RGB32);
    QImage first = red;
    first.fill(Qt::red);
    QImage second = red;
    second.fill(Qt::blue);
    w.document->slotInsertImage(source(QStringLiteral("a/1.png"), first));
    w.document->slotInsertImage(source(QStringLiteral("b/1.png"), second));
    w.document->slotInsertImage(source(QStringLiteral("c/1.png"), first));

    // Each picture shows itself; the same picture again shares its copy.
    QCOMPARE(QImage(pictures() + QStringLiteral("/1.png")).pixel(0, 0), QColor(Qt::red).rgb());
    QCOMPARE(QImage(pictures() + QStringLiteral("/1-2_small.png")).pixel(0, 0), QColor(Qt::blue).rgb());
    // A "1-3.png" would mean that the third picture was copied again instead of sharing the first
    // one's file.
    QVERIFY(!QFile::exists(pictures() + QStringLiteral("/1-3.png")));
    const QJsonArray body = json(w.document->slotHtmlToJson(w.document->htmlText()));
    QCOMPARE(body.size(), 3);
    // The entry holds the address of the thumbnail and then its width and height. The 40x30
    // picture is small enough to keep its size.
    QCOMPARE(body.at(1).toObject().value("data").toString(),
             QStringLiteral("https://bucket.oss.example/ChatPictures/1-2_small.png,40,30"));
    // One entry per picture in the text, in text order, so the shared file is listed twice.
    QCOMPARE(w.document->slotGetImageList(),
             (QStringList {pictures() + "/1_small.png", pictures() + "/1-2_small.png",
                           pictures() + "/1_small.png"}));
}

// Covers a path with no file and a file whose suffix says PNG but whose content is not a picture.
// Neither may leave an image tag behind, which would show as a broken picture.
void tst_HxTextDocument::missingPictureInsertsNothing()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.document->slotInsertImage(m_sources.path() + QStringLiteral("/none.png"));
    QFile notPicture(m_sources.path() + QStringLiteral("/text.png"));
    QVERIFY(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("no picture");
    // Closing writes the buffered bytes to disk before the document reads the file.
    notPicture.close();
    w.document->slotInsertImage(notPicture.fileName());
    QVERIFY(!w.text->toHtml().contains(QLatin1String("<img")));
}

// Faces are shown at 18x18 straight from their resource address. The break is a line separator
// within the paragraph, so the text stays a single block.
void tst_HxTextDocument::facesAndBreaks()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QString face = QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_3.png");
    w.document->slotInsertFace(face);
    w.document->slotInsertEnter();
    w.document->slotInsertFace(face);
    const QString html = w.text->toHtml();
    QCOMPARE(html.count(QStringLiteral("<img src=\"%1\" width=\"18\" height=\"18\" />").arg(face)), 2);
    QCOMPARE(w.text->blockCount(), 1);
    // The raw text keeps the object replacement character of each picture and the line separator,
    // which toPlainText() would turn into a newline.
    QCOMPARE(w.text->toRawText(),
             QString(QChar::ObjectReplacementCharacter) + QChar(QChar::LineSeparator)
                 + QChar(QChar::ObjectReplacementCharacter));
    QCOMPARE(html.count(QLatin1String("<br />")), 1);
}

// The picture of a mention is named after the user's name and id, joined by "_". The name's own
// "_", "/" and "." are percent-encoded, so a name cannot point to another folder and its "_" is
// not taken for the one before the id.
void tst_HxTextDocument::mentionStaysInFolderAndComesBack()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.document->slotInsertAt(QVariantMap {{"userName", "a_b/../c"}, {"userID", "7"}});
    QCOMPARE(QDir(pictures()).entryList(QDir::Files), QStringList {"a%5Fb%2F%2E%2E%2Fc_7.png"});
    // No file may appear one level above the pictures folder.
    QCOMPARE(QDir(m_data.path() + "/mivon").entryList(QDir::Files), QStringList());
    const QJsonArray body = json(w.document->slotHtmlToJson(w.document->htmlText()));
    // The message body gives the name back decoded, followed by a comma and the id.
    QCOMPARE(body, (QJsonArray {QJsonObject {{"data", "a_b/../c,7"}, {"type", "@"}}}));
}

// Swaps the drawn file for a green 3x3 marker and mentions the same user again. The marker must
// survive, which shows that an existing file is used and not drawn anew.
void tst_HxTextDocument::mentionDrawnOnce()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    const QVariantMap user {{"userName", "bob"}, {"userID", "12"}};
    w.document->slotInsertAt(user);
    const QString path = pictures() + QStringLiteral("/bob_12.png");
    QVERIFY(!QImage(path).isNull());
    QImage marker(3, 3, QImage::Format_ARGB32);
    marker.fill(Qt::green);
    QVERIFY(marker.save(path));
    w.document->slotInsertAt(user);
    QCOMPARE(QImage(path).size(), QSize(3, 3));
    // Both mentions refer to the one file; unlike faces and pictures, their tags carry no size.
    QCOMPARE(w.text->toHtml().count(
                 QStringLiteral("<img src=\"%1\" />").arg(QUrl::fromLocalFile(path).toString())),
             2);
}

// Top row with ink among the columns of the "@".
static int topOfAt(const QImage &image)
{
    // The font must be the one the mention is drawn with, since its "@" width limits the search.
    // Without that limit a taller letter further right could be found first.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(12);
    const int width = QFontMetrics(font).horizontalAdvance(QLatin1Char('@'));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            // Half-transparent edge pixels from smoothing do not count as ink.
            if (qAlpha(image.pixel(x, y)) > 128)
                return y;
        }
    }
    return -1;
}

// Compares a name without a descender to one with a "p". The "@" must start two pixels higher in
// the second picture, which makes room for the part of the "p" below the baseline.
void tst_HxTextDocument::mentionBaseline()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.document->slotInsertAt(QVariantMap {{"userName", "abc"}, {"userID", "1"}});
    w.document->slotInsertAt(QVariantMap {{"userName", "apc"}, {"userID", "2"}});
    const QImage plain(pictures() + QStringLiteral("/abc_1.png"));
    const QImage descending(pictures() + QStringLiteral("/apc_2.png"));
    QVERIFY(!plain.isNull() && !descending.isNull());
    QVERIFY(plain.hasAlphaChannel());
    // The top right corner is fully transparent, so the mention has no background of its own.
    QCOMPARE(qAlpha(plain.pixel(plain.width() - 1, 0)), 0);
    QVERIFY(topOfAt(plain) >= 0);
    QCOMPARE(topOfAt(plain) - topOfAt(descending), 2);
}

// A click on a thumbnail must give the path of the full copy. A click on a face, or on the empty
// corner of the 480x320 window, gives an empty string.
void tst_HxTextDocument::clickFindsTheCopy()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.document->slotInsertImage(source(QStringLiteral("pic.png"), hxGradientPicture(300, 200)));
    w.document->slotInsertFace(QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_1.png"));
    // The 300x200 source is shown as 230x125: scaled by 300/230 to about 230x153 and then cut. The
    // centre has to be worked out from that shown size.
    const QPoint picture = w.pictureCentre(0, QSize(230, 125));
    const QPoint face = w.pictureCentre(1, QSize(18, 18));
    QCOMPARE(w.document->slotImageClicked(picture.x(), picture.y()), pictures() + QStringLiteral("/pic.png"));
    QCOMPARE(w.document->slotImageClicked(face.x(), face.y()), QString());
    QCOMPARE(w.document->slotImageClicked(470, 310), QString());
}

// Setting the HTML already triggers the slot through the editor, so the marks must be gone before
// the test calls it itself.
void tst_HxTextDocument::rightToLeftMarksDropped()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    // The editor calls slotLeftToRight on every change of its text.
    w.text->setHtml(QString::fromUtf8("<p dir='rtl'>abc</p><p dir='rtl'>שלום</p>"));
    QVERIFY(!w.text->toHtml().contains(QLatin1String("dir='rtl'")));
    // A Hebrew paragraph without a fixed direction would count as right to left, so the direction
    // has to be set and not just cleared.
    QCOMPARE(w.text->lastBlock().textDirection(), Qt::LeftToRight);
    // A second run finds nothing to do and must not report a change. As the editor calls the slot
    // on every change, a needless one would call it again.
    QSignalSpy changes(w.text, &QTextDocument::contentsChanged);
    w.document->slotLeftToRight();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(w.text->toPlainText(), QString::fromUtf8("abc\nשלום"));
}

// Reading either property, the HTML or the plain text, resets the modified flag, so the flag tells
// whether the text changed since it was last read. The test sets it by hand before each read.
void tst_HxTextDocument::readingClearsModified()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.text->setModified(true);
    QVERIFY(w.document->htmlText().contains(QLatin1String("qrichtext")));
    QVERIFY(!w.text->isModified());
    w.text->setModified(true);
    QCOMPARE(w.document->plainText(), QString());
    QVERIFY(!w.text->isModified());
}

// Puts each kind of content into one text and expects the body in the same order. Each insertion
// has to leave the cursor behind itself, or the later parts would land in the wrong place.
void tst_HxTextDocument::messageRoundTrip()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.textArea->forceActiveFocus();
    hxType(w.window.data(), QStringLiteral("a<b"));
    w.document->slotInsertFace(QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_7.png"));
    w.document->slotInsertImage(source(QStringLiteral("photo.jpg"), hxGradientPicture(120, 90)));
    // The name has an underscore of its own, which must not be mistaken for the one before the id.
    w.document->slotInsertAt(QVariantMap {{"userName", QString::fromUtf8("李_四")}, {"userID", "42"}});
    w.document->slotInsertEnter();
    hxType(w.window.data(), QStringLiteral("x"));

    // Goes through the editor's QML function and not the document's slot, so the way from one to
    // the other is tested too.
    const QJsonArray body = json(w.call("htmlToJson").toString());
    // The typed "<" comes back escaped. The break between the mention and the "x" adds no entry.
    // The 120x90 picture keeps its size and its "jpg" suffix.
    const QJsonArray expected {
        QJsonObject {{"data", "a&lt;b"}, {"type", "text"}},
        QJsonObject {{"data", "face_7.png"}, {"type", "face"}},
        QJsonObject {{"data", "https://bucket.oss.example/ChatPictures/photo_small.jpg,120,90"},
                     {"type", "image"}},
        QJsonObject {{"data", QString::fromUtf8("李_四,42")}, {"type", "@"}},
        QJsonObject {{"data", "x"}, {"type", "text"}},
    };
    QCOMPARE(body, expected);
    // Only inserted pictures are listed; faces and mentions are images in the text as well but are
    // left out.
    QCOMPARE(w.call("getImageList").toStringList(), QStringList {pictures() + "/photo_small.jpg"});
}

// Checks an empty text, a face at the start and a face put into a text that already has a first
// line.
void tst_HxTextDocument::imageInFirstLine()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(!w.document->slotIsImageInFirstLine());
    w.document->slotInsertFace(QStringLiteral("qrc:/e/face_1.png"));
    QVERIFY(w.document->slotIsImageInFirstLine());
    // The break makes a second line in the same paragraph, so a picture in the first paragraph is
    // not enough for the answer to be true.
    w.text->setHtml(QStringLiteral("text<br />"));
    w.document->setCursorPosition(-1);
    w.document->slotInsertFace(QStringLiteral("qrc:/e/face_1.png"));
    QVERIFY(!w.document->slotIsImageInFirstLine());
}

// What the chat room makes of the body the editor sends: the mention's name
// and id whole, the picture from the same folder.
void tst_HxTextDocument::bodyShownByTheChatRoom()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    w.document->slotInsertAt(QVariantMap {{"userName", "a_b/../c"}, {"userID", "7"}});
    w.document->slotInsertImage(source(QStringLiteral("sent.png"), hxGradientPicture(80, 60)));
    // Feeds the body to the class that reads it in the chat room, so writer and reader must agree
    // on separators, encoding and file names.
    const HxMessageContent content
        = HxMessageContent::fromJson(json(w.call("htmlToJson").toString()), HxMessageContent::Teacher);
    QVERIFY2(content.body.startsWith(QStringLiteral("@a_b/../c ")), qPrintable(content.body));
    // The body names the picture by its web address, yet the text made from it shows the local
    // thumbnail.
    QVERIFY(content.body.contains(QUrl::fromLocalFile(pictures() + "/sent_small.png").toString()));
    QCOMPARE(content.atUserIDs, QStringList {"7"});
    // The list for viewing holds the full copy, without "_small", and the next check makes sure
    // that this file exists.
    QCOMPARE(content.pictures, QStringList {pictures() + "/sent.png"});
    QVERIFY(QFile::exists(content.pictures.first()));
}

QTEST_MAIN(tst_HxTextDocument)
#include "tst_hxtextdocument.moc"
