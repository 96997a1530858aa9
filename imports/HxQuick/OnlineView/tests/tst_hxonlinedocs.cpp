// The document list, its documents and their pages over real folders of
// page pictures that the tests write.
#include "hxonlinedocs.h"
#include "hxonlinedocsinfo.h"
#include "hxonlinepageinfo.h"
#include "hxonlineviewtest.h"

#include <hxtestlogcapture.h>

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Asks the model as a view would, so the role number has to be the one under which the list model
// hands out its objects.
HxOnlinePageInfo *pageOf(HxOnlineDocsInfo *doc, int row)
{
    QAbstractListModel *model = doc->pageInfos();
    return model->data(model->index(row, 0), Qt::UserRole + 2).value<HxOnlinePageInfo *>();
}

QStringList pageNames(HxOnlineDocsInfo *doc)
{
    QStringList names;
    for (int row = 0; row < doc->pageInfos()->rowCount(); ++row)
        names << pageOf(doc, row)->name();
    return names;
}

// One flag per row in list order, so a comparison checks both that the right document is active
// and that no other one is.
QList<bool> activeFlags(const HxOnlineDocs &docs)
{
    QList<bool> flags;
    for (int row = 0; row < docs.docsInfos()->rowCount(); ++row)
        flags << docs.docsInfo(row)->active();
    return flags;
}

} // namespace

// Runs the list and its documents without a window. Tests that need pages write real pictures
// first; the others use paths that lead nowhere, or none, and rely on the announced page number
// alone.
class tst_HxOnlineDocs : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loadAddsSwitchesAndHides();
    void hiddenDocumentStaysHiddenWhenLoadedAgain();
    void countZeroForgetsTheCurrentDocument();
    void pagesInNameOrderWithoutSmallPictures();
    void missingOrEmptyFolderGivesNoPages_data();
    void missingOrEmptyFolderGivesNoPages();
    void incompleteFolderIsRetriedUntilComplete();
    void pictureDocumentSteps();
    void presentationStepsItsAnimation();
    void thumbnailChoiceMovesThePresentation();
    void removeCurrentDoc_data();
    void removeCurrentDoc();
    void conversionAddress_data();
    void conversionAddress();
    void conversionAddressOnActivation();
    void fileUrlIsAProperFileUrl_data();
    void fileUrlIsAProperFileUrl();
};

// Runs before each test and each data row, so the host that a conversionAddress row sets does not
// reach the next one.
void tst_HxOnlineDocs::init()
{
    qputenv("HX_CONVERT_HOST", "convert.test:8443");
}

void tst_HxOnlineDocs::loadAddsSwitchesAndHides()
{
    hxtest::PageFolder a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.writePages(hxtest::pageColours(2)));
    QVERIFY(b.writePages(hxtest::pageColours(3)));
    HxOnlineDocs docs;
    QSignalSpy current(&docs, &HxOnlineDocs::currentIndexChanged);
    QCOMPARE(docs.currentIndex(), -1);
    QVERIFY(docs.canShow());

    docs.load(a.path(), QStringLiteral("http://files/a.pdf"), QStringLiteral("a.pdf"), 2);
    // The number equals the pictures written, so the folder counts as complete at once and no
    // retry is needed.
    docs.load(b.path(), QStringLiteral("http://files/b.pdf"), QStringLiteral("b.pdf"), 3);
    QCOMPARE(docs.count(), 2);
    QCOMPARE(docs.currentIndex(), 1);
    // Opening b has to take the active flag from a.
    QCOMPARE(activeFlags(docs), QList<bool>({false, true}));
    QCOMPARE(docs.docsInfo(1)->count(), 3);
    QCOMPARE(docs.docsInfo(1)->currentIndex(), 0);
    QCOMPARE(docs.docsInfo(1)->imageSource(), b.file(QStringLiteral("page1.png")));

    // Already open: a switch, no second entry.
    current.clear();
    docs.load(a.path(), QStringLiteral("http://files/a.pdf"), QStringLiteral("a.pdf"), 2);
    QCOMPARE(docs.count(), 2);
    QCOMPARE(docs.docsInfos()->rowCount(), 2);
    QCOMPARE(docs.currentIndex(), 0);
    // Switching back moves the index from 1 to 0 with a single signal.
    QCOMPARE(current.count(), 1);
    QCOMPARE(activeFlags(docs), QList<bool>({true, false}));

    // No pages announced for a new file: nothing added, the view hidden.
    QSignalSpy canShow(&docs, &HxOnlineDocs::canShowChanged);
    docs.load(QStringLiteral("/nowhere/new"), QString(), QStringLiteral("new.pdf"), 0);
    QCOMPARE(docs.count(), 2);
    QVERIFY(!docs.canShow());
    QCOMPARE(canShow.count(), 1);
    // The index that was current when hiding is remembered, while the current index itself does
    // not move.
    QCOMPARE(docs.hiddenIndex(), 0);
    QCOMPARE(docs.currentIndex(), 0);
}

