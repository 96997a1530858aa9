/*
 * Sets up an update test in a scratch folder: an https server as the bucket, a signing key,
 * installed versions and a copy of the setup program. publish() packs a set of files and serves
 * them with their list, while install() writes a set to disk as an installed version.
 * prepareSetup() must come before startSetup(), which runs that copy in an environment pointing at
 * the server, the key and the scratch files. What the started program recorded is read back with
 * recorded().
 */
#include "hxsetupfixture.h"

#include "hxtestutils.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

HxSetupFixture::HxSetupFixture()
{
    root = scratch.filePath(QStringLiteral("Mivon"));
    setupDir = scratch.filePath(QStringLiteral("setup"));
    QDir().mkpath(root);
    QDir().mkpath(setupDir);
    // The bucket as a deployment serves it: over https, its list signed.
    const QString tls = scratch.filePath(QStringLiteral("tls"));
    QDir().mkpath(tls);
    if (HxTestHttpServer::makeCertificate(tls))
        server.enableTls(tls + QStringLiteral("/cert.pem"), tls + QStringLiteral("/key.pem"));
    // Passed on as HX_UPDATE_CA_FILE, since no system store knows a certificate made for the test.
    caFile = tls + QStringLiteral("/cert.pem");
    const QString keys = scratch.filePath(QStringLiteral("keys"));
    QDir().mkpath(keys);
    privateKey = keys + QStringLiteral("/bucket.pem");
    publicKey = keys + QStringLiteral("/public.pem");
    makeKey(privateKey, publicKey);
    // Started last, once TLS has been set up.
    server.start();
}

namespace {

bool openssl(const QStringList &arguments)
{
    QProcess process;
    // Both channels in one, so that the warning below also carries what openssl wrote to its error
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started or takes longer than 60 seconds counts as failed too.
    const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
    if (!ok)
        qWarning() << "openssl" << arguments << process.readAll();
    return ok;
}

} // namespace

bool HxSetupFixture::makeKey(const QString &privateKeyFile, const QString &publicKeyFile)
{
    // First a private key on the P-256 curve, then the public half taken from it; when the first
    // step fails the second is not tried.
    return openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-out"),
                    privateKeyFile})
        && openssl({QStringLiteral("pkey"), QStringLiteral("-in"), privateKeyFile, QStringLiteral("-pubout"),
                    QStringLiteral("-out"), publicKeyFile});
}

bool HxSetupFixture::sign(const QString &list, const QString &privateKeyFile)
{
    // The signature is a file of its own beside the list: fileCheckInfo.xml gets
    // fileCheckInfo.xml.sig.
    return openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), privateKeyFile,
                    QStringLiteral("-out"), list + QStringLiteral(".sig"), list});
}

QString HxSetupFixture::md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

HxSetupFixture::Files HxSetupFixture::version(const QByteArray &dataA, const QString &recorderPath)
{
    // Names Windows/MivonStudyDesk as program and launcher, which is the path the recorder is put
    // under below.
    const QByteArray installConfig
        = "<?xml version=\"1.0\"?>\n<config><execApp>"
          "<appName>Windows/MivonStudyDesk</appName><appLauncher>Windows/MivonStudyDesk</appLauncher>"
          "<startDir>Mivon Study</startDir><startLink>Study Desk</startLink><desktopLink>Study "
          "Desk</desktopLink>"
          "<regeditDir>MivonStudyDesk</regeditDir><DisplayName>Mivon Study Desk</DisplayName>"
          "<uninstall>uninstall</uninstall><DisplayVersion>2.0.1</DisplayVersion>"
          "<URLInfoAbout>https://mivon.example/</URLInfoAbout><Publisher>Mivon</Publisher>"
          "<invokeRegedit>mivonstudy</invokeRegedit></execApp></config>\n";
    Files files;
    files[QStringLiteral("Windows/MivonStudyDesk")] = {hxtest::readFile(recorderPath), true};
    files[QStringLiteral("Windows/config/installConfig.xml")] = {installConfig, false};
    // The one file that depends on dataA: two versions made with the same recorder and different
    // data differ in this file alone, and b.txt stays the same in both.
    files[QStringLiteral("Windows/data/a.txt")] = {dataA, false};
    files[QStringLiteral("Windows/data/b.txt")] = {QByteArray("unchanged b\n"), false};
    files[QStringLiteral("uninstall")] = {QByteArray("#!/bin/sh\n"), true};
    return files;
}

