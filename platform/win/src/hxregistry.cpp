/*
 * Keeps registry keys in ini files, one per hive, below a common root folder. The first segment of
 * a key names the file and the rest become a QSettings group, so callers read and write values
 * relative to the key they opened. Clearing uses the same opening step, after a check that refuses
 * whole hives and the uninstall root.
 */
#include "hxregistry.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcRegistry, "Hx.Registry")

namespace {

QStringList segmentsOf(const QString &key)
{
    // Doubled, leading and trailing separators of either kind vanish here, so later steps compare
    // and join plain segments.
    QString unified = key;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return unified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString HxRegistry::uninstallRoot()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
}

QString HxRegistry::root()
{
    const QString fromEnvironment = qEnvironmentVariable("HX_REGISTRY_ROOT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/hx-registry");
}

QString HxRegistry::hiveFile(const QString &key)
{
    const QStringList segments = segmentsOf(key);
    if (segments.isEmpty())
        return QString();
    // Upper case makes "hkey_x" and "HKEY_X" share one file.
    return root() + QLatin1Char('/') + segments.first().toUpper() + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> HxRegistry::open(const QString &key)
{
    const QStringList segments = segmentsOf(key);
    if (segments.isEmpty() || !segments.first().startsWith(QLatin1String("HKEY_"), Qt::CaseInsensitive)) {
        qCWarning(lcRegistry) << "not a registry key:" << key;
        return nullptr;
    }
    QDir().mkpath(root());
    auto settings = std::make_unique<QSettings>(hiveFile(key), QSettings::IniFormat);
    // "HKEY_X\A\B" becomes group "A/B" of HKEY_X.ini; a bare hive opens without a group.
    const QString group = segments.mid(1).join(QLatin1Char('/'));
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

bool HxRegistry::isProtectedKey(const QString &key)
{
    const QStringList segments = segmentsOf(key);
    // Fewer than two segments means an empty key or a whole hive.
    if (segments.size() < 2)
        return true;
    return segments.join(QLatin1Char('/'))
               .compare(segmentsOf(uninstallRoot()).join(QLatin1Char('/')), Qt::CaseInsensitive)
        == 0;
}

bool HxRegistry::clearKey(const QString &key)
{
    if (isProtectedKey(key)) {
        qCWarning(lcRegistry) << "refusing to clear" << key;
        return false;
    }
    std::unique_ptr<QSettings> settings = open(key);
    if (!settings)
        return false;
    // An empty name removes the open group with its subkeys. Without a group it would empty the
    // whole file, hence the check above.
    settings->remove(QString());
    // Writes now, so that the status tells whether the change reached the file.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