// Covers the three ways on from a hidden view: the same document, another open one, and a new one.
void tst_HxOnlineDocs::hiddenDocumentStaysHiddenWhenLoadedAgain()
{
    hxtest::PageFolder a(QStringLiteral("a")), b(QStringLiteral("b"));
    QVERIFY(a.writePages(hxtest::pageColours(1)));
    QVERIFY(b.writePages(hxtest::pageColours(1)));
    HxOnlineDocs docs;
    docs.load(a.path(), QString(), QStringLiteral("a.png"), 1);
    docs.load(b.path(), QString(), QStringLiteral("b.png"), 1);
    docs.load(); // the teacher closed the document: hidden while b is current
    QVERIFY(!docs.canShow());
    QCOMPARE(docs.hiddenIndex(), 1);

    // b is the remembered document at index 1, so even with a page number of 1 this load does not
    // bring the view back.
    docs.load(b.path(), QString(), QStringLiteral("b.png"), 1);
    QVERIFY(!docs.canShow());
    QCOMPARE(docs.hiddenIndex(), 1);

    // a is not the remembered document, so the view returns and the remembered index goes back to
    // -1.
    docs.load(a.path(), QString(), QStringLiteral("a.png"), 1);
    QVERIFY(docs.canShow());
    QCOMPARE(docs.hiddenIndex(), -1);
    QCOMPARE(docs.currentIndex(), 0);

    // A new document shows the view as well.
    docs.load();
    QVERIFY(!docs.canShow());
    hxtest::PageFolder c(QStringLiteral("c"));
    QVERIFY(c.writePages(hxtest::pageColours(1)));
    docs.load(c.path(), QString(), QStringLiteral("c.png"), 1);
    QVERIFY(docs.canShow());
    QCOMPARE(docs.currentIndex(), 2);
}

void tst_HxOnlineDocs::countZeroForgetsTheCurrentDocument()
{
    hxtest::PageFolder a;
    QVERIFY(a.writePages(hxtest::pageColours(1)));
    HxOnlineDocs docs;
    docs.load(a.path(), QString(), QStringLiteral("a.png"), 1);
    // Hiding directly records the current index just as load() with no pages does.
    docs.setCanShow(false);
    QCOMPARE(docs.hiddenIndex(), 0);
    QSignalSpy current(&docs, &HxOnlineDocs::currentIndexChanged);
    // Both indexes fall back to -1, and the current one does so without its signal.
    docs.setCount(0);
    QCOMPARE(docs.currentIndex(), -1);
    QCOMPARE(docs.hiddenIndex(), -1);
    QCOMPARE(current.count(), 0);
    // Out of range and repeated indexes change nothing.
    docs.setCount(1);
    // With count 1 the only valid index is 0, so 5 lies above the range and -1 below it.
    docs.setCurrentIndex(5);
    docs.setCurrentIndex(-1);
    QCOMPARE(docs.currentIndex(), -1);
}

void tst_HxOnlineDocs::pagesInNameOrderWithoutSmallPictures()
{
    hxtest::PageFolder folder;
    // Six files of which two end in "small.png", leaving four, the number announced below. The
    // mixed case checks that A, b, c, d come in that order and that "c.PNG" is a page too.
    for (const char *name : {"b.png", "A.png", "c.PNG", "a.small.png", "Bsmall.png", "d.png"})
        QVERIFY(folder.write(QLatin1String(name), Qt::gray));
    QDir().mkpath(folder.file(QStringLiteral("sub"))); // folders are no pages
    HxOnlineDocsInfo doc(folder.path(), QString(), QStringLiteral("x.pdf"), 4);
    QCOMPARE(doc.count(), 4);
    QCOMPARE(pageNames(&doc),
             QStringList(
                 {folder.file("A.png"), folder.file("b.png"), folder.file("c.PNG"), folder.file("d.png")}));
    QCOMPARE(doc.currentIndex(), 0);
    QCOMPARE(doc.imageSource(), folder.file("A.png"));
    // A second read has to reuse the four rows and not append four more.
    QCOMPARE(doc.getImageList(), 4);
    QCOMPARE(doc.pageInfos()->rowCount(), 4);
    QVERIFY(pageOf(&doc, 0)->source().isEmpty());
}

