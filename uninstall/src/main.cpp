// The uninstaller's two runs. Started without an argument (from the
// uninstall entry) it copies itself into a fresh folder of its own under the
// temporary folder and starts the copy with its folder, the installation, as
// the one argument: the folder it would delete must not hold the program
// that deletes it. The copy shows the wizard and, when it ends, removes
// itself and that folder.
#include "hxcompatibilityassistant.h"
#include "hxlogfile.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTranslator>
#include <QUuid>

#include <sys/stat.h>

namespace {

QString logFileName(const QString &startStamp)
{
    return startStamp + QLatin1Char('.') + QUuid::createUuid().toString() + QStringLiteral(".utf8.log");
}

QString temporaryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).canonicalPath();
}

// The temporary folder is shared with every user: the relocation folder is
// made by this run alone (mkdir fails on any name already there) and is
// readable by nobody else, and the copy is started by its full path.
int relocate()
{
    const QString installFolder = QCoreApplication::applicationDirPath();
    const QString folder = temporaryFolder() + QLatin1Char('/') + QUuid::createUuid().toString();
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return 0;
    const QString copy = folder + QLatin1Char('/') + QCoreApplication::applicationName();
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy)) {
        QDir().rmdir(folder);
        return 0;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QProcess::startDetached(copy, {installFolder}, folder)) {
        QFile::remove(copy);
        QDir().rmdir(folder);
    }
    return 0;
}

// True when this process runs from a folder relocate() made.
bool runsFromRelocationFolder()
{
    static const QRegularExpression braced(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    const QDir folder(QCoreApplication::applicationDirPath());
    return braced.match(folder.dirName()).hasMatch()
        && QDir(QFileInfo(folder.path()).absolutePath()).canonicalPath() == temporaryFolder();
}

// Only the copy and its own folder: the folder is removed only once empty.
void removeOwnCopy()
{
    if (!runsFromRelocationFolder())
        return;
    const QString folder = QCoreApplication::applicationDirPath();
    QFile::remove(QCoreApplication::applicationFilePath());
    if (!QDir().rmdir(folder))
        qDebug() << "relocation folder stays " << folder;
}

int runWizard(QApplication &app, const QString &installFolder)
{
    HxLogFile::setFileNameHook(logFileName);
    initLogFile(QString());
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/translation/uninstall_zh.qm")))
        QCoreApplication::installTranslator(translator);
    else
        qDebug() << "load trans fail";
    int result = 0;
    {
        MainWindow window;
        window.setUninstallDir(installFolder);
        window.show();
        result = app.exec();
    }
    // A removal still running when the window was closed goes on to its end.
    QThreadPool::globalInstance()->waitForDone();
    removeOwnCopy();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        // Neither run shows a window: no display is needed.
        QCoreApplication app(argc, argv);
        HxLogFile::installCrashDumpFilter();
        RegWritePca();
        return argc == 1 ? relocate() : 0;
    }
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    HxLogFile::installCrashDumpFilter();
    RegWritePca();
    return runWizard(app, QString::fromLocal8Bit(argv[1]));
}
