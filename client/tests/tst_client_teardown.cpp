// How a window route gives back what its QML made once its event loop has
// ended: a root window holding a Loader's window, a Window declared inside
// it and a window loader's window, as the ready route's windows do.
#include "hxrouteteardown.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char RootQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import HxQuick.Controls 1.0
Window {
    objectName: "root"
    visible: true
    width: 200; height: 120
    Loader {
        objectName: "dialogLoader"
        sourceComponent: Window {
            objectName: "loaded"
            visible: true
            width: 80; height: 60
            Text { text: "loaded" }
        }
    }
    Window {
        objectName: "inner"
        visible: true
        width: 80; height: 60
        Text { text: "inner" }
    }
    HxWindowLoader {
        id: windowLoader
        objectName: "windowLoader"
        source: "made.qml"
    }
    Text { text: "root" }
    Component.onCompleted: windowLoader.activate()
}
)";

const char MadeQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    objectName: "made"
    width: 80; height: 60
    Text { text: "made" }
}
)";

bool write(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

} // namespace

class tst_ClientTeardown : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowGoesAfterWhatHoldsIt();
};

void tst_ClientTeardown::everyWindowGoesAfterWhatHoldsIt()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(write(folder.filePath(QStringLiteral("root.qml")), RootQml));
    QVERIFY(write(folder.filePath(QStringLiteral("made.qml")), MadeQml));

    auto *engine = new QQmlApplicationEngine;
    engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    engine->load(QUrl::fromLocalFile(folder.filePath(QStringLiteral("root.qml"))));
    QSharedPointer<QObject> owner(engine);
    QCOMPARE(engine->rootObjects().size(), 1);

    const QStringList names {"root", "loaded", "inner", "made"};
    QTRY_COMPARE(QGuiApplication::topLevelWindows().size(), names.size());
    QMap<QString, QPointer<QQuickWindow>> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        windows.insert(window->objectName(), qobject_cast<QQuickWindow *>(window));
    QCOMPARE(windows.keys(), QStringList({"inner", "loaded", "made", "root"}));
    // Each drawn once, so that each has a scene graph to give back.
    for (const QPointer<QQuickWindow> &window : qAsConst(windows))
        QTRY_VERIFY(window->isExposed());

    QStringList gone;
    QObject listening; // goes before `gone`
    auto note = [&](QObject *object) {
        const QString name = object->objectName();
        QObject::connect(object, &QObject::destroyed, &listening, [&gone, name] { gone << name; });
    };
    for (const QPointer<QQuickWindow> &window : qAsConst(windows))
        note(window);
    QObject *dialogLoader = windows.value("root")->findChild<QObject *>(QStringLiteral("dialogLoader"));
    QVERIFY(dialogLoader);
    note(dialogLoader);

    HxRouteTeardown::release(owner);

    QVERIFY(owner.isNull());
    for (auto it = windows.cbegin(); it != windows.cend(); ++it)
        QVERIFY2(it.value().isNull(), qPrintable(it.key() + QStringLiteral(" is still there")));
    QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
    // A Loader reads its window again as its own window goes: that window
    // must still be there then.
    QVERIFY2(gone.indexOf("loaded") > gone.indexOf("dialogLoader"), qPrintable(gone.join(' ')));
}

QTEST_MAIN(tst_ClientTeardown)
#include "tst_client_teardown.moc"