// The expected count equals the announced number in each row, because a document keeps that number
// while it has no pictures.
void tst_HxOnlineDocs::missingOrEmptyFolderGivesNoPages_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    QTest::newRow("no path") << QString() << 3 << 3;
    QTest::newRow("missing folder") << QStringLiteral("missing") << 3 << 3;
    QTest::newRow("empty folder") << QStringLiteral("empty") << 2 << 2;
}

void tst_HxOnlineDocs::missingOrEmptyFolderGivesNoPages()
{
    QFETCH(QString, folder);
    QFETCH(int, number);
    QFETCH(int, count);
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("empty"));
    // The first row passes an empty path, for which no retry is started. The other two start the
    // timer, but the test ends without waiting for a tick.
    const QString path = folder.isEmpty() ? QString() : root.path() + QLatin1Char('/') + folder;
    HxOnlineDocsInfo doc(path, QString(), QStringLiteral("x.pdf"), number);
    QCOMPARE(doc.count(), count);
    QCOMPARE(doc.pageInfos()->rowCount(), 0);
    QCOMPARE(doc.getImageList(), 0);
    QVERIFY(doc.imageSource().isEmpty());
    QCOMPARE(doc.localPath(), path);
}

void tst_HxOnlineDocs::incompleteFolderIsRetriedUntilComplete()
{
    hxtest::PageFolder folder;
    // One picture of the three announced: the folder is not empty, yet it must not be taken as
    // complete.
    QVERIFY(folder.write(QStringLiteral("page1.png"), Qt::red));
    HxOnlineDocs docs;
    docs.load(folder.path(), QString(), QStringLiteral("x.pdf"), 3);
    HxOnlineDocsInfo *doc = docs.docsInfo(0);
    QCOMPARE(doc->count(), 3);
    QCOMPARE(doc->pageInfos()->rowCount(), 0);
    QVERIFY(doc->imageSource().isEmpty());
    // The announced count of 3 makes page 0 valid, so it is current before its picture exists.
    QCOMPARE(doc->currentIndex(), 0);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(folder.write(QStringLiteral("page2.png"), Qt::green));
    QVERIFY(folder.write(QStringLiteral("page3.png"), Qt::blue));
    // 8000 ms leaves room for two ticks of 3000 ms, in case the first one comes late.
    QTRY_COMPARE_WITH_TIMEOUT(doc->pageInfos()->rowCount(), 3, 8000);
    // Found by the next tick of the 3 s retry, not at once.
    QVERIFY2(clock.elapsed() > 1000, qPrintable(QString::number(clock.elapsed())));
    // Page 0 was current already, so the picture arrives through the branch of setCurrentIndex()
    // that handles an unchanged index.
    QCOMPARE(doc->imageSource(), folder.file(QStringLiteral("page1.png")));
    QCOMPARE(doc->count(), 3);
    // No more retries once complete.
    QCOMPARE(doc->findChildren<QTimer *>().size(), 0);
}

void tst_HxOnlineDocs::pictureDocumentSteps()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(3)));
    HxOnlineDocsInfo doc(folder.path(), QString(), QStringLiteral("x.pdf"), 3);
    QSignalSpy animation(&doc, &HxOnlineDocsInfo::animationIndexChanged);
    // Asks for page -1, which is ignored.
    doc.previousPage();
    QCOMPARE(doc.currentIndex(), 0);
    doc.nextPage();
    doc.nextPage();
    QCOMPARE(doc.currentIndex(), 2);
    QCOMPARE(doc.imageSource(), folder.file(QStringLiteral("page3.png")));
    // Asks for page 3 of a document whose last index is 2; the page stays.
    doc.nextPage();
    QCOMPARE(doc.currentIndex(), 2);
    doc.previousPage();
    QCOMPARE(doc.currentIndex(), 1);
    QCOMPARE(doc.imageSource(), folder.file(QStringLiteral("page2.png")));
    // Stepping through pictures must leave the animation index and its signal alone.
    QCOMPARE(animation.count(), 0);
    QCOMPARE(doc.animationIndex(), 0);
}

