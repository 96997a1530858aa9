#pragma once

#include "hxtesthttpserver.h"
#include "hxtestprocess.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// One scratch world for onlinesetup: a bucket on the test HTTP peer, an
// installed version beside the folder the installer is copied into, and a
// sandboxed registry root. Digests come from the bytes the fixture wrote.
class HxSetupFixture
{
public:
    struct File
    {
        QByteArray bytes;
        bool executable = false;
    };
    using Files = QMap<QString, File>; // path relative to the install folder

    HxSetupFixture();

    static Files version(const QByteArray &dataA, const QString &recorder);
    static QString md5(const QByteArray &bytes);
    static QByteArray fileList(const Files &files, QMap<QString, QByteArray> *zips);

    // Zips every file and serves it with the list under the bucket's path.
    void publish(const Files &files);
    void serve(const QString &relative, const QByteArray &bytes);
    QString bucketPath(const QString &relative) const;
    // An installation made from `files` (with its file list) at root/<name>.
    QString install(const QString &name, const Files &files);
    // onlinesetup and update.xml in root/../setup.
    QString prepareSetup(const QString &version);

    QProcessEnvironment environment() const;
    bool startSetup(HxTestProcess &process, const QStringList &arguments);
    QStringList recorded() const;
    QString registryFile(const QString &hive) const;

    QTemporaryDir scratch;
    HxTestHttpServer server;
    QString root; // parent of the version folders
    QString setupDir;
    QString recorder;
    // Signs `list` with `privateKey` into `list`.sig, as a bucket's
    // publisher does (openssl dgst -sha256 -sign).
    static bool sign(const QString &list, const QString &privateKey);
    static bool makeKey(const QString &privateKey, const QString &publicKey);

    QString publicKey; // HX_UPDATE_PUBLIC_KEY of the runs when set
    QString privateKey; // signs every fileCheckInfo.xml served while signLists is set
    bool signLists = true;
    QString caFile; // the bucket's certificate authority
    QMap<QString, QString> extraEnvironment;
};
