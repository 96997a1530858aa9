// The timer item as the live view holds it: the staged module's
// registrations, the set-up panel, the running view's colours and buttons,
// and what hiding the item leaves behind.
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <QTranslator>

namespace {

// Walks breadth-first over QObject children and visual child items together, because in Qt Quick
// an item's visual parent need not be its QObject parent. The root itself comes first in the
// result.
QList<QObject *> descendants(QObject *root)
{
    QList<QObject *> result;
    QList<QObject *> pending {root};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        // An item reachable by both routes is queued twice; skipping the second visit keeps the
        // result free of duplicates and the walk finite.
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        result << object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                pending << child;
    }
    return result;
}

// The first match in breadth-first order wins, the root included; null when no object has the
// name. The tree is walked afresh on each call, so views created or removed since the last call
// are taken into account.
QObject *findIn(QObject *root, const QString &name)
{
    for (QObject *object : descendants(root))
        if (object->objectName() == name)
            return object;
    return nullptr;
}

// The controls module's palette, as the live view shows it.
const QColor primaryColor("#ff5722");
// The running text has this colour until "00:10" is reached and primaryColor from there on.
const QColor accentBgColor("#30374a");

} // namespace

// Every test gets its own engine and window from init(), so no clock state carries over from the
// test before. Items are found by object name, while the clock is read and steered through the
// manager's properties.
class tst_HxTimerItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrations();
    void oneManagerPerEngine();
    void panelDefaultsAndTexts();
    void zeroCannotStart();
    void countdownEndsInHighlight();
    void stopwatchRuns();
    void pauseAndResume();
    void hidingPausedTimerResets();

private:
    QObject *find(const char *name) const
    {
        return findIn(m_window->contentItem(), QString::fromLatin1(name));
    }
    // Read through the window's property, so this is the instance that the window's own engine
    // handed to QML.
    QObject *manager() const { return m_window->property("manager").value<QObject *>(); }
    void click(const char *name);
    void setDigits(int m1, int m2, int s1, int s2);
    // 0 is Stopped, 1 Playing and 2 Paused.
    int status() const { return manager()->property("playStatus").toInt(); }

    QString m_imports;
    QTranslator m_translator;
    // Declared before the window because members are destroyed in reverse order: the window's QML
    // objects must go before their engine.
    QScopedPointer<QQmlEngine> m_engine;
    QScopedPointer<QQuickWindow> m_window;
    // Part of the window's object tree and not owned here; valid only between init() and
    // cleanup().
    QObject *m_timer = nullptr;
};

void tst_HxTimerItem::initTestCase()
{
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
}

void tst_HxTimerItem::init()
{
    m_engine.reset(new QQmlEngine);
    m_engine->addImportPath(m_imports);
    QQmlComponent component(m_engine.data());
    // The window exposes the manager and the timer item as properties, which is how the C++ side
    // gets hold of both.
    component.setData("import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport HxQuick.Timer 1.0\n"
                      "Window { width: 640; height: 480; visible: true\n"
                      "  property var manager: HxTimerManager\n"
                      "  property alias timer: timer\n"
                      "  HxTimer { id: timer; draggableWidth: 640; draggableHeight: 480 } }\n",
                      QUrl());
    // The cast gives null when creation failed, and the check below then reports the component's
    // own errors.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    m_timer = m_window->property("timer").value<QObject *>();
    QVERIFY(m_timer);
    // The item must start hidden. It is shown here, so each test begins with a visible timer.
    QVERIFY(!m_timer->property("visible").toBool());
    m_timer->setProperty("visible", true);
}

// The order matters: the window's objects still use the engine while they are being destroyed.
void tst_HxTimerItem::cleanup()
{
    m_window.reset();
    m_engine.reset();
}

