#pragma once

#include <QString>

// What an uninstall entry names beside itself: the shortcuts and the URL
// scheme made with it. The installer takes them away before it registers a
// new version, the uninstaller when it removes the installation.
namespace HxUnregister {

struct Links
{
    QString desktopLink; // "<name>.lnk" in the desktop folder
    QString startDir; // the folder in the applications menu
    QString startLink; // "<name>.lnk" in that folder
    QString scheme; // the URL scheme, or empty
};

// The entry's four values. They are joined to folders and deleted, so a name
// that would reach outside its folder, or a scheme the installer would not
// register, is dropped and logged after `who`.
Links readLinks(const QString &uninstallKey, const char *who);

// Deletes the desktop link, the start-menu link, and the start-menu folder
// when nothing else is left in it. With `reportMissing` the links and the
// folder that were not there are logged too.
void removeLinks(const Links &links, bool reportMissing);

// A name as it may be joined to a folder (else empty, logged after `who`).
QString plainName(const QString &name, const char *who, const char *what);
// A scheme as it may be registered (else empty, logged after `who`).
QString plainScheme(const QString &scheme, const char *who);

} // namespace HxUnregister
