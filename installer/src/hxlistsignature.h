#pragma once

#include <QByteArray>
#include <QString>

// The file-check list names the digest of every archive and so decides what
// runs here: each list is signed (detached, SHA-256, "<list>.sig" beside it
// on the bucket) and a list whose signature is missing or wrong is refused.
// Without any key a list is taken only where HX_UPDATE_ALLOW_UNSIGNED=1 says
// so.
namespace HxListSignature {

// $HX_UPDATE_PUBLIC_KEY (a PEM file) when set, else the key built in with
// HX_ONLINE_UPDATE_PUBLIC_KEY; empty when neither is there.
QByteArray publicKey();
bool verify(const QString &listPath, const QString &signaturePath, const QByteArray &publicKeyPem);

} // namespace HxListSignature
