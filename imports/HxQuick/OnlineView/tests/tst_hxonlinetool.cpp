// The tool overlay under Xvfb with the staged modules: the page bar, the
// thumbnail column with its toggle and resize handle, and its catalogue.
#include "hxonlineviewscene.h"

#include <QAbstractListModel>
#include <QSignalSpy>
#include <QTranslator>
#include <QUrlQuery>
#include <QtWebEngine/qtwebengineglobal.h>

// Checks the tool overlay by sending mouse events to its window and reading back document
// properties, item geometry and colours. init() builds a scene and cleanup() destroys it, so no
// loaded document carries over to the next test. A test usually writes page pictures into a
// folder, hands the folder to load(), and polls part() until the overlay has made the item it
// needs. From there it clicks, drags or calls the overlay's functions and compares the document
// with what is drawn.
class tst_HxOnlineTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageBarStopsAtTheFirstAndLastPage();
    void togglePagesStepsTheCurrentDocument();
    void loadingCardUntilThePagesArrive();
    void thumbnailsMarkAndChooseThePage();
    void thumbnailClickMovesAPresentation();
    void toggleClosesAndOpensTheColumn();
    void resizeHandleHoldsTheWidth();
    void catalogueTranslatesTheTexts();

private:
    // Reads the document object of a row from the model behind docsInfos. Role Qt::UserRole + 2
    // must stay in step with that model: a role that holds no QObject pointer gives null here, and
    // the tests use the result unchecked.
    QObject *docAt(int row) const
    {
        auto *model
            = qobject_cast<QAbstractListModel *>(m_scene.docs()->property("docsInfos").value<QObject *>());
        return model->data(model->index(row, 0), Qt::UserRole + 2).value<QObject *>();
    }
    // Returns the object in the last row after the call, which is the new document as long as load
    // added a row. The invoked method takes the link second, while this helper takes it last so
    // that picture documents can leave it out.
    QObject *load(const QString &path, const QString &name, int number, const QString &link = QString())
    {
        QMetaObject::invokeMethod(m_scene.docs(), "load", Q_ARG(QString, path), Q_ARG(QString, link),
                                  Q_ARG(QString, name), Q_ARG(int, number));
        return docAt(m_scene.docs()->property("count").toInt() - 1);
    }
    // The named item of the current document's overlay.
    QQuickItem *part(const QString &name) const
    {
        // The overlay item is named after the row, so with currentIndex 1 the search runs inside
        // toolDoc1 only. Items of the same name in another document's overlay are not picked up.
        // The result is null until the overlay exists, which is what the tests poll for.
        const int row = m_scene.docs()->property("currentIndex").toInt();
        QQuickItem *doc = m_scene.find(QStringLiteral("toolDoc%1").arg(row));
        return doc ? hxtest::OnlineViewScene::find(doc, name) : nullptr;
    }
    // Maps through the item's parents at the moment of the call, so the point stays right after
    // the item has moved; keep the item, not the point.
    QPoint centreOf(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The event goes to the window, not to the item, so whatever lies topmost at that point gets
    // it, as with a real pointer.
    void click(QQuickItem *item)
    {
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    // Needs the overlay to exist already: part() may give null and is not checked here.
    QString pageNumber() const { return part(QStringLiteral("pageNumberText"))->property("text").toString(); }
    // The label has the same name in the different cells, so the search has to start at the cell.
    QColor labelColour(const char *cell) const
    {
        return hxtest::OnlineViewScene::find(part(QLatin1String(cell)), QStringLiteral("cellLabel"))
            ->property("color")
            .value<QColor>();
    }

    hxtest::OnlineViewScene m_scene;
};

void tst_HxOnlineTool::init()
{
    // Presentations here load nothing: their address names a closed port.
    qputenv("HX_CONVERT_HOST", "127.0.0.1:1");
    QString error;
    // A scene that cannot be built ends init() with its error text, and Qt Test then leaves out
    // the test function, which would otherwise work on a scene that is not there.
    QVERIFY2(m_scene.create(&error), qPrintable(error));
}

void tst_HxOnlineTool::cleanup()
{
    m_scene.destroy();
}

void tst_HxOnlineTool::pageBarStopsAtTheFirstAndLastPage()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(3)));
    QObject *doc = load(folder.path(), QStringLiteral("a.pdf"), 3);
    QTRY_VERIFY(part(QStringLiteral("nextCell")));
    const QColor enabled("#ffffff"), disabled("#cccccc");
    // The label counts from 1 and currentIndex from 0: index 0 of 3 pages reads 1/3.
    QCOMPARE(pageNumber(), QStringLiteral("1/3"));
    QCOMPARE(labelColour("previousCell"), disabled);
    QCOMPARE(labelColour("nextCell"), enabled);
    // The grey label alone would not prove that the cell does nothing, so it is clicked as well,
    // here and at the last page.
    click(part(QStringLiteral("previousCell")));
    QCOMPARE(doc->property("currentIndex").toInt(), 0);

    click(part(QStringLiteral("nextCell")));
    // No polling is needed: the mouse event is delivered before click() returns, and the index
    // changes with it.
    QCOMPARE(doc->property("currentIndex").toInt(), 1);
    QCOMPARE(pageNumber(), QStringLiteral("2/3"));
    QCOMPARE(labelColour("previousCell"), enabled);
    click(part(QStringLiteral("nextCell")));
    QCOMPARE(pageNumber(), QStringLiteral("3/3"));
    QCOMPARE(labelColour("nextCell"), disabled);
    click(part(QStringLiteral("nextCell")));
    QCOMPARE(doc->property("currentIndex").toInt(), 2);
    click(part(QStringLiteral("previousCell")));
    QCOMPARE(doc->property("currentIndex").toInt(), 1);
    // The page bar sits at the bottom right, 10 pixels in.
    const QRectF bar = part(QStringLiteral("pageBar"))
                           ->mapRectToScene(QRectF(0, 0, part(QStringLiteral("pageBar"))->width(), 44));
    // The rectangle takes its height of 44 from the test, not from the item. In a scene 800 by 600
    // the bottom compare therefore holds only if the bar's top is at 546.
    QCOMPARE(bar.right(), 790.0);
    QCOMPARE(bar.bottom(), 590.0);
}