void tst_HxOnlineDocs::presentationStepsItsAnimation()
{
    // The upper-case ending checks that the kind is recognised in either case. No path is given,
    // so there are no pictures and no retries.
    HxOnlineDocsInfo doc(QString(), QStringLiteral("http://files/s.pptx"), QStringLiteral("s.PPTX"), 5);
    QVERIFY(doc.needCacheUrl());
    QSignalSpy animation(&doc, &HxOnlineDocsInfo::animationIndexChanged);
    QSignalSpy current(&doc, &HxOnlineDocsInfo::currentIndexChanged);
    doc.nextPage();
    doc.nextPage();
    doc.previousPage();
    // Two steps forward and one back from 0 end at 1, with one signal per step and no page change.
    QCOMPARE(doc.animationIndex(), 1);
    QCOMPARE(animation.count(), 3);
    QCOMPARE(animation.at(0).first().toBool(), true);
    QCOMPARE(animation.at(1).first().toBool(), true);
    QCOMPARE(animation.at(2).first().toBool(), false);
    QCOMPARE(current.count(), 0);
    // The index is 1 already, so the number of signals stays at 3.
    doc.setAnimationIndex(1);
    QCOMPARE(animation.count(), 3);
    // Nothing stops the index below 0; going from 1 to -3 is reported as a step back.
    doc.setAnimationIndex(-3);
    QCOMPARE(animation.last().first().toBool(), false);
}

void tst_HxOnlineDocs::thumbnailChoiceMovesThePresentation()
{
    HxOnlineDocsInfo doc(QString(), QStringLiteral("http://files/s.ppt"), QStringLiteral("s.ppt"), 4);
    // The address built in the constructor says sn=-1; activation rebuilds it with page 0, current
    // by then.
    doc.setActive(true);
    QCOMPARE(QUrlQuery(QUrl(doc.cacheUrl())).queryItemValue("sn"), QStringLiteral("0"));
    // A page change from the conversion page itself leaves the address alone.
    doc.setCurrentIndex(1);
    QCOMPARE(QUrlQuery(QUrl(doc.cacheUrl())).queryItemValue("sn"), QStringLiteral("0"));
    // Has to come before the index change, which looks at the flag to decide whether the address
    // follows.
    doc.setFromThumbnail(true);
    doc.setCurrentIndex(3);
    QCOMPARE(QUrlQuery(QUrl(doc.cacheUrl())).queryItemValue("sn"), QStringLiteral("3"));
    // One thumbnail choice moves the address once; the flag has to be set again for the next.
    QVERIFY(!doc.fromThumbnail());
}

// The document before the removed one becomes current: removing index 1 of 3 gives 0. When the
// first goes, its follower slides into row 0 and takes over, and with none left the index is -1.
void tst_HxOnlineDocs::removeCurrentDoc_data()
{
    QTest::addColumn<int>("documents");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expectedCurrent");
    QTest::addColumn<QString>("expectedActive"); // the file name of the active document
    QTest::newRow("middle") << 3 << 1 << 0 << "0.pptx";
    QTest::newRow("last") << 3 << 2 << 1 << "1.pptx";
    QTest::newRow("first of two") << 2 << 0 << 0 << "1.pptx";
    QTest::newRow("first of three") << 3 << 0 << 0 << "1.pptx";
    QTest::newRow("only") << 1 << 0 << -1 << "";
}

void tst_HxOnlineDocs::removeCurrentDoc()
{
    QFETCH(int, documents);
    QFETCH(int, current);
    QFETCH(int, expectedCurrent);
    QFETCH(QString, expectedActive);
    QTemporaryDir root;
    HxOnlineDocs docs;
    for (int i = 0; i < documents; ++i) {
        // The numbered folders are never created, so each document keeps its announced 2 pages.
        // Separate paths and links make each load a new entry.
        docs.load(root.path() + QStringLiteral("/%1").arg(i), QStringLiteral("http://files/%1").arg(i),
                  QStringLiteral("%1.pptx").arg(i), 2);
    }
    docs.setCurrentIndex(current);
    // The guarded pointer turns null on deletion, which shows that the list really disposes of the
    // document.
    QPointer<HxOnlineDocsInfo> removed = docs.docsInfo(current);
    QSignalSpy changed(&docs, &HxOnlineDocs::currentIndexChanged);

    docs.removeCurrentDoc();
    QCOMPARE(docs.count(), documents - 1);
    QCOMPARE(docs.docsInfos()->rowCount(), documents - 1);
    QCOMPARE(docs.currentIndex(), expectedCurrent);
    // Waits, so that a deletion left to the event loop passes as well.
    QTRY_VERIFY(removed.isNull());
    QStringList active;
    for (int row = 0; row < docs.count(); ++row) {
        if (docs.docsInfo(row)->active())
            active << docs.docsInfo(row)->fileName();
    }
    QCOMPARE(active, expectedActive.isEmpty() ? QStringList() : QStringList(expectedActive));
    // In the "first" rows the index is 0 before and after, yet the signal must still come once,
    // since a different document now stands there. The "only" row leaves nothing current to check.
    if (expectedCurrent >= 0) {
        // The views hear of the change, and a presentation gets its address.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!docs.docsInfo(expectedCurrent)->cacheUrl().isEmpty());
    }
}

