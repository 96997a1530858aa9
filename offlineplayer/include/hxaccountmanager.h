#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QStringList>

class HxAccountManagerPrivate;

// The accounts that signed in on this machine, kept in
// "<data>/account.ini": one group per user name.
//
// Stored per group: "username", "rememberPassword", "autoLogin", the
// sign-in time enciphered with the machine key, "passwordHash" (a salted
// PBKDF2 digest bound to the machine key, what the offline check compares
// against) and, only while "remember password" is on, the password itself,
// enciphered, so that the sign window can fill it in. Every enciphered value
// carries its own random IV. Files written before these rules (password always
// there, key as IV) are still read.
class HxAccountManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString loginTime READ loginTime WRITE setLoginTime NOTIFY loginTimeChanged)
    Q_PROPERTY(QStringList accountList READ accountList WRITE setAccountList NOTIFY accountListChanged)
    Q_PROPERTY(
        bool rememberPassword READ rememberPassword WRITE setRememberPassword NOTIFY rememberPasswordChanged)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY autoLoginChanged)
    Q_PROPERTY(bool switchUser READ switchUser WRITE setSwitchUser NOTIFY switchUserChanged)

public:
    explicit HxAccountManager(QObject *parent = nullptr);
    ~HxAccountManager() override;

    QString username() const;
    void setUsername(const QString &username);
    QString password() const;
    void setPassword(const QString &password);
    QString loginTime() const;
    void setLoginTime(const QString &loginTime);
    QStringList accountList() const;
    void setAccountList(const QStringList &accountList);
    bool rememberPassword() const;
    // Clearing it clears autoLogin too.
    void setRememberPassword(bool remember);
    bool autoLogin() const;
    // Setting it sets rememberPassword too.
    void setAutoLogin(bool autoLogin);
    bool switchUser() const;
    void setSwitchUser(bool switchUser);

    QString iniPath() const;

Q_SIGNALS:
    void usernameChanged();
    void passwordChanged();
    void loginTimeChanged();
    void rememberPasswordChanged();
    void autoLoginChanged();
    void accountListChanged();
    void switchUserChanged();
    void updateUserinfoSuccess();

public Q_SLOTS:
    void getAccountInfo(const QString &username);
    void updataAccountInfo();
    bool checkLocalAccount();

private:
    QScopedPointer<HxAccountManagerPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxAccountManager)
};
