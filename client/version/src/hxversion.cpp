/*
 * Loads the build's identity in the public constructor and afterwards only hands out the stored
 * strings.
 */
#include "hxversion.h"
#include "hxversion_p.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

void HxVersionPrivate::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError)
        return;
    // A missing key or a value that is not a string turns into an empty string.
    version = object.value(QLatin1String("version")).toString();
    commitId = object.value(QLatin1String("commitId")).toString();
    buildTime = object.value(QLatin1String("buildTime")).toString();
}

// The private object only stores this pointer, as the QObject base is not yet built when it is
// created.
HxVersion::HxVersion(QObject *parent)
    : HxVersion(*new HxVersionPrivate(this), parent)
{
    Q_D(HxVersion);
    d->read(QStringLiteral(":/version.json"));
}

// Takes ownership of dd, which must come from new.
HxVersion::HxVersion(HxVersionPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

HxVersion::~HxVersion() = default;

QString HxVersion::version() const
{
    Q_D(const HxVersion);
    return d->version;
}

QString HxVersion::commitId() const
{
    Q_D(const HxVersion);
    return d->commitId;
}

QString HxVersion::buildTime() const
{
    Q_D(const HxVersion);
    return d->buildTime;
}
