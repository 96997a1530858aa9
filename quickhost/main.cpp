/*
 * Runs a QML program from its built-in main.qml; the import path must be added before loading, and
 * a load that makes no root object ends it with -1.
 */
#include "mvstandardpaths.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

int main(int argc, char *argv[])
{
    // Has effect only if set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication app(argc, argv);

    QQmlApplicationEngine engine;
    // Installed plugins lie in imports/ beside the program folder.
    engine.addImportPath(QDir::cleanPath(MvStandardPaths::rootPath(QStringLiteral("../imports"))));
    engine.load(QUrl(QStringLiteral("qrc:/main.qml"), QUrl::TolerantMode));
    if (engine.rootObjects().isEmpty())
        return -1;

    return app.exec();
}
