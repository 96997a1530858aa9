/*
 * Keeps the sign-in accounts in an INI file with one group per user name, and holds the fields of
 * the account in use. Construction reads the group names, picks an account and loads it through
 * getAccountInfo(). The setters change only the fields in memory; updataAccountInfo() writes them
 * to the file. checkLocalAccount() compares the current name and password with what an earlier
 * save left there.
 */
#include "hxaccountmanager.h"

#include "hxaccountcipher_p.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

Q_LOGGING_CATEGORY(lcAccounts, "Hx.AccountManager")

namespace {
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kPasswordHash = QStringLiteral("passwordHash");
const QString kLoginTime = QStringLiteral("loginTime");
const QString kRemember = QStringLiteral("rememberPassword");
const QString kAutoLogin = QStringLiteral("autoLogin");
} // namespace

class HxAccountManagerPrivate
{
public:
    explicit HxAccountManagerPrivate(HxAccountManager *q)
        : q_ptr(q)
    {
    }

    // childGroups() is relative to the group that is open, so call this outside beginGroup() and
    // endGroup().
    bool hasGroup(const QString &name) const { return settings->childGroups().contains(name); }
    QString readSecret(const QString &group, const QString &key) const;
    QString chooseAccount() const;

    HxAccountManager *const q_ptr;
    QString iniPath;
    std::unique_ptr<QSettings> settings;
    // Computed once in the constructor; everything enciphered or digested for the file uses it.
    HxAccountCipher::MachineKey key;
    QString username;
    QString password;
    QString loginTime;
    // Group names of the file; a newly saved account goes to the front.
    QStringList accountList;
    bool rememberPassword = false;
    bool autoLogin = false;
    // Lives in memory only and is not written to the file.
    bool switchUser = false;
};

// Returns an empty string for a missing value, without calling the cipher. Bytes are read back as
// Latin-1, matching the toLatin1() used when the password is saved.
QString HxAccountManagerPrivate::readSecret(const QString &group, const QString &name) const
{
    const QByteArray stored = settings->value(group + QLatin1Char('/') + name).toByteArray();
    if (stored.isEmpty())
        return QString();
    return QString::fromLatin1(HxAccountCipher::open(stored, key));
}

// The auto-login account signed in most recently; without one, the first.
QString HxAccountManagerPrivate::chooseAccount() const
{
    QString chosen;
    qint64 newest = -1;
    for (const QString &group : accountList) {
        const qint64 time = readSecret(group, kLoginTime).toLongLong();
        const bool automatic = settings->value(group + QLatin1Char('/') + kAutoLogin).toBool();
        // A time that can't be read converts to 0 and is passed over. With A automatic at 100, B
        // not automatic at 300 and C automatic at 200, the choice is C. On equal times the later
        // entry in the list wins.
        if (automatic && time > 0 && time >= newest) {
            newest = time;
            chosen = group;
        }
    }
    // value(0) gives an empty name for an empty list, which getAccountInfo() ignores.
    return chosen.isEmpty() ? accountList.value(0) : chosen;
}

HxAccountManager::HxAccountManager(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxAccountManagerPrivate(this))
{
    Q_D(HxAccountManager);
    // The location contains the organisation and application names, so the application must have
    // set them before this object is made.
    d->iniPath
        = QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/account.ini");
    d->settings = std::make_unique<QSettings>(d->iniPath, QSettings::IniFormat);
    // Needed before any account is loaded: chooseAccount() and getAccountInfo() both decipher
    // values with it.
    d->key = HxAccountCipher::machineKey();
    setAccountList(d->settings->childGroups());
    if (d->accountList.isEmpty())
        return;
    getAccountInfo(d->chooseAccount());
}

HxAccountManager::~HxAccountManager() = default;

QString HxAccountManager::iniPath() const
{
    Q_D(const HxAccountManager);
    return d->iniPath;
}

void HxAccountManager::getAccountInfo(const QString &username)
{
    Q_D(HxAccountManager);
    // An unknown name leaves the current fields untouched and sends no success signal.
    if (username.isEmpty() || !d->hasGroup(username))
        return;
    const QString group = username + QLatin1Char('/');
    setUsername(d->settings->value(group + kUsername).toString());
    setLoginTime(d->readSecret(username, kLoginTime));
    // Must come before the password is read, since the flag decides whether the file holds one.
    setRememberPassword(d->settings->value(group + kRemember).toBool());
    if (d->rememberPassword)
        setPassword(d->readSecret(username, kPassword));
    setAutoLogin(d->settings->value(group + kAutoLogin).toBool());
    Q_EMIT updateUserinfoSuccess();
}

