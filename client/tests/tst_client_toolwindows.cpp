// The classroom tool windows of the stream window's footer, opened as the
// footer opens them: from QML, a loader made active and the window's own
// show() called on its item; hiding it unloads it, and the next opening is
// a new window. The staged plugins run against the classroom server peer.
#include "hxclassroomtest.h"
#include <hxteacherhost.h>

#include <hxtestclassroomserver.h>

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

// Each row builds a small QML footer around one tool window and opens that window twice, with a
// hide between. The server and the teacher host are members started once in initTestCase(), so all
// rows share them, while engine, footer and window are new for each row. QML warnings are gathered
// throughout, and a single one fails the row.
class tst_ClientToolWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAsTheFooterOpensIt_data();
    void opensAsTheFooterOpensIt();

private:
    HxTestClassroomServer m_server;
    HxTeacherHost m_teacher;
};

void tst_ClientToolWindows::initTestCase()
{
    // The server must be running first, because the next line reads its URL, port and topic.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    hxtest::pointServicesAt(m_server.webBaseUrl(), m_server.brokerPort(), m_server.roomTopic());
    // The canned answer describes no running lottery: inactive, with an empty list.
    m_server.answer("GET", "api/v1/lottery", QJsonObject {{"active", false}, {"lottery", QJsonArray()}});
    // The field effect plays through the client's replica.
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    // The replica becomes ready through the event loop, so this waits; instance() is tested first
    // because it may still be null.
    QTRY_VERIFY(HxFieldEffectReplica::instance() && HxFieldEffectReplica::instance()->isInitialized());
}

void tst_ClientToolWindows::opensAsTheFooterOpensIt_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    // Every window of the footer's toolWindows list.
    QTest::newRow("appraise") << "HxQuick.Appraise" << "HxAppraise";
    QTest::newRow("answer sheet") << "HxQuick.AnswerSheet" << "HxAnswerSheet";
    QTest::newRow("lucky draw") << "HxQuick.LuckyDraw" << "HxLuckyDraw";
    QTest::newRow("registration") << "HxQuick.Registration" << "HxRegistration";
    QTest::newRow("field effect") << "HxQuick.FieldEffect" << "HxFieldEffect";
}

void tst_ClientToolWindows::opensAsTheFooterOpensIt()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    QQmlEngine engine;
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QStringList warnings;
    // Connected before the component exists, so that warnings from its loading are caught too.
    connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    });
    QQmlComponent component(&engine);
    // The footer's loader, its unloading on hide and its openToolWindow().
    component.setData(QStringLiteral("import QtQuick 2.12\nimport %1 1.0\n"
                                     "Item {\n"
                                     "    property alias loader: loader\n"
                                     "    Loader { id: loader; active: false; sourceComponent: %2 {} }\n"
                                     "    Connections {\n"
                                     "        target: loader.item\n"
                                     "        function onVisibleChanged() {\n"
                                     "            if (!loader.item.visible) loader.active = false\n"
                                     "        }\n"
                                     "    }\n"
                                     "    function openToolWindow() {\n"
                                     "        loader.active = true\n"
                                     "        loader.item.x = 100\n"
                                     "        loader.item.y = 100\n"
                                     "        loader.item.show()\n"
                                     "    }\n"
                                     "}\n")
                          .arg(module, type)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/StreamWindow/LiveStreamView/footer.qml")));
    // The footer's document names the tool's type, so a missing module or type already fails here.
    // The window itself is not made yet, as the loader starts inactive.
    QScopedPointer<QObject> footer(component.create());
    QVERIFY2(footer, qPrintable(component.errorString()));
    QObject *loader = footer->property("loader").value<QObject *>();

    // A QPointer turns null when its window is deleted, which is how the unloading is seen below.
    QPointer<QQuickWindow> first;
    // The first pass opens, hides and unloads; the second opens again and leaves the window to go
    // with the footer.
    for (int opening = 0; opening < 2; ++opening) {
        // The call is direct and the Loader synchronous, so the item can be read as soon as it
        // returns. An exception inside the QML function shows up only as a warning, hence the
        // check that follows.
        QVERIFY(QMetaObject::invokeMethod(footer.data(), "openToolWindow"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        auto *window = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isExposed(), 10000);
        QVERIFY(window->isVisible());
        if (opening == 0) {
            first = window;
            // Hidden, the window goes with its loader.
            window->hide();
            // hide() signals the visibility change at once and the footer's handler clears active
            // within that call, so no wait is needed.
            QVERIFY(!loader->property("active").toBool());
            // The Loader deletes its item later, from the event loop, so this has to wait. With
            // the first window gone, the next pass can only get a new one.
            QTRY_VERIFY(first.isNull());
        }
    }
    // Catches what was reported after the check inside the loop, while a window was being exposed
    // or hidden.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

QTEST_MAIN(tst_ClientToolWindows)
#include "tst_client_toolwindows.moc"
