#pragma once

#include <QString>

// Shell links as freedesktop launchers. Callers keep the Windows names
// ("<name>.lnk"); on disk the link is "<name>.desktop" beside it, an
// executable desktop entry whose Exec is the quoted target.
namespace HxShellLink {

// "<folder>/<name>.lnk" -> "<folder>/<name>.desktop"; other names unchanged.
// A Windows link shows its target's own icon; here the launcher's Icon is a
// picture beside the target named after it ("<target>.png" or ".svg"), else
// the desktop's icon for programs.
QString filePath(const QString &linkPath);
bool create(const QString &target, const QString &linkPath);
bool exists(const QString &linkPath);
bool remove(const QString &linkPath);

// A value for Exec: the path in double quotes with the characters desktop
// entries reserve in Exec escaped, then escaped again as a desktop string.
QString quotedExec(const QString &path);
// The Icon value for a link to `target`.
QString iconFor(const QString &target);
// Refuses names that would reach outside the folder they are joined to.
bool isPlainFileName(const QString &name);

} // namespace HxShellLink