// Invokes the button's clicked signal directly, without a mouse event. That would work on a
// disabled button too, hence the check that a user could press it. A failed check leaves only this
// helper, though the test still counts as failed.
void tst_HxTimerItem::click(const char *name)
{
    QObject *button = find(name);
    QVERIFY2(button, name);
    QVERIFY2(button->property("enabled").toBool(), name);
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

// Sets the four selectors from left to right: setDigits(0, 0, 1, 3) stands for "00:13". The values
// are written directly, without the add and remove buttons.
void tst_HxTimerItem::setDigits(int m1, int m2, int s1, int s2)
{
    const char *names[] = {"minuteTens", "minuteUnits", "secondTens", "secondUnits"};
    const int values[] = {m1, m2, s1, s2};
    for (int i = 0; i < 4; ++i) {
        QObject *digit = find(names[i]);
        QVERIFY(digit);
        digit->setProperty("value", values[i]);
    }
}

void tst_HxTimerItem::registrations()
{
    // init() has already imported the module, so its resources must be present by now.
    for (const char *file : {"qml/HxTimer.qml", "qml/HxDigitalSelectionItem.qml", "res/activeBg.png",
                             "res/notActive.png", "res/add.svg", "res/remove.svg"})
        QVERIFY2(QFile::exists(QStringLiteral(":/HxQuick/Timer/1.0/") + file), file);
    // Other modules of the process may add theirs beside them.
    for (const char *catalogue : {"HxAnswerSheet_zh.qm", "HxAppraise_zh.qm", "HxLuckyDraw_zh.qm",
                                  "HxQuickRegistration_zh.qm", "HxQuickTimer_zh.qm", "ReRaduVivuzu_da.ru"})
        QVERIFY2(QFile::exists(QStringLiteral(":/translations/") + catalogue), catalogue);

    // The digit selector is the item's own part, not a type of the module.
    QQmlComponent selector(m_engine.data());
    selector.setData("import HxQuick.Timer 1.0\nHxDigitalSelectionItem {}\n", QUrl());
    QVERIFY(selector.isError());
    // The enums as QML writes them.
    QQmlComponent enums(m_engine.data());
    enums.setData("import QtQml 2.12\nimport HxQuick.Timer 1.0\nQtObject { property var values: "
                  "[HxTimerManager.Stopped, HxTimerManager.Playing, HxTimerManager.Paused, "
                  "HxTimerManager.Countdown, HxTimerManager.Timer] }\n",
                  QUrl());
    QScopedPointer<QObject> object(enums.create());
    QVERIFY2(object, qPrintable(enums.errorString()));
    // QML must see the same numbers as the C++ enums: 0, 1, 2 for the status and 0, 1 for the
    // type.
    QCOMPARE(object->property("values").toList(), (QVariantList {0, 1, 2, 0, 1}));
}

void tst_HxTimerItem::oneManagerPerEngine()
{
    QQmlEngine other;
    other.addImportPath(m_imports);
    QQmlComponent component(&other);
    component.setData("import QtQml 2.12\nimport HxQuick.Timer 1.0\nQtObject { property var manager: "
                      "HxTimerManager }\n",
                      QUrl());
    // Declared after the engine, so it is destroyed before it.
    QScopedPointer<QObject> holder(component.create());
    QVERIFY(holder);
    QObject *second = holder->property("manager").value<QObject *>();
    QVERIFY(second && manager() && second != manager());
    QVERIFY(!second->parent());
}

void tst_HxTimerItem::panelDefaultsAndTexts()
{
    QObject *panel = find("setupPanel");
    QVERIFY(panel);
    QCOMPARE(panel->property("countdownValue").toString(), QStringLiteral("02:00"));
    QCOMPARE(panel->property("stopwatchValue").toString(), QStringLiteral("00:00"));
    QCOMPARE(m_timer->property("width").toInt(), 270);
    // The height is polled until it reaches 254; the running view later brings it to 140.
    QTRY_COMPARE(m_timer->property("height").toInt(), 204 + 10 + 40);
    QVERIFY(!m_timer->property("displayView").toBool());
    // The digit selectors keep their ranges: 59:59 is the longest countdown.
    QObject *tens = find("minuteTens");
    // Tens of minutes end at 5 and units run from 0 to 9, so the button leading past a limit must
    // be disabled.
    tens->setProperty("value", 5);
    // Searched from the selector and not from the window, since each selector has buttons of the
    // same names.
    QVERIFY(!findIn(tens, "addButton")->property("enabled").toBool());
    QObject *units = find("minuteUnits");
    units->setProperty("value", 9);
    QVERIFY(!findIn(units, "addButton")->property("enabled").toBool());
    units->setProperty("value", 0);
    QVERIFY(!findIn(units, "removeButton")->property("enabled").toBool());
    QVERIFY(QMetaObject::invokeMethod(findIn(units, "addButton"), "clicked"));
    QCOMPARE(units->property("value").toInt(), 1);

    // The texts in the teacher's language.
    QVERIFY(m_translator.load(":/translations/HxQuickTimer_zh.qm"));
    QCoreApplication::installTranslator(&m_translator);
    // Texts already bound keep their old language until the engine evaluates their translations
    // again.
    m_engine->retranslate();
    QCOMPARE(find("startButton")->property("text").toString(), QString::fromUtf8("开始"));
    QCOMPARE(find("closeButton")->property("text").toString(), QString::fromUtf8("关闭"));
    // Removed so that later tests find the untranslated texts, such as "Pause".
    QCoreApplication::removeTranslator(&m_translator);
}

void tst_HxTimerItem::zeroCannotStart()
{
    setDigits(0, 0, 0, 0);
    QVERIFY(!find("startButton")->property("enabled").toBool());
    // One second is enough to enable the countdown's button.
    setDigits(0, 0, 0, 1);
    QVERIFY(find("startButton")->property("enabled").toBool());
    // The stopwatch always starts from 00:00.
    setDigits(0, 0, 0, 0);
    manager()->setProperty("timerType", 1);
    QVERIFY(find("startButton")->property("enabled").toBool());
}

void tst_HxTimerItem::countdownEndsInHighlight()
{
    // Three seconds above the ten-second mark, so both colours are seen: the plain one at "00:13"
    // and the highlight after three ticks.
    setDigits(0, 0, 1, 3);
    click("startButton");
    QCOMPARE(status(), 1);
    QVERIFY(m_timer->property("displayView").toBool());
    QObject *text = find("realTimeText");
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), QStringLiteral("00:13"));
    QCOMPARE(text->property("color").value<QColor>(), accentBgColor);
    QTRY_COMPARE(m_timer->property("height").toInt(), 90 + 10 + 40);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("00:10"), 5000);
    QCOMPARE(text->property("color").value<QColor>(), primaryColor);
    QVERIFY(find("pauseButton")->property("enabled").toBool());
    // Writing a start value restarts the clock, which saves waiting out the remaining ten seconds.
    manager()->setProperty("countDownValue", QStringLiteral("00:03"));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("00:00"), 5000);
    QCOMPARE(text->property("color").value<QColor>(), primaryColor);
    // The status stays Playing at "00:00", so it alone cannot tell that the countdown is over; the
    // pause button must be disabled all the same.
    QCOMPARE(status(), 1);
    QVERIFY(!find("pauseButton")->property("enabled").toBool());
    click("resetButton");
    QCOMPARE(status(), 0);
    // Reset brings back the default and not the "00:13" chosen before.
    QCOMPARE(find("setupPanel")->property("countdownValue").toString(), QStringLiteral("02:00"));
}