void tst_HxOnlineTool::togglePagesStepsTheCurrentDocument()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(2)));
    QObject *doc = load(folder.path(), QStringLiteral("a.pdf"), 2);
    QTRY_VERIFY(part(QStringLiteral("pageBar")));
    QObject *tool = m_scene.object("tool");
    // The argument is wrapped as a QVariant because that is the parameter type of an untyped QML
    // function; a plain QString would not match the signature and the call would fail.
    QMetaObject::invokeMethod(tool, "togglePages", Q_ARG(QVariant, QStringLiteral("next")));
    QCOMPARE(doc->property("currentIndex").toInt(), 1);
    // Index 1 is the last of two pages, so a second step forward must change nothing.
    QMetaObject::invokeMethod(tool, "togglePages", Q_ARG(QVariant, QStringLiteral("next")));
    QCOMPARE(doc->property("currentIndex").toInt(), 1);
    QMetaObject::invokeMethod(tool, "togglePages", Q_ARG(QVariant, QStringLiteral("previous")));
    QCOMPARE(doc->property("currentIndex").toInt(), 0);
    // A presentation steps its animation, but not past its first page.
    QObject *talk = load(QString(), QStringLiteral("t.pptx"), 3, QStringLiteral("http://f/t.pptx"));
    // The presentation became the current document when it was loaded, so the same call now
    // reaches it and no longer the picture document.
    QMetaObject::invokeMethod(tool, "togglePages", Q_ARG(QVariant, QStringLiteral("previous")));
    QCOMPARE(talk->property("animationIndex").toInt(), 0);
    QMetaObject::invokeMethod(tool, "togglePages", Q_ARG(QVariant, QStringLiteral("next")));
    QCOMPARE(talk->property("animationIndex").toInt(), 1);
    // The first document keeps the index it had, which shows that togglePages touches the current
    // document alone.
    QCOMPARE(doc->property("currentIndex").toInt(), 0);
}

