#include "hxencoder.h"

#include <QFile>
#include <QLoggingCategory>

#include <openssl/evp.h>

#include <memory>

Q_LOGGING_CATEGORY(lcEncoder, "Hx.Encoder")

namespace {

constexpr int BlockSize = 16;

// The value installed clients were built with; deployments that need another
// one set it through the environment or a key file, never in the code.
constexpr char DefaultLibraryKey[] = "MivonLiveCoreKey";
static_assert(sizeof(DefaultLibraryKey) == BlockSize + 1, "the library key is 16 characters");

QByteArray keyFromText(const QString &text, const char *origin)
{
    const QByteArray key = text.toLatin1();
    if (text.size() != BlockSize || QString::fromLatin1(key) != text) {
        // The value itself is a secret: say where it came from, not what it is.
        qCWarning(lcEncoder, "The encoder key from %s is not 16 Latin-1 characters; using the built-in key.",
                  origin);
        return QByteArray();
    }
    return key;
}

QByteArray readLibraryKey()
{
    const QByteArray fromEnvironment = qgetenv("HX_ENCODER_KEY");
    if (!fromEnvironment.isEmpty()) {
        const QByteArray key = keyFromText(QString::fromUtf8(fromEnvironment), "HX_ENCODER_KEY");
        if (!key.isEmpty())
            return key;
    }
    const QString fileName = qEnvironmentVariable("HX_ENCODER_KEY_FILE");
    if (!fileName.isEmpty()) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly)) {
            // The first line holds the key; a trailing line break is not part of it.
            const QString line
                = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
            const QByteArray key = keyFromText(line, "HX_ENCODER_KEY_FILE");
            if (!key.isEmpty())
                return key;
        } else {
            qCWarning(lcEncoder) << "Cannot read the encoder key file" << fileName << ":"
                                 << file.errorString() << "; using the built-in key.";
        }
    }
    return QByteArray(DefaultLibraryKey, BlockSize);
}

const QByteArray &libraryKey()
{
    static const QByteArray key = readLibraryKey();
    return key;
}

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Counter mode is its own inverse: XORs data in place with the keystream that
// starts at the counter block iv, which OpenSSL raises as one 128-bit
// big-endian number, as the stored format needs.
bool applyKeystream(QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    if (key.size() != BlockSize) {
        qCWarning(lcEncoder, "The key must be 16 bytes long, not %d; nothing was enciphered.",
                  int(key.size()));
        return false;
    }
    if (iv.size() < BlockSize) {
        qCWarning(lcEncoder, "The IV must be at least 16 bytes long, not %d; nothing was enciphered.",
                  int(iv.size()));
        return false;
    }
    if (iv.size() > BlockSize)
        qWarning("hxEncode/hxDecode: the IV is longer than 16 bytes; the rest is truncated.");

    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_128_ctr(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()))
            != 1) {
        qCWarning(lcEncoder, "Cannot set up the AES-128 cipher.");
        return false;
    }
    auto *bytes = reinterpret_cast<unsigned char *>(data.data());
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), bytes, &written, bytes, data.size()) != 1
        || written != data.size()) {
        qCWarning(lcEncoder, "The AES-128 cipher failed.");
        return false;
    }
    return true;
}

} // namespace

QByteArray hxEncode(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    const int padding = BlockSize - data.size() % BlockSize;
    QByteArray result = data;
    result.append(padding, char(padding));
    if (!applyKeystream(result, key, iv))
        return QByteArray();
    return result;
}

QByteArray hxDecode(const QByteArray &data, const QByteArray &key, const QByteArray &iv)
{
    if (data.isEmpty())
        return QByteArray();
    QByteArray result = data;
    if (!applyKeystream(result, key, iv))
        return QByteArray();
    // Tolerant on purpose: a wrong key still gives bytes, never an error.
    const signed char padding = static_cast<signed char>(result.at(result.size() - 1));
    if (padding > 0)
        result.chop(padding);
    return result;
}

QByteArray hxEncode(const QByteArray &data)
{
    return hxEncode(data, libraryKey(), libraryKey());
}

QByteArray hxDecode(const QByteArray &data)
{
    return hxDecode(data, libraryKey(), libraryKey());
}

QString hxEncode(const QString &text)
{
    return QString::fromLatin1(hxEncode(text.toUtf8()).toBase64());
}

QString hxDecode(const QString &text)
{
    return QString::fromUtf8(hxDecode(QByteArray::fromBase64(text.toLatin1())));
}