namespace {

QByteArray zipOf(const QString &name, const HxSetupFixture::File &file, const QString &work)
{
    QDir().mkpath(work);
    const QString source = work + QLatin1Char('/') + name;
    hxtest::writeFile(source, file.bytes);
    if (file.executable)
        QFile::setPermissions(source, QFile::permissions(source) | QFile::ExeOwner | QFile::ExeUser);
    // A fixed time: the same file makes the same archive, as on a real bucket.
    QFile stamped(source);
    // Qt sets a file's time only while the file is open.
    stamped.open(QIODevice::ReadWrite);
    stamped.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QFileDevice::FileModificationTime);
    stamped.close();
    const QString archive = source + QStringLiteral(".zip");
    // zip adds to an archive that exists already. Two files of the same name from different
    // folders share this path, so the earlier archive has to go.
    QFile::remove(archive);
    QProcess zip;
    zip.setWorkingDirectory(work);
    // Run inside the work folder with the bare name, so the archive holds no folders. -X leaves
    // out extra attributes such as the owner, which would make archives differ.
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-X"), archive, name});
    zip.waitForFinished(30000);
    return hxtest::readFile(archive);
}

} // namespace

QByteArray HxSetupFixture::fileList(const Files &files, QMap<QString, QByteArray> *zips)
{
    QByteArray entries;
    // Shared by all files of the call and removed on return; the archives live on only as bytes.
    QTemporaryDir work;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = QFileInfo(it.key()).fileName();
        const QByteArray zip = zipOf(name, it.value(), work.path());
        // install() needs just the list and passes null.
        if (zips)
            zips->insert(it.key() + QStringLiteral(".zip"), zip);
        // The first arg() fills %1 and %2 together; each later one fills the lowest place left, so
        // their order must follow the numbers. For Windows/data/a.txt the entry's text becomes
        // Windows/data/a.txt.zip, the same name as the key in zips.
        entries += QStringLiteral("<file fileMd5=\"%1\" zipFileMd5=\"%2\" zipFileSize=\"%3\" fileSize=\"%4\" "
                                  "modifyTime=\"2026-12-01 10:00:00\">%5.zip</file>\n")
                       .arg(md5(it.value().bytes), md5(zip))
                       .arg(zip.size())
                       .arg(it.value().bytes.size())
                       .arg(it.key())
                       .toUtf8();
    }
    return "<?xml version=\"1.0\"?>\n<updateConfig>\n<updateFile>\n" + entries
        + "</updateFile>\n</updateConfig>\n";
}

QString HxSetupFixture::bucketPath(const QString &relative) const
{
    // An empty name gives the bucket's folder with its closing slash, which environment() uses as
    // the base address.
    return QStringLiteral("/MivonStudyDeskOnlineUpdate/") + relative;
}

void HxSetupFixture::serve(const QString &relative, const QByteArray &bytes)
{
    server.addRoute("GET", bucketPath(relative), HxTestHttpResponse(200, bytes));
    // Only the list is signed, and only while signLists is set, so a test that wants it unsigned
    // must clear the flag before publishing.
    if (!signLists || relative != QLatin1String("fileCheckInfo.xml"))
        return;
    const QString list = scratch.filePath(QStringLiteral("keys/fileCheckInfo.xml"));
    // openssl signs a file, so the very bytes being served are written out first.
    hxtest::writeFile(list, bytes);
    if (sign(list, privateKey))
        server.addRoute("GET", bucketPath(relative + QStringLiteral(".sig")),
                        HxTestHttpResponse(200, hxtest::readFile(list + QStringLiteral(".sig"))));
}

