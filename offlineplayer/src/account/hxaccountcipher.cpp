/*
 * Enciphers short values and digests passwords under a key tied to the machine. machineKey()
 * supplies the key that the other functions take; seal() and open() are a pair, as are
 * passwordHash() and verifyPassword(). A value can be read or verified only with the key it was
 * written with.
 */
#include "hxaccountcipher_p.h"

#include "hxencoder.h"
#include "hxmachineid.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

constexpr int KeySize = 16;
constexpr char SealedMark = 0x02;
constexpr int Iterations = 60000;
constexpr int SaltSize = 16;
constexpr int DigestSize = 32;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills whole 32-bit words, so size must be a multiple of 4: 16 bytes are 4 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray digest(DigestSize, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(
        secret.constData(), secret.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
        salt.size(), iterations, EVP_sha256(), DigestSize, reinterpret_cast<unsigned char *>(digest.data()));
    return ok == 1 ? digest : QByteArray();
}

} // namespace

namespace HxAccountCipher {

MachineKey machineKey()
{
    const QString id = HxMachineId::machineGuid().remove(QLatin1Char('-'));
    if (id.size() >= KeySize)
        return {id.left(KeySize).toLatin1(), false};
    // The keystream of the library key at its own IV is as secret as the key
    // and needs no copy of it here.
    return {hxEncode(QByteArray(KeySize, '\0')).left(KeySize), true};
}

QByteArray seal(const QByteArray &plain, const MachineKey &key)
{
    const QByteArray iv = randomBytes(KeySize);
    return SealedMark + iv + hxEncode(plain, key.key, iv);
}

QByteArray open(const QByteArray &stored, const MachineKey &key)
{
    // Relies on cipher text being whole 16-byte blocks: a sealed value of 1 + 16 + 16 = 33 bytes
    // leaves 1, an older one of 32 leaves 0. Empty input also leaves 0, so at(0) is not reached.
    if (stored.size() % KeySize == 1 && stored.at(0) == SealedMark)
        return hxDecode(stored.mid(1 + KeySize), key.key, stored.mid(1, KeySize));
    if (key.fromLibrary)
        return hxDecode(stored);
    return hxDecode(stored, key.key, key.key);
}

QString passwordHash(const QString &password, const MachineKey &key)
{
    const QByteArray salt = randomBytes(SaltSize);
    // The key joins the salt but is not written out; the iteration count is, so changing
    // Iterations keeps older digests verifiable.
    const QByteArray digest = pbkdf2(password, salt + key.key, Iterations);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

bool verifyPassword(const QString &stored, const QString &password, const MachineKey &key)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    const QByteArray digest = pbkdf2(password, salt + key.key, iterations);
    // An empty digest means the derivation failed and must not match an empty stored one. Equal
    // sizes keep the constant-time comparison within both buffers.
    return !digest.isEmpty() && digest.size() == expected.size()
        && CRYPTO_memcmp(digest.constData(), expected.constData(), size_t(digest.size())) == 0;
}

} // namespace HxAccountCipher
