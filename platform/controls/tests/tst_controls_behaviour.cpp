/*
 * Loads the controls into a real QML engine and checks what a user or a calling window would
 * notice: clicks, emitted signals, changed properties, created windows and translated texts. A
 * test builds a small scene from inline QML, either through create() or with its own component and
 * a QQuickView, then finds items by objectName and sends mouse events to their window. Where a
 * window is clicked, it must first be shown and exposed. Outcomes that may arrive later are polled
 * with the QTRY macros, the others are compared at once. Each test makes its own engine, so QML
 * singletons start afresh, while PATH and installed translators belong to the whole process.
 */
#include "hxcontrolstest.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Returns null after logging the component's errors when the QML doesn't compile or instantiate.
// Without a parent the caller owns the object, hence the scoped pointers in the tests.
QObject *create(QQmlEngine &engine, const QByteArray &qml, QObject *parent = nullptr)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport HxQuick.Controls 1.0\n" + qml,
                      QUrl(QStringLiteral("file:///contract/inline.qml")));
    // The object may outlive the component, which ends with this function. A component with errors
    // yields null here, so its status needs no separate check.
    QObject *object = component.create();
    if (!object)
        qWarning() << component.errorString();
    else if (parent)
        object->setParent(parent);
    return object;
}

// Searches the visual tree, which also holds the items that repeaters make.
QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    // Depth first, with an item tested before its children: if two items share a name, the one met
    // first in child order is returned.
    for (QQuickItem *c : item->childItems()) {
        if (QQuickItem *found = findItem(c, name))
            return found;
    }
    return nullptr;
}

// Takes a window or a plain item as root, because a window is not an item and its visual tree
// starts at contentItem(). The result is null for another kind of root and for a name that isn't
// found.
QQuickItem *child(QObject *root, const char *name)
{
    auto *window = qobject_cast<QQuickWindow *>(root);
    QQuickItem *top = window ? window->contentItem() : qobject_cast<QQuickItem *>(root);
    return top ? findItem(top, QLatin1String(name)) : nullptr;
}

// Scene coordinates are what QTest::mouseClick() expects for the window that holds the item. The
// item must have its final size and place by then: an item 40 x 20 at scene position 100,10 gives
// 120,20.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is no test
// itself: it fills the table from which the slot of the same name without the suffix runs once per
// row.
class tst_ControlsBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void dialogButtonText_data();
    void dialogButtonText();
    void dialogClosedWithoutAnswerRejects();
    void buttonBoxCloseAsksTheWindow();
    void windowLoaderMakesOneWindow();
    void windowLoaderRefusesBadSources_data();
    void windowLoaderRefusesBadSources();
    void alertShowsOnlyInItsCategory();
    void draggableLimitsAndAspect_data();
    void draggableLimitsAndAspect();
    void draggableHonoursCanDrag();
    void openUrlReachesTheDesktopOpener();
    void eventTrackingFindsTheScope();
    void loadingButtonIgnoresClicks();
    void catalogueTranslates();
};

// Makes ten rows: three dialog types with both texts, the accept text alone or the reject text
// alone, and one row for the input dialog. The position in the list decides the role, so an empty
// first text keeps "I Know" in the accept place.
void tst_ControlsBehaviour::dialogButtonText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("rejectShown");
    QTest::addColumn<bool>("acceptShown");
    for (const char *type : {"HxWarningDialog", "HxDangerDialog", "HxNotifyDialog"}) {
        QTest::addRow("%s both", type) << type << QStringList {"Cancel", "Quit"} << true << true;
        QTest::addRow("%s accept only", type) << type << QStringList {"", "I Know"} << false << true;
        QTest::addRow("%s reject only", type) << type << QStringList {"Cancel", ""} << true << false;
    }
    QTest::addRow("HxInputDialog accept only")
        << "HxInputDialog" << QStringList {"", "Save"} << false << true;
}

