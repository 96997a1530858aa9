#pragma once

#include <QString>

// A URL scheme handed to a program: a hidden desktop entry in the
// applications folder with MimeType=x-scheme-handler/<scheme> and Exec the
// quoted launcher with %u, and the scheme's default in mimeapps.list
// ($XDG_CONFIG_HOME). The registry keys the callers write stay their own.
namespace HxUrlProtocol {

// ^[a-z][a-z0-9+.-]*$ and none of the schemes every desktop relies on
// (http, https, file, mailto).
bool isAcceptableScheme(const QString &scheme);
QString desktopFileName(const QString &scheme);
QString desktopFilePath(const QString &scheme);
QString mimeAppsListPath();

bool registerScheme(const QString &scheme, const QString &launcher);
bool unregisterScheme(const QString &scheme);
// The desktop file mimeapps.list names for the scheme; empty if none.
QString defaultHandler(const QString &scheme);

} // namespace HxUrlProtocol
