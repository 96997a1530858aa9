#pragma once

#include <QByteArray>
#include <QString>

// What account.ini enciphers and digests, apart from the file handling.
namespace HxAccountCipher {

// 16 bytes: the machine id without "-", its first 16 characters; when the
// machine has no usable id, a key derived from the core library's key.
struct MachineKey
{
    QByteArray key;
    // The library key itself served (older files were written with it as
    // key and IV, which the keyless core cipher reproduces).
    bool fromLibrary = false;
};
MachineKey machineKey();

// Enciphered with a fresh random IV: 0x02, the IV, then the cipher text.
QByteArray seal(const QByteArray &plain, const MachineKey &key);
// Reads both the sealed form and the older one (key as IV). Bytes written
// under another key come back as unusable bytes, never as an error.
QByteArray open(const QByteArray &stored, const MachineKey &key);

// "pbkdf2-sha256$<iterations>$<salt>$<digest>" (Base64), salted and bound to
// the machine key, so a file copied to another machine does not verify.
QString passwordHash(const QString &password, const MachineKey &key);
bool verifyPassword(const QString &stored, const QString &password, const MachineKey &key);

} // namespace HxAccountCipher