void tst_HxOnlineTool::loadingCardUntilThePagesArrive()
{
    hxtest::PageFolder folder;
    // Two pages are announced but one picture is written, so the document stays incomplete and the
    // card stays up until page2.png appears.
    QVERIFY(folder.write(QStringLiteral("page1.png"), Qt::red));
    load(folder.path(), QStringLiteral("a.pdf"), 2);
    QTRY_VERIFY(part(QStringLiteral("loadingCard")));
    QQuickItem *card = part(QStringLiteral("loadingCard"));
    QVERIFY(card->isVisible());
    QCOMPARE(card->width(), 180.0);
    QCOMPARE(card->height(), 102.0);
    QQuickItem *animation = part(QStringLiteral("loadingAnimation"));
    QCOMPARE(animation->property("status").toInt(), 1); // Ready
    QVERIFY(animation->property("playing").toBool());
    // More than one frame tells a moving picture from a still one, which could also report that it
    // is ready.
    QVERIFY(animation->property("frameCount").toInt() > 1);
    QVERIFY(folder.write(QStringLiteral("page2.png"), Qt::green));
    // The second picture arrives after load, so the document has to notice it by itself; 8 seconds
    // give it more time than the default 5.
    QTRY_VERIFY_WITH_TIMEOUT(!card->isVisible(), 8000);
    QTRY_VERIFY(part(QStringLiteral("thumbnail1")));
}

void tst_HxOnlineTool::thumbnailsMarkAndChooseThePage()
{
    hxtest::PageFolder folder;
    // Page-sized pictures: the thumbnails decode them at the size shown.
    QVERIFY(folder.writePages(hxtest::pageColours(3), QSize(1920, 1080)));
    QObject *doc = load(folder.path(), QStringLiteral("a.pdf"), 3);
    QTRY_VERIFY(part(QStringLiteral("thumbnail2")));
    QQuickItem *first = part(QStringLiteral("thumbnail0"));
    QQuickItem *third = part(QStringLiteral("thumbnail2"));
    // The thumbnail keeps 16:9 over the column's width: 200 * 9 / 16 = 112.5.
    QCOMPARE(first->height(), 112.5);
    auto box = [](QQuickItem *thumb) {
        return hxtest::OnlineViewScene::find(thumb, QStringLiteral("thumbnailBox"));
    };
    auto badge = [](QQuickItem *thumb) {
        return hxtest::OnlineViewScene::find(thumb, QStringLiteral("thumbnailBadge"))
            ->property("color")
            .value<QColor>();
    };
    QCOMPARE(box(first)->width(), 180.0);
    // border is a grouped property, so its width is read from the object behind it. The current
    // page has a border of 2, another page 0.
    QCOMPARE(box(first)->property("border").value<QObject *>()->property("width").toInt(), 2);
    QCOMPARE(box(third)->property("border").value<QObject *>()->property("width").toInt(), 0);
    QCOMPARE(badge(first), QColor("#ff5722"));
    QCOMPARE(badge(third), QColor("#cccccc"));
    QQuickItem *image = hxtest::OnlineViewScene::find(third, QStringLiteral("thumbnailImage"));
    // Status 1 is Ready. The implicit size stands for the decoded picture only from then on, so
    // the size check below has to wait for it.
    QTRY_COMPARE(image->property("status").toInt(), 1);
    // Decoded to fit the box in one direction at least, not at 1920x1080.
    QVERIFY2(image->implicitWidth() <= 200 && image->implicitHeight() <= 109,
             qPrintable(QStringLiteral("%1x%2").arg(image->implicitWidth()).arg(image->implicitHeight())));
    QVERIFY(image->property("source").toUrl().isLocalFile());
    // Polled, because the frame that draws the picture can come later than the Ready status.
    QTRY_COMPARE(m_scene.pixel(centreOf(image)), hxtest::pageColours(3).at(2));

    // Both spies start just before the click, so a count of 1 means that the click set the flag
    // and the page once each.
    QSignalSpy thumbnail(doc, SIGNAL(fromThumbnailChanged()));
    QSignalSpy page(doc, SIGNAL(currentIndexChanged()));
    click(third);
    QCOMPARE(doc->property("currentIndex").toInt(), 2);
    QCOMPARE(doc->property("fromThumbnail").toBool(), true);
    QCOMPARE(thumbnail.count(), 1);
    QCOMPARE(page.count(), 1);
    QTRY_COMPARE(badge(third), QColor("#ff5722"));
    QCOMPARE(badge(first), QColor("#cccccc"));
    QCOMPARE(part(QStringLiteral("thumbnailList"))->property("currentIndex").toInt(), 2);
    QCOMPARE(pageNumber(), QStringLiteral("3/3"));
}

