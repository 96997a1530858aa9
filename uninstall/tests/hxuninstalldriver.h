#pragma once

#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>

// The uninstaller as a user starts and clicks it: from the installation
// without arguments, then its relocated copy's window, through xdotool.
namespace HxUninstallDriver {

const QSize windowSize(600, 380);
const QPoint cancelButton(385, 335);
const QPoint uninstallButton(515, 335);
const QPoint exitButton(300, 335);

// The braced-uuid folders in the temporary folder.
QStringList relocationFolders();
// The pid of the copy running from that folder, 0 while there is none.
qint64 copyRunningFrom(const QString &folder);
// Runs the program without arguments, waits for it to end and for its copy
// to run; the copy's pid (0 on failure) and its folder's name.
qint64 startRelocated(const QString &program, const QProcessEnvironment &environment, QString *folder);
QRect waitForWindow(qint64 pid, QString *id = nullptr);
void clickAt(const QRect &window, const QPoint &point);
// Kills copies a failed check left running and removes their folders.
void killLeftovers();
// The copy's log files.
QString logFolder();

} // namespace HxUninstallDriver