// Saves the current fields as the group of the current user name, creating the group or
// overwriting it. Does nothing without a user name.
void HxAccountManager::updataAccountInfo()
{
    Q_D(HxAccountManager);
    if (d->username.isEmpty())
        return;
    d->settings->beginGroup(d->username);
    d->settings->setValue(kUsername, d->username);
    if (d->rememberPassword)
        d->settings->setValue(kPassword, HxAccountCipher::seal(d->password.toLatin1(), d->key));
    else
        d->settings->remove(kPassword);
    // Written whether or not the password is remembered, so checkLocalAccount() can still verify a
    // typed password when no readable copy is kept.
    d->settings->setValue(kPasswordHash, HxAccountCipher::passwordHash(d->password, d->key));
    // Milliseconds since the epoch as decimal text; chooseAccount() turns it back into a number to
    // find the latest sign-in.
    const QByteArray now = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    d->settings->setValue(kLoginTime, HxAccountCipher::seal(now, d->key));
    d->settings->setValue(kRemember, d->rememberPassword);
    d->settings->setValue(kAutoLogin, d->autoLogin);
    d->settings->endGroup();
    // status() reports a failed write only once sync() has tried it, so the check has to follow.
    d->settings->sync();
    if (d->settings->status() != QSettings::NoError)
        qCWarning(lcAccounts) << "account.ini could not be written:" << d->iniPath;
    if (!d->accountList.contains(d->username))
        d->accountList.prepend(d->username);
}

bool HxAccountManager::checkLocalAccount()
{
    Q_D(HxAccountManager);
    if (d->username.isEmpty() || !d->hasGroup(d->username))
        return false;
    const QString hash = d->settings->value(d->username + QLatin1Char('/') + kPasswordHash).toString();
    // When a digest exists it alone decides; the stored password is not consulted.
    if (!hash.isEmpty())
        return HxAccountCipher::verifyPassword(hash, d->password, d->key);
    // A file from before the digest: compare with the stored password.
    const QByteArray stored = d->settings->value(d->username + QLatin1Char('/') + kPassword).toByteArray();
    // Without the emptiness test a missing password would read as an empty string and match an
    // empty typed one.
    return !stored.isEmpty() && d->readSecret(d->username, kPassword) == d->password;
}

#define HX_ACCOUNT_GETTER(Type, name, Name)                                                                  \
    Type HxAccountManager::name() const                                                                      \
    {                                                                                                        \
        Q_D(const HxAccountManager);                                                                         \
        return d->name;                                                                                      \
    }

HX_ACCOUNT_GETTER(QString, username, Username)
HX_ACCOUNT_GETTER(QString, password, Password)
HX_ACCOUNT_GETTER(QString, loginTime, LoginTime)
HX_ACCOUNT_GETTER(QStringList, accountList, AccountList)
HX_ACCOUNT_GETTER(bool, rememberPassword, RememberPassword)
HX_ACCOUNT_GETTER(bool, autoLogin, AutoLogin)
HX_ACCOUNT_GETTER(bool, switchUser, SwitchUser)
#undef HX_ACCOUNT_GETTER

namespace {
// Stores the value first and signals afterwards, so a slot that reads the property sees the new
// value. An equal value sends no signal, which also ends loops between bound properties.
template<typename T, typename Signal>
void assign(HxAccountManager *q, T &field, const T &value, Signal signal)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(q->*signal)();
}
} // namespace

void HxAccountManager::setUsername(const QString &username)
{
    assign(this, d_func()->username, username, &HxAccountManager::usernameChanged);
}

void HxAccountManager::setPassword(const QString &password)
{
    assign(this, d_func()->password, password, &HxAccountManager::passwordChanged);
}

void HxAccountManager::setLoginTime(const QString &loginTime)
{
    assign(this, d_func()->loginTime, loginTime, &HxAccountManager::loginTimeChanged);
}

void HxAccountManager::setAccountList(const QStringList &accountList)
{
    assign(this, d_func()->accountList, accountList, &HxAccountManager::accountListChanged);
}

// Together with setAutoLogin() keeps one rule: automatic sign-in implies a remembered password.
// Turning this off turns automatic sign-in off too.
void HxAccountManager::setRememberPassword(bool remember)
{
    assign(this, d_func()->rememberPassword, remember, &HxAccountManager::rememberPasswordChanged);
    if (!remember)
        setAutoLogin(false);
}

// Turning this on also turns remembering on. The two setters call each other only in opposite
// directions, true here and false there, so the calls end after one step.
void HxAccountManager::setAutoLogin(bool autoLogin)
{
    assign(this, d_func()->autoLogin, autoLogin, &HxAccountManager::autoLoginChanged);
    if (autoLogin)
        setRememberPassword(true);
}

void HxAccountManager::setSwitchUser(bool switchUser)
{
    assign(this, d_func()->switchUser, switchUser, &HxAccountManager::switchUserChanged);
}