void HxSetupFixture::publish(const Files &files)
{
    QMap<QString, QByteArray> zips;
    const QByteArray list = fileList(files, &zips);
    // The archives go up before the list that names them.
    for (auto it = zips.cbegin(); it != zips.cend(); ++it)
        serve(it.key(), it.value());
    serve(QStringLiteral("fileCheckInfo.xml"), list);
}

QString HxSetupFixture::install(const QString &name, const Files &files)
{
    const QString folder = root + QLatin1Char('/') + name;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        hxtest::writeFile(path, it.value().bytes);
        if (it.value().executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
    }
    // Made by the same fileList() as the published one. Thanks to the fixed time in zipOf(), a
    // file that did not change gets equal sums in both lists.
    const QString list = folder + QStringLiteral("/Windows/config/fileCheckInfo.xml");
    hxtest::writeFile(list, fileList(files, nullptr));
    return folder;
}

QString HxSetupFixture::prepareSetup(const QString &version)
{
    const QString program = setupDir + QStringLiteral("/onlinesetup");
    // QFile::copy() does not overwrite, so an earlier copy has to go first. The program takes the
    // folder it lies in as its work folder, so the copy keeps the run inside the scratch folder.
    QFile::remove(program);
    QFile::copy(QStringLiteral(HX_ONLINESETUP), program);
    hxtest::writeFile(setupDir + QStringLiteral("/update.xml"),
                      "<?xml version=\"1.0\"?>\n<updateInfo><forceVersion>0</forceVersion><version>"
                          + version.toUtf8() + "</version><infos>x</infos></updateInfo>\n");
    return program;
}

QProcessEnvironment HxSetupFixture::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A proxy set on the machine would come between the program and the local server, and update
    // settings from outside would change what is tested.
    for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "HX_UPDATE_ALLOW_UNSIGNED", "HX_UPDATE_PUBLIC_KEY"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("HX_UPDATE_BUCKET_URL"), server.url(bucketPath(QString())).toString());
    environment.insert(QStringLiteral("HX_UPDATE_CA_FILE"), caFile);
    environment.insert(QStringLiteral("HX_REGISTRY_ROOT"), scratch.filePath(QStringLiteral("registry")));
    // Removed above and set again only when there is a key: a test that empties publicKey runs the
    // program without this variable.
    if (!publicKey.isEmpty())
        environment.insert(QStringLiteral("HX_UPDATE_PUBLIC_KEY"), publicKey);
    // After the fixture's own values, so a test can override them. HX_RECORD_FILE follows later
    // and stays fixed, because recorded() reads that very path.
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("HX_RECORD_FILE"), scratch.filePath(QStringLiteral("record.txt")));
    return environment;
}

bool HxSetupFixture::startSetup(HxTestProcess &process, const QStringList &arguments)
{
    // Put together at each start, so changes to the keys or extraEnvironment count when made
    // before this call.
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(scratch.path());
    return process.startAndWait(setupDir + QStringLiteral("/onlinesetup"), arguments);
}

QStringList HxSetupFixture::recorded() const
{
    // The recorder appends, so several starts add up in one list, each opening with "run" followed
    // by its cwd=, program= and arg= lines. Skipping empty parts drops the one behind the last
    // line break.
    return QString::fromUtf8(hxtest::readFile(scratch.filePath(QStringLiteral("record.txt"))))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString HxSetupFixture::registryFile(const QString &hive) const
{
    // Lies in the folder given to the program as HX_REGISTRY_ROOT, one .ini file for each hive
    // name.
    return scratch.filePath(QStringLiteral("registry/") + hive + QStringLiteral(".ini"));
}