// A dialog shows a button per non-empty text: the first rejects, the second accepts.
void tst_ControlsBehaviour::dialogButtonText()
{
    QFETCH(QString, type);
    QFETCH(QStringList, texts);
    QFETCH(bool, rejectShown);
    QFETCH(bool, acceptShown);
    HxControlsTestEngine engine;
    QScopedPointer<QObject> dialog(create(engine, type.toUtf8() + " {}"));
    QVERIFY(dialog);
    // Set after creation, so the buttons have to follow a change of the property and not just its
    // initial value.
    dialog->setProperty("buttonText", texts);
    QSignalSpy accepted(dialog.data(), SIGNAL(accepted()));
    QSignalSpy rejected(dialog.data(), SIGNAL(rejected()));
    auto *window = qobject_cast<QQuickWindow *>(dialog.data());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QQuickItem *reject = child(window, "rejectButton");
    QQuickItem *accept = child(window, "acceptButton");
    // Both button items must exist even when a text is empty; the text decides their visibility,
    // which is what the next two checks read.
    QVERIFY(reject && accept);
    QCOMPARE(reject->isVisible(), rejectShown);
    QCOMPARE(accept->isVisible(), acceptShown);

    QQuickItem *shown = acceptShown ? accept : reject;
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(shown));
    // Waiting for the sum catches an answer of either kind: a click on accept must give 1 + 0. The
    // next line then tells which signal came, so a dialog that sends the wrong one fails there
    // instead of in a timeout.
    QTRY_COMPARE(accepted.count() + rejected.count(), 1);
    QCOMPARE(accepted.count(), acceptShown ? 1 : 0);
    // A question closes on its answer; the input dialog's owner closes it
    // once the input was taken.
    if (type != "HxInputDialog")
        QVERIFY(!window->isVisible());
}