void tst_HxTimerItem::stopwatchRuns()
{
    manager()->setProperty("timerType", 1);
    click("startButton");
    QObject *text = find("realTimeText");
    QVERIFY(text);
    QCOMPARE(manager()->property("timerValue").toString(), QStringLiteral("00:00"));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("00:01"), 2500);
    // The last ten seconds are a countdown's, not a stopwatch's.
    QCOMPARE(text->property("color").value<QColor>(), accentBgColor);
    // Puts the hour one tick away; the text then grows an hours field.
    manager()->setProperty("timerValue", QStringLiteral("59:59"));
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), QStringLiteral("01:00:00"), 2500);
}

void tst_HxTimerItem::pauseAndResume()
{
    click("startButton");
    // One button serves both ways and its text names the next action: "Pause" while playing,
    // "Start" while paused.
    QObject *pause = find("pauseButton");
    QCOMPARE(pause->property("text").toString(), QStringLiteral("Pause"));
    click("pauseButton");
    QCOMPARE(status(), 2);
    QCOMPARE(pause->property("text").toString(), QStringLiteral("Start"));
    // Paused, the running view stays.
    QVERIFY(find("realTimeText"));
    click("pauseButton");
    QCOMPARE(status(), 1);
}

void tst_HxTimerItem::hidingPausedTimerResets()
{
    manager()->setProperty("timerType", 1);
    click("startButton");
    click("pauseButton");
    QCOMPARE(status(), 2);
    // Closing must do more than hide the item: the manager outlives the view, so its status and
    // type have to return to Stopped and Countdown.
    click("closeButton");
    QVERIFY(!m_timer->property("visible").toBool());
    QCOMPARE(status(), 0);
    QCOMPARE(manager()->property("timerType").toInt(), 0);
    m_timer->setProperty("visible", true);
    QCOMPARE(find("setupPanel")->property("countdownValue").toString(), QStringLiteral("02:00"));
    // Polled, as the running view may disappear only after the event loop has run.
    QTRY_VERIFY(!find("realTimeText"));
}

// A window needs a GUI application, which this macro sets up.
QTEST_MAIN(tst_HxTimerItem)
#include "tst_hxtimeritem.moc"
