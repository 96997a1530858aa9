#include "hxlogfile.h"
#include "hxplayercommandline.h"
#include "hxplayermodule.h"
#include "hxversion.h"
#include "hxvideoplayer.h"
#include "hxwebapi.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFont>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QUrl>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMain)

namespace {

// The link password is handed to the kernel, never to the log: the line
// shows the argument with the password masked.
QString takeLinkPassword(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return QString();
    qCInfo(lcMain).noquote() << " argv[1] = " << HxPlayerCommandLine::loggable(arguments.at(1));
    return HxPlayerCommandLine::linkPassword(arguments);
}

void logBuild(const HxVersion *version)
{
    qCInfo(lcMain) << "\"current path\" =" << QDir::currentPath();
    qCInfo(lcMain) << "\"version\" =" << version->version();
    qCInfo(lcMain) << "\"commitId\" =" << version->commitId();
    qCInfo(lcMain) << "\"buildTime\" =" << version->buildTime();
}

// The folder dialogs are the desktop's own (GTK 3, through Qt's platform
// theme), in the desktop's language like every other dialog of the
// installation. Where neither the environment nor a GTK desktop chose a theme
// (a bare X session), Qt would fall back to its widget dialog, in English; a
// KDE session keeps its own. A missing GTK theme plugin leaves Qt's choice.
// Headless platforms (offscreen, minimal) have no dialogs to show.
void chooseDialogTheme()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME"))
        return;
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        return;
    // GTK ends the process when it finds no display: only on a desktop
    // platform that has one.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = (platform.isEmpty() || platform.startsWith(QLatin1String("xcb")))
        && !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = platform.startsWith(QLatin1String("wayland")) && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (x11 || wayland)
        qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
}

} // namespace

int main(int argc, char *argv[])
{
    // OpenGL ES is a Windows choice; the desktop's OpenGL serves here.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    chooseDialogTheme();
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    auto *version = new HxVersion(&app);

    HxLogFile::setFileTextHook(&HxPlayerModule::encipheredLogText);
    initLogFile(QString());
    qCInfo(lcMain) << "*Release Version* ";
    const QString linkPassword = takeLinkPassword(QCoreApplication::arguments());
    logBuild(version);
    // Windows Error Reporting has no counterpart here: nothing to exclude.

    // The Windows face is not installed here: fontconfig's CJK face stands in.
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    HxPlayerModule::installTranslations(&app);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentSecsSinceEpoch()));
    QT_WARNING_POP

    new HxWebApi(&app);
    // Idle for the application's life, but gone before the application's
    // teardown: the media library's last object waits for the global thread
    // pool, which the closing application no longer hands out.
    const std::unique_ptr<HxVideoPlayer> idlePlayer(new HxVideoPlayer);
    HxPlayerModule::registerTypes(linkPassword);

    return HxPlayerModule::runScene(QUrl(QStringLiteral("qrc:/main.qml")));
}
