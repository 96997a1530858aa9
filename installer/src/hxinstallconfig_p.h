#pragma once

#include "hxinstallconfig.h"

#include <QDomDocument>
#include <QDomElement>

class HxInstallConfigPrivate
{
public:
    virtual ~HxInstallConfigPrivate() = default;

    // The document of `path` when it opens and parses; `name` prefixes the
    // parse-failure line, which the three files word differently.
    static bool readDocument(const QString &path, const QString &parseFailure, QDomDocument &document);
    static QString childText(const QDomElement &parent, const QString &name);

    QDomElement execAppElement;
    QDomElement onlineConfigElement;
    QDomElement versionElement;
    QDomElement forceVersionElement;
    QDomElement infosElement;
};
