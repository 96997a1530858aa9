#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxInstallConfigPrivate;

// The three small XML files that steer an update: the built-in
// ":/config/onlineConfig.xml" (server and layout), "update.xml" (the version
// being installed) and the package's "installConfig.xml" (names, shortcuts,
// uninstaller, URL scheme).
//
// A parse that fails logs why and leaves what an earlier parse kept; each
// getter answers the text of the first child of that name (exact case) of
// the kept element, or an empty string. Nothing is cached.
class HxInstallConfig : public QObject
{
    Q_OBJECT

public:
    explicit HxInstallConfig(QObject *parent = nullptr);
    ~HxInstallConfig() override;

    void parseOnlineConfigXml(const QString &path);
    void parseUpdateConfigXml(const QString &path);
    void parseInstallConfigXml(const QString &path);

    // onlineConfig; prefixDir() ends with a separator unless it is empty.
    QString prefixDir() const;
    QString appName() const;
    QString updateConfigFile() const;
    QString fileCheckConfig() const;
    QString installConfig() const;
    QString server() const;

    // update.xml
    QString version() const;

    // installConfig.xml, inside execApp
    QString displayName() const;
    QString displayVersion() const;
    QString publisher() const;
    QString urlInfoAbout() const;
    QString appLauncher() const;
    QString desktopLink() const;
    QString startDir() const;
    QString startLink() const;
    QString regeditDir() const;
    QString uninstall() const;
    QString invokeRegedit() const;

protected:
    HxInstallConfig(HxInstallConfigPrivate &dd, QObject *parent);
    QScopedPointer<HxInstallConfigPrivate> d_ptr;

private:
    Q_DECLARE_PRIVATE(HxInstallConfig)
    Q_DISABLE_COPY(HxInstallConfig)
};
