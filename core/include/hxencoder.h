#pragma once

#include "mivonlivecore_export.h"

#include <QByteArray>
#include <QString>

// AES-128 in counter mode over PKCS#7-padded data. The stored format is fixed
// by the files that installed clients have written: padding comes before the
// counter mode, every message starts from the IV, and decoding strips as many
// bytes as the last one says without checking the rest.

// With the caller's 16-byte key and an IV of at least 16 bytes (only the first
// 16 are used). A key of another length or a shorter IV gives an empty result.
MIVONLIVECORE_EXPORT QByteArray hxEncode(const QByteArray &data, const QByteArray &key, const QByteArray &iv);
MIVONLIVECORE_EXPORT QByteArray hxDecode(const QByteArray &data, const QByteArray &key, const QByteArray &iv);

// With the library key, which serves as key and as IV. The key is a setting:
// see README.md ("HX_ENCODER_KEY", "HX_ENCODER_KEY_FILE").
MIVONLIVECORE_EXPORT QByteArray hxEncode(const QByteArray &data);
MIVONLIVECORE_EXPORT QByteArray hxDecode(const QByteArray &data);

// Texts: UTF-8, enciphered with the library key, as Base64 (Latin-1) text.
MIVONLIVECORE_EXPORT QString hxEncode(const QString &text);
MIVONLIVECORE_EXPORT QString hxDecode(const QString &text);
