// The running question as it is drawn (under Xvfb): the right answer's
// line has a green option box and a green bar whose length is its share of
// the answers; the close button is gone while the question runs.
#include "hxanswersheetwindowtest.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using Json = QJsonObject;

class tst_HxAnswerSheetPixels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runningQuestionIsDrawn();

private:
    HxTestClassroomServer m_server;
};

void tst_HxAnswerSheetPixels::initTestCase()
{
    QVERIFY2(hxtest::setUpClassroom(m_server), qPrintable(m_server.errorString()));
    // An empty object means that no older question is open.
    m_server.answer("GET", "api/v1/topic", Json());
    // The start of a question is confirmed by the message, so the server has to publish one after
    // the POST. Its ID 5 is the topic_id the answers below carry.
    m_server.answerThenPublish("POST", "api/v1/topic_add", "live/topic_add", [](const Json &) {
        return Json {{"topic", Json {{"topic_id", 5}}}};
    });
    QVERIFY(hxtest::roomIsHeard(m_server));
}

// The longest horizontal run of pixels of this colour in any row.
static int longestRun(const QImage &image, QColor colour)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Less than 12 off in each channel still counts as the same colour; any other pixel
            // ends the run.
            const bool near = qAbs(c.red() - colour.red()) < 12 && qAbs(c.green() - colour.green()) < 12
                && qAbs(c.blue() - colour.blue()) < 12;
            run = near ? run + 1 : 0;
            best = qMax(best, run);
        }
    }
    return best;
}

void tst_HxAnswerSheetPixels::runningQuestionIsDrawn()
{
    QQmlEngine engine;
    // HX_STAGE_DIR must name the directory whose "imports" folder holds the built module.
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData("import HxQuick.AnswerSheet 1.0\nHxAnswerSheet { totalCount: 3 }\n", QUrl());
    // Declared after the engine, so the window is destroyed before it.
    QScopedPointer<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(window, qPrintable(component.errorString()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));

    QObject *page = hxtest::findIn(window->contentItem(), "choicePage");
    // Options count from 0, so index 2 marks C as right. QML functions take their untyped
    // parameters as QVariant, hence the Q_ARG types.
    QVERIFY(QMetaObject::invokeMethod(page, "setMarked", Q_ARG(QVariant, 2), Q_ARG(QVariant, true)));
    QVERIFY(QMetaObject::invokeMethod(hxtest::findIn(page, "startButton"), "clicked"));
    QObject *running = hxtest::findIn(window->contentItem(), "runningPage");
    // The page's item appears only after the request and the confirming message have gone round,
    // so it is waited for.
    QTRY_VERIFY(running->property("item").value<QObject *>());
    for (const char *choice : {"C", "C", "A"})
        m_server.publish("live/answer_add", Json {{"topic_id", 5}, {"answer", QJsonArray {choice}}});
    QVERIFY(hxtest::roomIsHeard(m_server));

    QObject *buttons = hxtest::findIn(window->contentItem(), "windowButtonBox");
    QVERIFY(!buttons->property("closeButtonVisible").toBool());
    QQuickItem *track = qobject_cast<QQuickItem *>(hxtest::findIn(running, "bar"))->parentItem();
    // Two of three answers are C: a track of 300 would give a green bar of 200 and a grey one of
    // 100. Item units match image pixels only at a device pixel ratio of 1.
    const int expected = qRound(track->width() * 2 / 3);
    QImage image;
    // Each try grabs a new image, as the bar may not have its final length yet. The last image
    // also serves the grey check.
    QTRY_VERIFY_WITH_TIMEOUT(
        (image = window->grabWindow(), qAbs(longestRun(image, "#74c040") - expected) <= 2), 5000);
    // The grey bar of "A": one third.
    QVERIFY(qAbs(longestRun(image, "#b2b6bf") - qRound(track->width() / 3)) <= 2);
}

// The application object must exist before any window and is destroyed after the test object.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    tst_HxAnswerSheetPixels test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxanswersheetpixels.moc"