void tst_HxOnlineDocs::conversionAddress_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");
    // In the link '+' becomes %2B, '&' %26, '=' %3D and '#' %23, while the space stays as it is in
    // the text form. Left bare, '&' would end the furl item and '#' the whole query.
    QTest::newRow("https source")
        << QByteArray("convert.test:8443") << "https://oss.example/a+b c&d=1#x.pptx"
        << "https://convert.test:8443?sn=-1&ssl=1&furl=https://oss.example/a%2Bb c%26d%3D1%23x.pptx";
    QTest::newRow("http source, no port") << QByteArray("convert.test") << "http://oss.example/s.ppt"
                                          << "https://convert.test?sn=-1&furl=http://oss.example/s.ppt";
    QTest::newRow("'https' without '://' is no TLS hint")
        << QByteArray("convert.test") << "http://https.example/s.ppt"
        << "https://convert.test?sn=-1&furl=http://https.example/s.ppt";
}

void tst_HxOnlineDocs::conversionAddress()
{
    QFETCH(QByteArray, host);
    QFETCH(QString, link);
    QFETCH(QString, expected);
    // Set before the document is made, because the constructor already builds the address.
    qputenv("HX_CONVERT_HOST", host);
    HxTestLogCapture log;
    HxOnlineDocsInfo doc(QString(), link, QStringLiteral("s.pptx"), 3);
    // Built before any page is current.
    QCOMPARE(doc.cacheUrl(), expected);
    // Exactly one line: the address is logged when it changes, and going to page 0 does not
    // rebuild it.
    QCOMPARE(log.matching(QStringLiteral("I Hx.OnlineDocsInfo new url: ") + expected).size(), 1);
    // The service gets the link back whole, its plus signs included.
    QCOMPARE(QUrlQuery(QUrl(doc.cacheUrl())).queryItemValue("furl", QUrl::FullyDecoded), link);
    // link() gives the stored form, with %2B for the plus sign, not the text that was passed in.
    QCOMPARE(doc.link(), QString(link).replace("+", "%2B"));
}

void tst_HxOnlineDocs::conversionAddressOnActivation()
{
    HxOnlineDocs docs;
    docs.load(QStringLiteral("/nowhere/a"), QString(), QStringLiteral("a.pdf"), 2);
    docs.load(QStringLiteral("/nowhere/b"), QStringLiteral("https://f/b.pptx"), QStringLiteral("b.pptx"), 2);
    HxOnlineDocsInfo *pdf = docs.docsInfo(0);
    HxOnlineDocsInfo *pptx = docs.docsInfo(1);
    QVERIFY(pdf->cacheUrl().isEmpty());
    QVERIFY(!pdf->needCacheUrl());
    // Built with sn=-1 in the constructor, then again when load() made the document active at page
    // 0.
    QCOMPARE(QUrlQuery(QUrl(pptx->cacheUrl())).queryItemValue("sn"), QStringLiteral("0"));
    // Without the thumbnail flag this leaves the address at sn=0, so the return to the document
    // below has something to bring up to date.
    pptx->setCurrentIndex(1);
    docs.setCurrentIndex(0);
    QSignalSpy address(pptx, &HxOnlineDocsInfo::cacheUrlChanged);
    docs.setCurrentIndex(1);
    // Becoming active again rebuilds the address once, now for page 1.
    QCOMPARE(address.count(), 1);
    QCOMPARE(QUrlQuery(QUrl(pptx->cacheUrl())).queryItemValue("sn"), QStringLiteral("1"));
}

// Characters with a meaning in URLs: read as URL text, '#' would start a fragment, '?' a query and
// '%' an escape.
void tst_HxOnlineDocs::fileUrlIsAProperFileUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/tmp/pages/page1.png";
    QTest::newRow("hash and space") << "/tmp/a #1/page?.png";
    QTest::newRow("percent") << "/tmp/100%/p.png";
}

void tst_HxOnlineDocs::fileUrlIsAProperFileUrl()
{
    QFETCH(QString, path);
    HxOnlineDocs docs;
    const QUrl url = docs.fileUrl(path);
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), path);
    QVERIFY(!url.toString().startsWith(QLatin1String("file:////")));
    QVERIFY(docs.fileUrl(QString()).isEmpty());
}

// Runs with a QCoreApplication, so no display is needed; it still provides the event loop for the
// retry timer and deferred deletions.
QTEST_GUILESS_MAIN(tst_HxOnlineDocs)
#include "tst_hxonlinedocs.moc"
