// The stream window's whiteboard page (HxLiveWhiteboard.qml) as the live
// view hosts it: its pages in one layer, its tool bar made from
// `toolComponent` in another, over the staged whiteboard plugin; driven with
// the mouse on a real window.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Searches breadth first through QObject children and visual child items, because an item made by
// a Loader or Repeater can hang in the scene without being a QObject child of its visual parent.
// An object reachable both ways is merely looked at twice. Returns null when no name matches.
QObject *findNamed(QObject *root, const QString &name)
{
    QList<QObject *> pending {root};
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (object->objectName() == name)
            return object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                pending << child;
    }
    return nullptr;
}

// Same walk as findNamed(), but matched by class name. inherits() also accepts base classes, so a
// QML type built on the plugin's C++ class is found without including its header.
QObject *findKind(QObject *root, const char *className)
{
    QList<QObject *> pending {root};
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (object->inherits(className))
            return object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                pending << child;
    }
    return nullptr;
}

// Mouse events are sent in window coordinates, hence the mapping to the scene. Null or a
// non-visual object gives the point (0, 0).
QPoint centreOf(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
}

} // namespace

// The cases share one window and run in declaration order, each building on the last: the stroke
// drawn on page 1 is what addPageTurnsToANewEmptyPage() expects to find again after turning back.
class tst_ClientWhiteboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageCounterShowsTheFirstPage();
    void strokeIsDrawnOnThePage();
    void addPageTurnsToANewEmptyPage();

private:
    void drag(const QPoint &from, const QPoint &to);
    QString pageNumber() const { return findNamed(m_window, "pageNumber")->property("text").toString(); }

    QQmlEngine m_engine;
    QQuickWindow *m_window = nullptr;
    QObject *m_items = nullptr;
    QObject *m_tools = nullptr;
};

void tst_ClientWhiteboard::initTestCase()
{
    m_engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    const QString page = QStringLiteral(HX_CLIENT_QML_DIR "/StreamWindow/LiveStreamView/HxLiveWhiteboard.qml");
    QQmlComponent component(&m_engine);
    // The live view's two loaders: the page in the student layer, its tool
    // bar in the teacher's tool layer above it.
    component.setData(QStringLiteral("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                     "Window {\n"
                                     "    width: 960; height: 540; visible: true; color: \"#ffffff\"\n"
                                     "    Loader { id: items; anchors.fill: parent; source: \"%1\" }\n"
                                     "    Loader {\n"
                                     "        anchors.fill: parent\n"
                                     "        active: items.status === Loader.Ready\n"
                                     "        sourceComponent: items.item ? items.item.toolComponent : null\n"
                                     "    }\n"
                                     "}\n")
                          .arg(QUrl::fromLocalFile(page).toString())
                          .toUtf8(),
                      QUrl());
    // create() hands the window to the caller; cleanupTestCase() deletes it while m_engine, a
    // member, is still alive.
    m_window = qobject_cast<QQuickWindow *>(component.create());
    QVERIFY2(m_window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Both views are used through property names only, since the test knows their types just by
    // class name.
    m_items = findKind(m_window->contentItem(), "HxWhiteboardItemViewBase");
    m_tools = findKind(m_window->contentItem(), "HxWhiteboardToolViewBase");
    QVERIFY(m_items && m_tools);
}

void tst_ClientWhiteboard::cleanupTestCase()
{
    delete m_window;
}

// Sends ten moves 10 ms apart so the board sees a path and not a jump. Multiplying before dividing
// keeps the points exact: from (200, 250) to (600, 300), step 1 gives (240, 255) and step 10 the
// end point.
void tst_ClientWhiteboard::drag(const QPoint &from, const QPoint &to)
{
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(m_window, from + (to - from) * step / 10, 10);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to, 10);
}

void tst_ClientWhiteboard::pageCounterShowsTheFirstPage()
{
    QCOMPARE(pageNumber(), QStringLiteral("1/1"));
}

void tst_ClientWhiteboard::strokeIsDrawnOnThePage()
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(findNamed(m_window, "pencilButton")));
    QCOMPARE(m_tools->property("currentTool").toInt(), 1);
    drag(QPoint(200, 250), QPoint(600, 300));
    QTRY_COMPARE(m_items->property("elementCount").toInt(), 1);
    // The stroke in the picture: a dark pixel on the white page in every
    // column along it.
    const QImage shot = m_window->grabWindow();
    int columns = 0;
    // Columns 250 to 549 stay 50 short of either end of the stroke. On the straight line y runs
    // there from about 256 to 294, well inside the rows searched, 240 to 309.
    for (int x = 250; x < 550; ++x) {
        bool dark = false;
        for (int y = 240; y < 310 && !dark; ++y)
            dark = qGray(shot.pixel(x, y)) < 128;
        // The inner loop stops at the first dark pixel, so a column adds at most one, and 300
        // means the stroke has no gap.
        columns += dark;
    }
    QCOMPARE(columns, 300);
}

void tst_ClientWhiteboard::addPageTurnsToANewEmptyPage()
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(findNamed(m_window, "addPageCell")));
    QTRY_COMPARE(pageNumber(), QStringLiteral("2/2"));
    // Elements are counted for the current page alone: zero on the new page, and one again after
    // going back, so adding a page must not lose the first page's stroke.
    QCOMPARE(m_items->property("elementCount").toInt(), 0);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(findNamed(m_window, "previousPageCell")));
    QTRY_COMPARE(pageNumber(), QStringLiteral("1/2"));
    QCOMPARE(m_items->property("elementCount").toInt(), 1);
}

QTEST_MAIN(tst_ClientWhiteboard)
#include "tst_client_whiteboard.moc"