// Closing by the title bar's button counts as a refusal: rejected must have been emitted once by
// the time the window is seen hidden, and accepted not at all.
void tst_ControlsBehaviour::dialogClosedWithoutAnswerRejects()
{
    HxControlsTestEngine engine;
    QScopedPointer<QObject> dialog(create(engine, "HxWarningDialog { buttonText: [\"Cancel\", \"Quit\"] }"));
    QVERIFY(dialog);
    QSignalSpy accepted(dialog.data(), SIGNAL(accepted()));
    QSignalSpy rejected(dialog.data(), SIGNAL(rejected()));
    auto *window = qobject_cast<QQuickWindow *>(dialog.data());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QQuickItem *close = child(window, "closeButton");
    QVERIFY(close && close->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(close));
    QTRY_VERIFY(!window->isVisible());
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

// Close goes through the window's onClosing, which may refuse it (the ready
// and stream windows do); settings is only reported.
void tst_ControlsBehaviour::buttonBoxCloseAsksTheWindow()
{
    // The QML window refuses to close and counts the requests. A button box that hid or destroyed
    // the window directly would leave closings at 0 or the window invisible.
    HxControlsTestEngine engine;
    QScopedPointer<QObject> root(
        create(engine,
               "Window { id: w; width: 400; height: 200; property int closings: 0; property int settings: 0\n"
               "  onClosing: { close.accepted = false; closings++ }\n"
               "  HxWindowButtonBox { anchors.right: parent.right; window: w; settingsButtonVisible: true\n"
               "    maximizeButtonVisible: false; onSettingsClicked: w.settings++ } }"));
    QVERIFY(root);
    auto *window = qobject_cast<QQuickWindow *>(root.data());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(!child(window, "maximizeButton")->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(child(window, "closeButton")));
    QTRY_COMPARE(root->property("closings").toInt(), 1);
    QVERIFY(window->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(child(window, "settingsButton")));
    QCOMPARE(root->property("settings").toInt(), 1);
    // Still 1 from the earlier click, which shows that the settings button doesn't send a close
    // request as well.
    QCOMPARE(root->property("closings").toInt(), 1);
}

// Follows one loader through its life: nothing exists after source is set, find() creates a hidden
// window, activate() shows it, destroyWindow() drops it and the next find() makes a new one. The
// made counter tells a reused window from a new one.
void tst_ControlsBehaviour::windowLoaderMakesOneWindow()
{
    HxControlsTestEngine engine;
    QScopedPointer<QObject> loader(
        create(engine, "HxWindowLoader { property int made: 0; onWindowCreated: made++ }"));
    QVERIFY(loader);
    QTemporaryDir dir;
    QFile file(dir.filePath("Win.qml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick.Window 2.12\nWindow { width: 100; height: 80 }\n");
    file.close();
    loader->setProperty("source", QUrl::fromLocalFile(file.fileName()));

    // Starts as true so that a call which doesn't reach the method leaves a value that fails the
    // check.
    bool exists = true;
    QMetaObject::invokeMethod(loader.data(), "exists", Q_RETURN_ARG(bool, exists));
    QVERIFY(!exists);
    QQuickWindow *first = nullptr, *second = nullptr;
    QMetaObject::invokeMethod(loader.data(), "find", Q_RETURN_ARG(QQuickWindow *, first));
    QMetaObject::invokeMethod(loader.data(), "find", Q_RETURN_ARG(QQuickWindow *, second));
    QVERIFY(first);
    // The second find() must return the window of the first and leave made at 1. Creating the
    // window doesn't show it, which is checked before activate() is called.
    QCOMPARE(second, first);
    QCOMPARE(loader->property("made").toInt(), 1);
    QVERIFY(!first->isVisible());

    QMetaObject::invokeMethod(loader.data(), "activate");
    QVERIFY(first->isVisible());
    // Hiding keeps the window, so activate() has to show the same one again; first is still valid
    // here.
    first->hide();
    QMetaObject::invokeMethod(loader.data(), "activate");
    QVERIFY(first->isVisible());

    // The QPointer turns null when the window is deleted. exists() must be false as soon as
    // destroyWindow() returns, while the deletion itself may come later in the event loop, so that
    // check polls. From here on first must not be used.
    QPointer<QQuickWindow> old = first;
    QMetaObject::invokeMethod(loader.data(), "destroyWindow");
    QMetaObject::invokeMethod(loader.data(), "exists", Q_RETURN_ARG(bool, exists));
    QVERIFY(!exists);
    QTRY_VERIFY(old.isNull());
    QMetaObject::invokeMethod(loader.data(), "find", Q_RETURN_ARG(QQuickWindow *, second));
    QVERIFY(second);
    QCOMPARE(loader->property("made").toInt(), 2);
}

// Three ways to fail: a file that loads but whose root is an Item, a file that sets an unknown
// property, and no file at all, which the empty content stands for.
void tst_ControlsBehaviour::windowLoaderRefusesBadSources_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a window") << QByteArray("import QtQuick 2.12\nItem {}\n");
    QTest::newRow("broken") << QByteArray("import QtQuick 2.12\nItem { nonsense: 1 }\n");
    QTest::newRow("missing") << QByteArray();
}

void tst_ControlsBehaviour::windowLoaderRefusesBadSources()
{
    QFETCH(QByteArray, content);
    HxControlsTestEngine engine;
    QScopedPointer<QObject> loader(create(engine, "HxWindowLoader {}"));
    QTemporaryDir dir;
    const QString path = dir.filePath("Bad.qml");
    // The file object ends with this block, which closes it and flushes the content before the
    // loader reads the path. For empty content the path stays without a file.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    loader->setProperty("source", QUrl::fromLocalFile(path));
    // A non-null mark that is never dereferenced: find() has to overwrite it with null, so a call
    // that didn't happen can't pass for a refusal.
    QQuickWindow *window = reinterpret_cast<QQuickWindow *>(1);
    // Must be registered before the call. The pattern accepts either wording, as the rows fail at
    // different stages, and Qt Test fails the row if no matching warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not a window|cannot create"));
    QMetaObject::invokeMethod(loader.data(), "find", Q_RETURN_ARG(QQuickWindow *, window));
    QCOMPARE(window, nullptr);
    QVERIFY(!loader->property("errorString").toString().isEmpty());
}

// Two views listen to the same HxTopAlertsCall with different categories. The counts go from 1 and
// 0 after the first post to 1 and 1 after the second; the post to "Elsewhere" has no view and
// changes neither.
void tst_ControlsBehaviour::alertShowsOnlyInItsCategory()
{
    HxControlsTestEngine engine;
    QScopedPointer<QObject> root(
        create(engine,
               "Item {\n"
               "  property alias ready: ready; property alias live: live\n"
               "  HxTopAlertsView { id: ready; categoryId: \"ReadyPage\"; duration: 300 }\n"
               "  HxTopAlertsView { id: live; categoryId: \"LiveWindow\"; duration: 300 }\n"
               "  function post(kind, category, text, key) { HxTopAlertsCall[kind](category, text, key) }\n"
               "}"));
    QVERIFY(root);
    QObject *ready = root->property("ready").value<QObject *>();
    QObject *live = root->property("live").value<QObject *>();
    // The QML function looks up the method by name, so kind selects warning, danger or success.
    // Its untyped parameters are QVariant to the meta-object system, so the arguments must be
    // passed as that type.
    auto post = [&](const char *kind, const char *category, const char *text, const char *key) {
        QMetaObject::invokeMethod(root.data(), "post", Q_ARG(QVariant, kind), Q_ARG(QVariant, category),
                                  Q_ARG(QVariant, text), Q_ARG(QVariant, key));
    };
    post("warning", "ReadyPage", "uploading", "readyPage-clouddisk");
    QCOMPARE(ready->property("count").toInt(), 1);
    QCOMPARE(live->property("count").toInt(), 0);
    post("danger", "LiveWindow", "Network error", "pushCanceled");
    post("success", "Elsewhere", "nobody", "");
    QCOMPARE(ready->property("count").toInt(), 1);
    QCOMPARE(live->property("count").toInt(), 1);
    // The same key replaces; another key adds.
    post("success", "ReadyPage", "Save success", "readyPage-clouddisk");
    QCOMPARE(ready->property("count").toInt(), 1);
    post("success", "ReadyPage", "RoomInfo has updated", "readyPage-roomInfo");
    QCOMPARE(ready->property("count").toInt(), 2);
    // The short duration set in the QML lets the alerts expire while the test waits. The counts
    // above are read without waiting, since a delay there could let an alert go first.
    QTRY_COMPARE(ready->property("count").toInt(), 0);
    QTRY_COMPARE(live->property("count").toInt(), 0);
}

void tst_ControlsBehaviour::draggableLimitsAndAspect_data()
{
    // The area is 800 x 600; the box starts at 100,100, 200 x 150, limits
    // 200 x 150 to 600 x 450, aspect 4:3, resize margins 8.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QRect>("expected");
    // Pressed in the middle of the box, away from its margins, so the drag moves it: 100 + 50 and
    // 100 + 20 give 150,120 with the size unchanged.
    QTest::newRow("move") << QPoint(200, 175) << QPoint(50, 20) << QRect(150, 120, 200, 150);
    // The far corner stops at the area's edge: 800 - 200 = 600 and 600 - 150 = 450.
    QTest::newRow("move kept in the area")
        << QPoint(200, 175) << QPoint(1000, 1000) << QRect(600, 450, 200, 150);
    QTest::newRow("move kept at the origin")
        << QPoint(200, 175) << QPoint(-500, -500) << QRect(0, 0, 200, 150);
    // The box ends at 300,250, so 297,247 lies within both 8 pixel margins. The width becomes 200
    // + 100 = 300 and the height follows as 300 * 3 / 4 = 225, not 150 + 10.
    QTest::newRow("grow by the corner") << QPoint(297, 247) << QPoint(100, 10) << QRect(100, 100, 300, 225);
    // An edge drag also keeps the aspect: 150 + 60 = 210 high gives 210 * 4 / 3 = 280 wide,
    // growing to the right.
    QTest::newRow("grow by the bottom edge")
        << QPoint(200, 247) << QPoint(0, 60) << QRect(100, 100, 280, 210);
    // The right edge stays at 300 while the left one goes to 40, so the width is 260 and the
    // height 195. The top stays at 100.
    QTest::newRow("grow by the left edge") << QPoint(102, 175) << QPoint(-60, 0) << QRect(40, 100, 260, 195);
    QTest::newRow("not below the minimum")
        << QPoint(297, 247) << QPoint(-100, -100) << QRect(100, 100, 200, 150);
    QTest::newRow("not above the maximum")
        << QPoint(297, 247) << QPoint(2000, 2000) << QRect(100, 100, 600, 450);
    // The opposite corner stays at 300,250. The left edge can go no further than 0, which allows a
    // width of 300; the aspect then gives 225 high and a top of 250 - 225 = 25.
    QTest::newRow("not out of the area")
        << QPoint(102, 102) << QPoint(-2000, -2000) << QRect(0, 25, 300, 225);
}

void tst_ControlsBehaviour::draggableLimitsAndAspect()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, by);
    QFETCH(QRect, expected);
    HxControlsTestEngine engine;
    // The engine is declared first so that it outlives the view and the component that use it.
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Controls 1.0\n"
                      "Item { width: 800; height: 600; property alias box: box; property alias drag: drag\n"
                      "  Rectangle { id: box; x: 100; y: 100; width: 200; height: 150; color: \"gray\"\n"
                      "    HxDraggable { id: drag; minimumWidth: 200; minimumHeight: 150; maximumWidth: 600\n"
                      "      maximumHeight: 450; aspectWidth: 400; aspectHeight: 300; resizeMargins: 8\n"
                      "      property int finished: 0; onDragFinished: finished++ } } }",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root.data());
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // The pointer moves in four steps, as a real drag would, and the last one lands on from + by.
    // Multiplying before dividing keeps rounding from adding up: 50 goes 13, 25, 38, 50.
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(&view, from + by * step / 4);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from + by);

    QObject *box = root->property("box").value<QObject *>();
    const QRect got(box->property("x").toInt(), box->property("y").toInt(),
                    qRound(box->property("width").toReal()), qRound(box->property("height").toReal()));
    // The aspect calculation can leave fractions in the size, so the comparison is made in whole
    // pixels. One press and release must also count as one finished drag.
    QCOMPARE(got, expected);
    QCOMPARE(root->property("drag").value<QObject *>()->property("finished").toInt(), 1);
    // Replacing the content makes the view delete its root. The scoped pointer must then let go
    // without deleting, or the root would be deleted twice.
    view.setContent(QUrl(), nullptr, nullptr);
    root.take();
}