void tst_HxOnlineTool::thumbnailClickMovesAPresentation()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(3)));
    // The folder supplies the pictures for the thumbnails, while the presentation itself goes by
    // its link.
    QObject *doc = load(folder.path(), QStringLiteral("t.pptx"), 3, QStringLiteral("http://f/t.pptx"));
    QTRY_VERIFY(part(QStringLiteral("thumbnail1")));
    click(part(QStringLiteral("thumbnail1")));
    // The flag came first: the address names the page, and the flag is spent.
    QCOMPARE(doc->property("currentIndex").toInt(), 1);
    // sn counts from 0 as currentIndex does, so the second thumbnail gives 1.
    QCOMPARE(QUrlQuery(QUrl(doc->property("cacheUrl").toString())).queryItemValue("sn"), QStringLiteral("1"));
    // A picture document keeps this flag set after a thumbnail click; a presentation clears it
    // once the address has been made.
    QCOMPARE(doc->property("fromThumbnail").toBool(), false);
}

void tst_HxOnlineTool::toggleClosesAndOpensTheColumn()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(1)));
    QObject *doc = load(folder.path(), QStringLiteral("a.pdf"), 1);
    QTRY_VERIFY(part(QStringLiteral("thumbnailToggle")));
    QQuickItem *column = part(QStringLiteral("thumbnailColumn"));
    QQuickItem *toggle = part(QStringLiteral("thumbnailToggle"));
    QCOMPARE(column->width(), 200.0);
    // The toggle starts where the column ends, so its x equals the column's width, and its centre
    // is halfway down the 600 pixel window.
    QCOMPARE(toggle->x(), 200.0);
    QCOMPARE(centreOf(toggle).y(), 300);
    // From off the toggle onto it: a move to where the pointer already is
    // brings no hover, and an earlier test may have left it there.
    QTest::mouseMove(m_scene.window(), centreOf(toggle) + QPoint(0, 100));
    QTest::mouseMove(m_scene.window(), centreOf(toggle));
    // findChild() goes by QObject parents, so the tip can be found and read by its properties
    // without being treated as an item.
    QObject *tipObject
        = part(QStringLiteral("thumbnailToggle"))->findChild<QObject *>(QStringLiteral("thumbnailToggleTip"));
    QVERIFY(tipObject);
    // The tip waits for the hover delay, which a loaded machine stretches.
    QTRY_VERIFY_WITH_TIMEOUT(tipObject->property("visible").toBool(), 15000);
    // The tip names what a click will do, not the present state: it says Close while the column is
    // open.
    QCOMPARE(tipObject->property("text").toString(), QStringLiteral("Close Thumbnail View"));

    click(toggle);
    QCOMPARE(doc->property("isShowPreview").toBool(), false);
    // The flag flips with the click, but the width is polled since it may take a while to reach 0.
    QTRY_COMPARE(column->width(), 0.0);
    QCOMPARE(tipObject->property("text").toString(), QStringLiteral("Open Thumbnail View"));
    // click() works out the centre anew, so the toggle is hit wherever the closed column has left
    // it.
    click(part(QStringLiteral("thumbnailToggle")));
    QCOMPARE(doc->property("isShowPreview").toBool(), true);
    QTRY_COMPARE(column->width(), 200.0);
}

