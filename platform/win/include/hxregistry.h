#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The registry as the installer, the uninstaller and the player see it: keys
// named as on Windows ("HKEY_LOCAL_MACHINE\\Software\\..."), one ini file per
// hive under a root folder, the key path as the group and the value name "."
// for a key's default value.
//
// The root is $HX_REGISTRY_ROOT, else "<generic config folder>/hx-registry"
// (~/.config/hx-registry). Qt's native format is no use here: on Linux it
// takes "HKEY_..." for a file path.
class HxRegistry
{
public:
    static QString root();
    // "HKEY_LOCAL_MACHINE\\Software\\X" or with "/": the file of the hive.
    static QString hiveFile(const QString &key);
    // A QSettings on the hive's file, positioned in the key's group. Null for
    // a key without a hive.
    static std::unique_ptr<QSettings> open(const QString &key);
    // Removes every value and subkey under the key. Refused (false) for a
    // hive itself and for the Uninstall key itself, which hold other
    // programs' entries.
    static bool clearKey(const QString &key);
    // True for the keys clearKey() refuses.
    static bool isProtectedKey(const QString &key);

    static QString uninstallRoot();
};