void tst_ControlsBehaviour::draggableHonoursCanDrag()
{
    HxControlsTestEngine engine;
    QQuickView view(&engine, nullptr);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Controls 1.0\n"
                      "Item { width: 400; height: 300; property alias box: box\n"
                      "  Rectangle { id: box; x: 10; y: 10; width: 100; height: 100\n"
                      "    HxDraggable { canDrag: false } } }",
                      QUrl());
    QObject *root = component.create();
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // 60,60 is the middle of a box that spans 10 to 110, a press that would move it by 100 if
    // dragging were allowed. Position and width must both stay as they were.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseMove(&view, QPoint(160, 160));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(160, 160));
    QObject *box = root->property("box").value<QObject *>();
    QCOMPARE(box->property("x").toInt(), 10);
    QCOMPARE(box->property("width").toInt(), 100);
}

// The desktop opener is whatever "xdg-open" comes first on PATH; the test puts
// a recording one there.
void tst_ControlsBehaviour::openUrlReachesTheDesktopOpener()
{
    QTemporaryDir dir;
    const QString record = dir.filePath("record.txt");
    QFile script(dir.filePath("xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script appends the number of its arguments and then the arguments, each followed by a
    // bar, because printf repeats its format until they are used up.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The directory goes in front, so the recording script is found before an installed opener.
    // This has to happen before openUrl() is called.
    qputenv("PATH", dir.path().toUtf8() + ':' + qgetenv("PATH"));

    HxControlsTestEngine engine;
    QScopedPointer<QObject> root(
        create(engine, "Item { function open(u) { return HxControls.openUrl(u) } }"));
    QVERIFY(root);
    auto open = [&](const QString &url) {
        QVariant ok;
        QMetaObject::invokeMethod(root.data(), "open", Q_RETURN_ARG(QVariant, ok), Q_ARG(QVariant, url));
        return ok.toBool();
    };
    // One registration covers one message, so it is repeated for the second refusal. The refused
    // values are a text that a command would read as an option and an empty one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openUrl refuses"));
    QVERIFY(!open(QStringLiteral("--help")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("openUrl refuses"));
    QVERIFY(!open(QString()));
    QVERIFY(open(QStringLiteral("https://example.com/guide?a=1&b=two words")));

    QFile recorded(record);
    // The opener is a process of its own, so the file may appear late, or exist before anything is
    // written to it.
    QTRY_VERIFY(recorded.exists() && recorded.size() > 0);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    // The leading 1 shows that the address arrived as a single argument despite its ampersand,
    // with the space encoded as %20. As the script appends, the exact match also shows that the
    // refused calls had recorded nothing.
    QCOMPARE(QString::fromUtf8(recorded.readAll()),
             QStringLiteral("1|https://example.com/guide?a=1&b=two%20words|"));
}

// The clicked item sits two levels below the item that carries the category and has none itself,
// so "LoginPage" can only come from walking up its ancestors. The spy is connected before the
// click, and the object argument arrives as a map.
void tst_ControlsBehaviour::eventTrackingFindsTheScope()
{
    HxControlsTestEngine engine;
    QScopedPointer<QObject> root(
        create(engine,
               "Item { HxEventTrackingScope.category: \"LoginPage\"\n"
               "  Item { Item { id: inner } }\n"
               "  function click() { HxEventTracking.mouseClicked(inner, \"Sign In\", { room: 7 }) }\n"
               "  property var tracker: HxEventTracking }"));
    QVERIFY(root);
    QObject *tracker = root->property("tracker").value<QObject *>();
    QSignalSpy tracked(tracker, SIGNAL(tracked(QString, QString, QVariant)));
    QMetaObject::invokeMethod(root.data(), "click");
    QCOMPARE(tracked.count(), 1);
    QCOMPARE(tracked.at(0).at(0).toString(), QStringLiteral("LoginPage"));
    QCOMPARE(tracked.at(0).at(1).toString(), QStringLiteral("Sign In"));
    QCOMPARE(tracked.at(0).at(2).toMap().value("room").toInt(), 7);
}

void tst_ControlsBehaviour::loadingButtonIgnoresClicks()
{
    HxControlsTestEngine engine;
    QQuickView view(&engine, nullptr);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.Controls 1.0\n"
                      "HxRaisedButton { width: 260; height: 38; text: \"Sign In\"; size: HxControls.Large\n"
                      "  property int clicks: 0; onClicked: clicks++ }",
                      QUrl());
    QObject *button = component.create();
    QVERIFY2(button, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, button);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view takes the root's size of 260 x 38, so 130,19 is its centre. This first click proves
    // that the position hits the button; the same click must then leave the count at 1 once
    // loading is set.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(130, 19));
    QCOMPARE(button->property("clicks").toInt(), 1);
    button->setProperty("loading", true);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(130, 19));
    QCOMPARE(button->property("clicks").toInt(), 1);
}

void tst_ControlsBehaviour::catalogueTranslates()
{
    HxControlsTestEngine engine;
    QScopedPointer<QObject> loaded(create(engine, "Item {}")); // maps the module's resources
    QTranslator translator;
    // The catalogue lies in the module's resources, so this can only succeed after the engine has
    // imported the module.
    QVERIFY(translator.load(QStringLiteral(":/translations/HxQuickControls_zh.qm")));
    QCOMPARE(translator.translate("HxWindowButtonBox", "Close"), QStringLiteral("关闭"));
    QCOMPARE(translator.translate("HxMessageDialog", "Cancel"), QStringLiteral("取消"));

    // Every text the module's QML shows has its Chinese form, in the context
    // of its file.
    QDirIterator files(QStringLiteral(":/HxQuick/Controls/1.0/qml"), {"*.qml"});
    // Captures the literal of a qsTr call that closes right after it: qsTr("Close") gives Close. A
    // call with further arguments or a text with an escaped quote doesn't match and isn't counted.
    const QRegularExpression source(QStringLiteral("qsTr\\(\"([^\"]+)\"\\)"));
    int texts = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // qsTr looks texts up under the name of the QML file without its suffix, so
        // HxWindowButtonBox.qml gives the context HxWindowButtonBox.
        const QString context = QFileInfo(file.fileName()).baseName();
        auto it = source.globalMatch(QString::fromUtf8(file.readAll()));
        while (it.hasNext()) {
            const QString text = it.next().captured(1);
            const QString translated = translator.translate(context.toUtf8(), text.toUtf8());
            QVERIFY2(!translated.isEmpty() && translated != text, qPrintable(context + ": " + text));
            ++texts;
        }
    }
    // Without a minimum, a wrong resource path would find no files and the loop would pass having
    // checked nothing.
    QVERIFY(texts >= 10);

    // Installed before the dialog is created, because qsTr picks its text when the binding is
    // evaluated.
    QCoreApplication::installTranslator(&translator);
    QScopedPointer<QObject> dialog(create(engine, "HxWarningDialog {}"));
    QCOMPARE(dialog->property("buttonText").toStringList(), QStringList({"取消", "确定"}));
    QCoreApplication::removeTranslator(&translator);
}

// The class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(tst_ControlsBehaviour)
#include "tst_controls_behaviour.moc"