void tst_HxOnlineTool::resizeHandleHoldsTheWidth()
{
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(2)));
    load(folder.path(), QStringLiteral("a.pdf"), 2);
    QTRY_VERIFY(part(QStringLiteral("thumbnailResizeHandle")));
    QQuickItem *column = part(QStringLiteral("thumbnailColumn"));
    QObject *tool = m_scene.object("tool");
    // The column is 200 wide, so x 199 is its last pixel, where the handle takes the pointer.
    QPoint at(199, 300);
    QTest::mouseMove(m_scene.window(), at);
    // Hovering alone has to activate the handle, so this is checked before the button goes down.
    QTRY_VERIFY(tool->property("itemActive").toBool());
    QTest::mousePress(m_scene.window(), Qt::LeftButton, Qt::NoModifier, at);
    // The pointer moves one pixel at a time and well beyond the range. The width stops at 359
    // although the pointer goes on to 420, and on the way back it stops at 121 although the
    // pointer reaches 0, so one drag checks both ends.
    for (int x = 200; x <= 420; ++x)
        QTest::mouseMove(m_scene.window(), QPoint(x, 300));
    QCOMPARE(column->width(), 359.0);
    // The thumbnails follow the width while it changes.
    QCOMPARE(part(QStringLiteral("thumbnail0"))->height(), 359.0 * 9 / 16);
    for (int x = 420; x >= 0; --x)
        QTest::mouseMove(m_scene.window(), QPoint(x, 300));
    QCOMPARE(column->width(), 121.0);
    // Released before the pointer moves off, so that the last move is plain hovering and
    // itemActive can drop.
    QTest::mouseRelease(m_scene.window(), Qt::LeftButton, Qt::NoModifier, QPoint(0, 300));
    QTest::mouseMove(m_scene.window(), QPoint(500, 300));
    QTRY_VERIFY(!tool->property("itemActive").toBool());
}

void tst_HxOnlineTool::catalogueTranslatesTheTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/ReRaduVivuzu_da.ru")));
    const QList<QPair<const char *, QString>> texts
        = {{"Previous page", QStringLiteral("上一页")},
           {"Page number", QStringLiteral("页码")},
           {"Next page", QStringLiteral("下一页")},
           {"Close Thumbnail View", QStringLiteral("关闭预览")},
           {"Open Thumbnail View", QStringLiteral("打开预览")},
           {"thumbnail loading...", QStringLiteral("课件预览图生成中...")}};
    // QTranslator returns an empty string for a text that is not in the catalogue, so a source
    // text reworded in the overlay but not here, or the other way round, has to be brought in line
    // in both places.
    for (const auto &text : texts)
        QCOMPARE(translator.translate("HxOnlineTool", text.first), text.second);
    hxtest::PageFolder folder;
    QVERIFY(folder.writePages(hxtest::pageColours(1)));
    load(folder.path(), QStringLiteral("a.pdf"), 1);
    QTRY_VERIFY(part(QStringLiteral("previousCell")));
    // Installed after the overlay was built in the source language, so the labels can change only
    // because retranslate() evaluates their bindings again.
    QGuiApplication::installTranslator(&translator);
    m_scene.engine()->retranslate();
    auto label = [this](const char *cell) {
        return hxtest::OnlineViewScene::find(part(QLatin1String(cell)), QStringLiteral("cellLabel"))
            ->property("text")
            .toString();
    };
    QCOMPARE(label("previousCell"), QStringLiteral("上一页"));
    QCOMPARE(label("pageNumberCell"), QStringLiteral("页码"));
    QCOMPARE(label("nextCell"), QStringLiteral("下一页"));
    // The translator is a local object and the application holds just a pointer to it. If a
    // compare above fails and returns early, QTranslator's destructor takes it out instead.
    QGuiApplication::removeTranslator(&translator);
}

// Written out in place of QTEST_MAIN, because the attribute and initialize() both have to come
// before the application object.
int main(int argc, char **argv)
{
    // The view in the scene makes web views for presentations.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QGuiApplication app(argc, argv);
    tst_HxOnlineTool test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hxonlinetool.moc"
