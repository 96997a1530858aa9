/*
 * Prepares Qt, the log and the translation, then hands the install folder and an optional program
 * argument from the command line to the window. Without a folder it shows how it is started and
 * ends with 0. MainWindow::setTempPath() also starts the update, so it has to stay the last of the
 * three setters; the event loop then carries the run.
 */
#include "hxlogfile.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Qt reads this attribute while the application object is made, so it must be set before that.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    // The catalogue loaded below comes from these resources, so they are registered first.
    Q_INIT_RESOURCE(onlinesetup);
    Q_INIT_RESOURCE(translation);
    HxLogFile::installCrashDumpFilter();
    initLogFile(QString());

    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translation/update_zh.qm")))
        QCoreApplication::installTranslator(translator);
    else
        qDebug() << "load trans fail";
    if (argc < 2) {
        qDebug() << "main.cpp  arg count is error ,so exit";
        // Started by hand without its folder: say how it is started rather
        // than vanish.
        QMessageBox usage(QMessageBox::Information, QCoreApplication::translate("main", "Mivon live update"),
                          QCoreApplication::translate("main", "Usage: %1 <install folder> [<argument for the program>]")
                              .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        // Qt's own catalogue is not shipped: the button speaks ours.
        usage.setDefaultButton(usage.addButton(QCoreApplication::translate("main", "OK"), QMessageBox::AcceptRole));
        usage.exec();
        return 0;
    }
    const QString installDir = QString::fromLocal8Bit(argv[1]);

    qDebug() << "appDir " << installDir;
    qDebug() << "app dir " << QCoreApplication::applicationDirPath() << " app file "
             << QCoreApplication::applicationFilePath() << " app display name "
             << QGuiApplication::applicationDisplayName() << " app name "
             << QCoreApplication::applicationName();

    MainWindow window;
    window.setAppExecPath(installDir);
    // Passed on only when exactly one extra argument is given; with two or more, none is.
    if (argc == 3)
        window.setArgForApp(QString::fromLocal8Bit(argv[2]));
    window.setTempPath(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
