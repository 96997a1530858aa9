#pragma once

#include "mivoncore_export.h"

#include <QString>

// The folders every program of the installation works in. Each returns an
// absolute, cleaned path. The argument-free forms make sure their folder
// exists; the forms with names only join them (callers create what they need).
//
// Where the folders lie:
//   rootPath()  the folder of the running program;
//   dataPath()  the per-user application data folder (QStandardPaths);
//   tempPath()  a per-user folder inside the system temporary folder, mode 0700.
//
// Tests and portable set-ups can move each base folder with an environment
// variable: HX_ROOT_PATH, HX_DATA_PATH and HX_TEMP_PATH.
class MIVONCORE_EXPORT MvStandardPaths
{
public:
    static QString rootPath();
    static QString rootPath(const QString &name);

    static QString dataPath();
    static QString dataPath(const QString &name);
    static QString dataPath(const QString &folder, const QString &name);

    static QString tempPath();
    static QString tempPath(const QString &name);
    static QString tempPath(const QString &a, const QString &b);
    static QString tempPath(const QString &a, const QString &b, const QString &c);

    MvStandardPaths() = delete;
};
