/*
 * Drives the real uninstaller from outside, as a separate process. startRelocated() runs the first
 * process and finds the copy it leaves behind; the copy's pid then leads to its window, and the
 * window's rectangle to the clicks. The copy is known by its folder in the temporary folder, so
 * killLeftovers() can find it again without any stored state.
 */
#include "hxuninstalldriver.h"

#include "hxprocesslist.h"
#include "hxtestprocess.h"
#include "hxtestutils.h"
#include "hxwindowdriver.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

namespace HxUninstallDriver {

QStringList relocationFolders()
{
    // A uuid's 32 digits and 4 dashes make the 36 characters between the braces.
    static const QRegularExpression braced(QStringLiteral("^\\{[0-9a-f-]{36}\\}$"));
    return QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(braced);
}

qint64 copyRunningFrom(const QString &folder)
{
    // The uninstaller starts its copy by the canonical temporary path, so the comparison needs
    // that form too.
    const QString copy
        = QDir(QDir::tempPath()).canonicalPath() + QLatin1Char('/') + folder + QStringLiteral("/uninstall");
    for (const HxProcessList::Process &process : HxProcessList::currentUserProcesses()) {
        if (process.executable == copy)
            return process.pid;
    }
    return 0;
}

qint64 startRelocated(const QString &program, const QProcessEnvironment &environment, QString *folder)
{
    // The new folder is found by difference: with A there before and A and B after, B is the
    // copy's. An exit code of 0 is not enough, as relocate() also returns 0 when it fails.
    const QStringList before = relocationFolders();
    HxTestProcess first;
    first.setProcessEnvironment(environment);
    if (!first.startAndWait(program, {}) || !first.waitForFinished(10000) || first.exitCode() != 0) {
        qWarning().noquote() << first.report();
        return 0;
    }
    QStringList made = relocationFolders();
    for (const QString &old : before)
        made.removeAll(old);
    if (made.size() != 1)
        return 0;
    *folder = made.first();
    qint64 pid = 0;
    // The condition stores the pid as it tests it, so a timeout leaves 0.
    hxtest::waitFor([&] { return (pid = copyRunningFrom(*folder)) != 0; }, 30000);
    return pid;
}

// Gives a null rectangle, and an empty id, when no window of the wizard's size appears within 60
// seconds.
QRect waitForWindow(qint64 pid, QString *id)
{
    QString window;
    hxtest::waitFor([&] { return !(window = HxWindowDriver::findWindow(pid, windowSize)).isEmpty(); }, 60000);
    if (id)
        *id = window;
    return window.isEmpty() ? QRect() : HxWindowDriver::geometryOf(window);
}

void clickAt(const QRect &window, const QPoint &point)
{
    // A synchronous move to where the pointer already is would never end.
    HxWindowDriver::xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    HxWindowDriver::click(window, point.x(), point.y());
}

// A process ended by SIGKILL cannot run its own cleanup, so its folder is deleted here, after the
// kill.
void killLeftovers()
{
    for (const QString &folder : relocationFolders()) {
        if (const qint64 pid = copyRunningFrom(folder))
            ::kill(pid_t(pid), SIGKILL);
        QDir(QDir::temp().filePath(folder)).removeRecursively();
    }
}

QString logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/uninstall/logs");
}

} // namespace HxUninstallDriver
