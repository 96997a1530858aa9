// The cloud disk and its files, and the promotion info, against real peers: the HTTP test server as
// web API and as signing object storage (through a proxy, since the storage
// host names are made up), a second test server as the HTTPS conversion
// service with a certificate made now, mosquitto for the room's file
// messages, and p7zip behind the "7z.exe" stand-in.
#include "hxaudioplayeradaptor.h"
#include "hxclouddisk.h"
#include "hxcloudfileinfo.h"
#include "hxcloudfileinfo_p.h"
#include "hxfieldeffectadaptor.h"
#include "hxkerneladaptor.h"
#include "hxkerneladaptor_p.h"
#include "hxkernelreplica_p.h"
#include "hxlessoninfoadaptor.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxnodechannel.h"
#include "hxoperation.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"
#include "hxteacherkernel_p.h"
#include "hxvideoplayeradaptor.h"

#include <hxtestlogcapture.h>

#include <hxlistmodel.h>
#include <hxossreply.h>
#include <hxossservice.h>
#include <hxtestbroker.h>
#include <hxtesthttpserver.h>
#include <hxtestmqttclient.h>
#include <hxtestutils.h>
#include <mvstandardpaths.h>

#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QRemoteObjectHost>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const QString UserName = QStringLiteral("teacher1");
const QString Password = QStringLiteral("pw-Secret-1");
// The same token links two servers: POST /api/v1/users returns it, and the broker accepts ClientId
// only with the password "bearer " plus this token. If either side changes alone, the kernel signs
// in over HTTP but gets no room messages.
const QString Token = QStringLiteral("tok-Secret-xyz");
// Written into the client id file before sign-in, so it is also the last part of the users route
// and the broker's user name. The promotion message test sends it as the uuid to mark a message as
// the client's own.
const QString ClientId = QStringLiteral("{0b5a2c11-7d3e-4f60-9a1b-2c3d4e5f6a7b}");
const QString Room = QStringLiteral("room101");
// The ".invalid" ending is what ProxyFactory matches. The name is reserved and does not resolve,
// so a storage request that missed the proxy would fail instead of leaving the machine.
const QString Endpoint = QStringLiteral("oss-test.invalid");
const QString Bucket = QStringLiteral("lessons");
const QString AccessId = QStringLiteral("AKID-test");
const QString Secret = QStringLiteral("oss-Secret/Key+=");

// Wraps an answer as {code, msg, data}. The code goes into the JSON body and no HTTP status is set
// here, so envelope(QJsonValue(), 403) is a refusal the client has to read from the body.
HxTestHttpResponse envelope(const QJsonValue &data, int code = 200)
{
    QJsonObject object {{QStringLiteral("code"), code}, {QStringLiteral("msg"), QString()}};
    // A default QJsonValue is null, not undefined, so callers passing QJsonValue() still send
    // "data": null. The key is left out only for an undefined value.
    if (!data.isUndefined())
        object.insert(QStringLiteral("data"), data);
    return HxTestHttpResponse::json(object);
}

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// Made-up storage hosts go to the test server as a proxy; the conversion
// service on 127.0.0.1 is reached directly.
class ProxyFactory : public QNetworkProxyFactory
{
public:
    explicit ProxyFactory(quint16 port)
        : m_port(port)
    {
    }
    // Qt asks this for each connection and needs at least one entry back. A request sent through
    // the HTTP proxy keeps its made-up name in the Host header, which Storage::handle compares
    // with bucket plus endpoint.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.peerHostName().endsWith(QLatin1String(".invalid")))
            return {QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), m_port)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }

private:
    quint16 m_port;
};

// The storage service: it checks each signature the way the service does,
// and fails the requests a test names until told otherwise.
class Storage
{
public:
    // Host and signature are checked before the failure predicate, so a test's predicate sees only
    // correctly signed storage requests. Being the server's catch-all, this also answers web API
    // requests without a route of their own; their Host does not match and they get 404.
    HxTestHttpResponse handle(const HxTestHttpRequest &request)
    {
        if (request.header("Host") != (Bucket + QLatin1Char('.') + Endpoint).toUtf8())
            return HxTestHttpResponse(404);
        if (request.header("Authorization") != signature(request))
            return HxTestHttpResponse(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
        // Drops the leading slash, so "/documents/room101/x.pdf" is kept as
        // "documents/room101/x.pdf", the form ossPath() returns and the tests look up.
        const QString name = request.path.mid(1);
        // Held until the return, so also while the predicate runs. A predicate must not call back
        // into this Storage: the mutex is not recursive and the call would deadlock.
        QMutexLocker locker(&m_mutex);
        if (m_fail && m_fail(request))
            return HxTestHttpResponse(500);
        if (request.method == "PUT") {
            m_objects.insert(name, request.body);
            // The object is stored before the delayed answer is given, so it can already be read
            // while the client still counts the upload as running.
            return HxTestHttpResponse(200).withDelay(m_putDelay);
        }
        if (!m_objects.contains(name))
            return HxTestHttpResponse(404);
        // Methods other than PUT end here. HEAD gets the status without the bytes, which is enough
        // to find out whether an object exists: 200 if stored, 404 above if not.
        return HxTestHttpResponse(200, request.method == "HEAD" ? QByteArray() : m_objects.value(name));
    }
    // An unknown name gives an empty array, just as an empty object would, so compare the result
    // with bytes that are not empty.
    QByteArray object(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        return m_objects.value(name);
    }
    bool contains(const QString &name) const
    {
        QMutexLocker locker(&m_mutex);
        return m_objects.contains(name);
    }
    // An empty function, as in setFailure({}), turns failures off. The predicate is called on the
    // server's threads, so it should hold what it needs by value.
    void setFailure(std::function<bool(const HxTestHttpRequest &)> fail)
    {
        QMutexLocker locker(&m_mutex);
        m_fail = std::move(fail);
    }
    // Stores directly, without a signed request. The client's later GET for the object still has
    // its signature checked.
    void put(const QString &name, const QByteArray &data)
    {
        QMutexLocker locker(&m_mutex);
        m_objects.insert(name, data);
    }
    // Applies to PUTs handled from now on, until it is set back to 0. Answers to other methods are
    // not delayed.
    void setPutDelay(int ms)
    {
        QMutexLocker locker(&m_mutex);
        m_putDelay = ms;
    }

private:
    // Rebuilds the expected Authorization value from the request itself: method, Content-MD5,
    // Content-Type and Date on a line each, then "/lessons" and the path, keyed with the secret by
    // HMAC-SHA1 and encoded as base64. A client that signs a different date, type or path than it
    // sends gets 403.
    static QByteArray signature(const HxTestHttpRequest &request)
    {
        const QString text = QString::fromLatin1(request.method) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-MD5")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Content-Type")) + QLatin1Char('\n')
            + QString::fromUtf8(request.header("Date")) + QLatin1Char('\n') + QLatin1Char('/') + Bucket
            + request.path;
        return "OSS " + AccessId.toUtf8() + ':'
            + QMessageAuthenticationCode::hash(text.toUtf8(), Secret.toUtf8(), QCryptographicHash::Sha1)
                  .toBase64();
    }

    // Guards the three members below, which the server's threads use in handle() while the test
    // thread reads and changes them. It is mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QMap<QString, QByteArray> m_objects;
    std::function<bool(const HxTestHttpRequest &)> m_fail;
    int m_putDelay = 0;
};

// Gives the test a public way to the base constructor that takes a ready private object. The
// pointer is dereferenced at once, so it must not be null.
class KernelSource : public HxKernelAdaptor
{
public:
    KernelSource(HxKernelAdaptorPrivate *d, QObject *parent)
        : HxKernelAdaptor(*d, parent)
    {
    }
};

// Returns the row's own object, not a copy. Once the row is removed the object may be deleted, so
// a test that needs it past that point holds a QPointer.
HxCloudFileInfo *row(QAbstractItemModel *model, int index)
{
    return model->index(index, 0).data(Internals::HxListModel::ModelDataRole).value<HxCloudFileInfo *>();
}

} // namespace

// Qt Test runs the slots in the order declared here, and they build on each other in one process.
// The first upload leaves m_record and row 0 for the second-client test, the probe test replaces
// that row with id 502, and the private flag test then deletes it. Moving a slot or running one
// alone can break those that follow; secondClientPreparesFromStorage checks for m_record first.
class tst_ClientCloudDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void serverSizesShowTheirUnit_data();
    void serverSizesShowTheirUnit();
    void emptyAndDuplicateUploadsAreRefused();
    void ownUploadRunsTheWholeChain();
    void secondClientPreparesFromStorage();
    void sameContentAgainTakesTheProbeShortcut();
    void privateFlagSaveAndDelete();
    void retryRepeatsTheFailedStep_data();
    void retryRepeatsTheFailedStep();
    void missingArchiveToolIsAnError();
    void hostileArchiveStaysInItsFolder();
    void unsafeNamesFromTheServerAreRefused();
    void queueMovesOnWhenThePreparedFileGoes();
    void disabledRoomPreparesNothing();
    void emptyRegistrationAnswerTakesTheAnnouncedId();
    void promotionReadWithQrImages();
    void promotionSaveUploadsImagesFirst();
    void promotionFailedUploadEnds();
    void promotionUpdateMessage();

private:
    // A PDF-named file of its own content in the run folder.
    QString makeDocument(const QString &name, const QByteArray &tag);
    // An archive of real PNG pages p1..p<count>; the pages' bytes by number.
    QByteArray makeArchive(int count, QMap<int, QByteArray> *pages = nullptr);
    bool publish(const QString &path, const QJsonObject &data);
    HxCloudFileInfo *upload(const QString &path);
    void serveConversion(int pages);
    QString dataFolder(const QString &path) const;

    std::unique_ptr<HxTestLogCapture> m_capture;
    QTemporaryDir m_run;
    HxTestHttpServer m_server;
    HxTestHttpServer m_convert;
    Storage m_storage;
    HxTestBroker m_broker;
    std::unique_ptr<HxTestMqttClient> m_serverSide;
    QRemoteObjectHost *m_host = nullptr;
    HxKernelAdaptor *m_kernelSource = nullptr;
    std::unique_ptr<HxTeacherKernel> m_kernel;
    // The HX_ROOT_PATH value with 7z.exe in it. It is kept so that missingArchiveToolIsAnError can
    // put the variable back.
    QString m_stage;
    // The handler from serveConversion() reads this when a request arrives, not when it is
    // installed, so a test may replace the archive after calling serveConversion() as long as it
    // does so before uploading.
    QByteArray m_archive;
    // PNG bytes of pages 1 to 12 of the first archive. They stay when m_archive is replaced, so
    // the promotion tests can use them as sample images.
    QMap<int, QByteArray> m_pages;
    QJsonObject m_record; // the server's record of the first upload
    // Atomic because the registration handler loads it on a server thread while a test sets it.
    // The first upload gets 501.
    std::atomic<int> m_nextId {501};
};

// Sets up from the outside in: environment and proxy, broker, web API routes, remote objects host,
// and last the kernel, whose sign-in uses all of them. It ends only when the kernel has its room,
// its first file list and its message subscription, so later tests start from a quiet, empty cloud
// disk.
void tst_ClientCloudDisk::initTestCase()
{
    m_capture.reset(new HxTestLogCapture);
    QVERIFY(m_run.isValid());
    // Without HX_STAGE_DIR this becomes "/Windows", and the check for 7z.exe on the next line
    // stops the run here instead of in a later unpacking test.
    m_stage = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows");
    QVERIFY(QFileInfo::exists(m_stage + QStringLiteral("/7z.exe")));
    QVERIFY(HxTestHttpServer::makeCertificate(m_run.path()));
    QVERIFY(m_convert.enableTls(m_run.filePath("cert.pem"), m_run.filePath("key.pem")));
    QVERIFY(m_convert.start());
    qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
    qputenv("HX_ROOT_PATH", m_stage.toUtf8());
    qputenv("HX_WEB_BASE_URL", m_server.url(QStringLiteral("/")).toString().toUtf8());
    qputenv("HX_CONVERT_HOST", QStringLiteral("127.0.0.1:%1").arg(m_convert.port()).toUtf8());
    // Names the very certificate the conversion server presents. It was made in this run, so the
    // system's own list of authorities cannot know it.
    qputenv("HX_TLS_CA_FILE", m_run.filePath("cert.pem").toUtf8());
    // Qt takes ownership of the factory and uses it for the whole application, so it has to be in
    // place before the first storage request.
    QNetworkProxyFactory::setApplicationProxyFactory(new ProxyFactory(m_server.port()));
    // The catch-all for whatever has no route of its own. Storage needs no routes per object this
    // way, and a single request log covers both storage and web API, which the upload order checks
    // rely on.
    m_server.addHandler("*", QStringLiteral("/*"),
                        [this](const HxTestHttpRequest &request) { return m_storage.handle(request); });

    m_broker.addUser(ClientId, QStringLiteral("bearer ") + Token);
    QVERIFY2(m_broker.start(), qPrintable(m_broker.errorString()));
    // Plays the classroom server. It connects through the broker's anonymous port, while the
    // client is told the password port in the configuration below.
    m_serverSide.reset(new HxTestMqttClient(QStringLiteral("classroom-server")));
    QCOMPARE(m_serverSide->connectToBroker(m_broker.anonymousPort()), 0);

    const QJsonObject config {
        {"mqtt", QJsonObject {{"host", hxtest::loopbackHost()}, {"port", m_broker.passwordPort()}}},
        {"alioss",
         QJsonObject {{"endPoint", Endpoint},
                      {"accessId", AccessId},
                      {"bucketName", Bucket},
                      {"accessSecret", Secret},
                      {"host", ""}}}};
    m_server.addRoute("GET", "/api/v1/get_config", envelope(config));
    m_server.addRoute("GET", QStringLiteral("/api/v1/users/") + ClientId,
                      envelope(QJsonObject {{"role", "Host"}, {"nickname", "Ms Li"}, {"room_num", Room}}));
    m_server.addRoute("GET", "/api/v1/room_status", envelope(QJsonObject {{"status", 1}}));
    m_server.addRoute("GET", "/api/v1/banned_status", envelope(QJsonObject {{"is_banned", 0}}));
    m_server.addRoute("GET", "/api/v1/room_info", envelope(QJsonObject {{"room_num", Room}, {"pusher", ""}}));
    m_server.addRoute("GET", "/api/v1/room_mails", envelope(QJsonArray()));
    m_server.addRoute("GET", "/api/v1/room_files", envelope(QJsonArray()));
    m_server.addRoute("POST", "/api/v1/users", envelope(QJsonObject {{"access_token", Token}}));
    // A handler rather than a fixed route, so the id is read at each request: after m_nextId = 502
    // the next registration is answered with 502.
    m_server.addHandler("POST", "/api/v1/room_files", [this](const HxTestHttpRequest &) {
        return envelope(QJsonArray {QJsonObject {{"id", m_nextId.load()}}});
    });
    QVERIFY(m_server.start());
    // Must exist before signIn(). The users route and the broker login are both set up for this
    // id, and a client using another one would match neither.
    QVERIFY(hxtest::writeFile(MvStandardPaths::tempPath(HxTeacherKernelPrivate::clientIdFileName(UserName)),
                              ClientId.toLatin1()));

    m_host = new QRemoteObjectHost(this);
    // The process id as eight hex digits keeps parallel runs apart: process 4660 gives
    // "local:live.00001234".
    const QUrl url(QStringLiteral("local:live.%1")
                       .arg(quint32(QCoreApplication::applicationPid()), 8, 16, QLatin1Char('0')));
    QVERIFY(HxNodeChannel::listen(m_host, url));
    // The kernel source belongs to the test object and the adaptors below belong to the kernel
    // source, so they live as long as the host that shares them.
    m_kernelSource = new KernelSource(new HxKernelAdaptorPrivate(nullptr), this);
    QVERIFY(m_host->enableRemoting(m_kernelSource));
    QVERIFY(m_host->enableRemoting(new HxLessonInfoAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxLiveConfigAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxAudioPlayerAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxFieldEffectAdaptor(m_kernelSource)));
    QVERIFY(m_host->enableRemoting(new HxVideoPlayerAdaptor(m_kernelSource)));
    // Comes after listen() and the enableRemoting() calls, so that the replicas find their
    // sources. The wait on the next line lets the live config arrive before the kernel is created.
    QVERIFY(HxKernelReplicaPrivate::bootstrap(0x73, {QStringLiteral("--host-url"), url.toString()}));
    QTRY_VERIFY(HxLiveConfigReplica::instance()->isInitialized());

    m_kernel.reset(new HxTeacherKernel);
    m_kernel->signIn(UserName, Password);
    QTRY_COMPARE(m_kernel->status(), HxTeacherKernel::SignedIn);
    QTRY_COMPARE(m_kernel->readyInfo()->roomId(), Room);
    // This one request is the kernel's own cloud disk reading its list. Waiting for it keeps it
    // out of the request counts of later tests.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("GET", "/api/v1/room_files"), 1, 10000);
    // The room's messages reach this process.
    QTRY_VERIFY_WITH_TIMEOUT(m_broker.log().contains(QStringLiteral(" 2 sys_") + Room), 10000);

    // Twelve pages are two more than the ten uploads allowed at once, so the upload test can see
    // the limit at work.
    m_archive = makeArchive(12, &m_pages);
    QVERIFY(!m_archive.isEmpty());
}

void tst_ClientCloudDisk::cleanupTestCase()
{
    // Ends the kernel first, while the broker and the HTTP servers are still there to answer what
    // it does on its way out.
    m_kernel.reset();
    m_serverSide.reset();
}

// The folder comes from the first eight hex digits of the tag's MD5. Equal name and tag give the
// same path and bytes, which the probe test uses to pick "the same file again"; a different tag
// gives new content even under the same name.
QString tst_ClientCloudDisk::makeDocument(const QString &name, const QByteArray &tag)
{
    const QString folder
        = m_run.filePath(QStringLiteral("docs-") + QString::fromLatin1(md5(tag).left(8).toLatin1()));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    hxtest::writeFile(path, "%PDF-1.4\n% " + tag + '\n' + hxtest::patternData(3000));
    return path;
}

QByteArray tst_ClientCloudDisk::makeArchive(int count, QMap<int, QByteArray> *pages)
{
    QTemporaryDir folder;
    QStringList names;
    for (int page = 1; page <= count; ++page) {
        QImage image(64, 48, QImage::Format_RGB32);
        // Gives each page its own colour and so its own bytes: page 1 has hue 25, page 12 hue 300,
        // page 15 wraps to 15. Hues first repeat after 72 pages.
        image.fill(QColor::fromHsv(page * 25 % 360, 200, 220));
        const QString name = QStringLiteral("p%1.png").arg(page);
        if (!image.save(folder.filePath(name), "PNG"))
            return QByteArray();
        // Read back from the file, because the tests compare with the encoded PNG that goes into
        // the archive, not with the pixels.
        if (pages)
            pages->insert(page, hxtest::readFile(folder.filePath(name)));
        names << name;
    }
    QProcess zip;
    // Running inside the folder puts bare names into the archive. Given full paths, the pages
    // could end up in subfolders, which the client does not take as pages.
    zip.setWorkingDirectory(folder.path());
    zip.start(hxtest::findProgram(QStringLiteral("7z")), QStringList {"a", "-tzip", "pages.zip"} + names);
    if (!zip.waitForFinished(30000) || zip.exitCode() != 0)
        return QByteArray();
    return hxtest::readFile(folder.filePath("pages.zip"));
}

// Plays both steps of the conversion: info=0 is answered with the page count, anything else with
// the archive. The count is copied from the argument and not taken from m_archive, so the caller
// has to keep the two in step.
void tst_ClientCloudDisk::serveConversion(int pages)
{
    m_convert.clearRoutes();
    m_convert.addHandler("GET", "/", [this, pages](const HxTestHttpRequest &request) {
        if (request.query.queryItemValue("info") == QLatin1String("0"))
            return HxTestHttpResponse::json(QJsonObject {{"PageCount", pages}});
        return HxTestHttpResponse(200, m_archive, "application/zip")
            .withHeader("Content-Disposition", "attachment; filename=\"converted.zip\"");
    });
}

// Sends {path, data} on the room's topic with QoS 2. A true result does not mean the client has
// handled the message, so callers poll for its effect.
bool tst_ClientCloudDisk::publish(const QString &path, const QJsonObject &data)
{
    const QJsonObject message {{QStringLiteral("path"), path}, {QStringLiteral("data"), data}};
    return m_serverSide->publish(QStringLiteral("sys_") + Room, QJsonDocument(message).toJson(), 2);
}

// The new row must be there as soon as uploadFile1() returns, and it is the last one. A refused
// file adds no row and gives null, so callers check the pointer before using it.
HxCloudFileInfo *tst_ClientCloudDisk::upload(const QString &path)
{
    QAbstractItemModel *files = m_kernel->cloudDisk()->fileInfos();
    const int before = files->rowCount();
    m_kernel->cloudDisk()->uploadFile1(QUrl::fromLocalFile(path));
    return files->rowCount() == before + 1 ? row(files, before) : nullptr;
}

QString tst_ClientCloudDisk::dataFolder(const QString &path) const
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void tst_ClientCloudDisk::texts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("bytes") << qint64(1023) << "1023";
    QTest::newRow("one KB") << qint64(1024) << "1.00 KB";
    // The expected texts are not plain rounding: 1536 / 1024 is 1.5 but shows as 1.51, and 2047 /
    // 1024 is about 1.999 but stays at 1.99 instead of becoming 2.00.
    QTest::newRow("half") << qint64(1536) << "1.51 KB";
    QTest::newRow("just under two KB") << qint64(2047) << "1.99 KB";
    QTest::newRow("one MB") << qint64(1048576) << "1.00 MB";
    // The qint64 has to come first: 1073741824 * 3 is 3221225472, too large for a 32-bit int.
    // Halved, it is 1610612736 bytes, one and a half GB.
    QTest::newRow("GB") << qint64(1073741824) * 3 / 2 << "1.51 GB";
}

void tst_ClientCloudDisk::texts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, size);
    QCOMPARE(HxCloudFileInfoPrivate::sizeText(bytes), size);
    // Names and page names, from the examples of the format.
    QCOMPARE(HxCloudFileInfo::fileNameHashOf("ab"), QStringLiteral("3105"));
    QCOMPARE(HxCloudFileInfo::fileNameHashOf(QString()), QString());
    QCOMPARE(HxCloudFileInfoPrivate::pageName("7"), QStringLiteral("00007.png"));
    // Page names have exactly five digits: short numbers are padded with zeros, and longer ones
    // keep their last five, so 123456 becomes 23456.
    QCOMPARE(HxCloudFileInfoPrivate::pageName("123456"), QStringLiteral("23456.png"));
    // The extension decides, whatever its case. An extension that is not a known document type
    // gives 0.
    QCOMPARE(HxCloudFileInfoPrivate::documentType("slides.PPTX"), 4);
    QCOMPARE(HxCloudFileInfoPrivate::documentType("a.xls"), 3);
    QCOMPARE(HxCloudFileInfoPrivate::documentType("a.txt"), 0);
}

void tst_ClientCloudDisk::serverSizesShowTheirUnit_data()
{
    QTest::addColumn<QJsonValue>("recorded");
    QTest::addColumn<QString>("shown");
    // What uploads send, and so what the server lists.
    QTest::newRow("byte count") << QJsonValue("1140") << "1.11 KB";
    QTest::newRow("as a number") << QJsonValue(1140) << "1.11 KB";
    QTest::newRow("megabytes") << QJsonValue("1048576") << "1.00 MB";
    QTest::newRow("under a KB") << QJsonValue("1000") << "1000";
    // A size text already: as it stands.
    QTest::newRow("size text") << QJsonValue("1.51 KB") << "1.51 KB";
    // Null stands for "no such key" here: the test leaves files_size out of the record instead of
    // sending null.
    QTest::newRow("missing") << QJsonValue() << "";
}

void tst_ClientCloudDisk::serverSizesShowTheirUnit()
{
    QFETCH(QJsonValue, recorded);
    QFETCH(QString, shown);
    HxCloudFileInfo file;
    QJsonObject record {{"id", 7}, {"name", "notes.pdf"}};
    if (!recorded.isNull())
        record.insert("files_size", recorded);
    file.loadFromJson(record);
    QCOMPARE(file.fileSize(), shown);
}

// Three calls with nothing to upload, an empty file, a missing one and a web address, give two
// fileIsEmpty signals in total and no row. The next test relies on the list still being empty.
void tst_ClientCloudDisk::emptyAndDuplicateUploadsAreRefused()
{
    HxCloudDisk *disk = m_kernel->cloudDisk();
    QSignalSpy empty(disk, &HxCloudDisk::fileIsEmpty);
    const QString zero = m_run.filePath("zero.pdf");
    QVERIFY(hxtest::writeFile(zero, QByteArray()));
    disk->uploadFile1(QUrl::fromLocalFile(zero));
    disk->uploadFile2(QUrl::fromLocalFile(m_run.filePath("missing.pdf")));
    disk->uploadFile1(QUrl(QStringLiteral("https://example.invalid/x.pdf")));
    QCOMPARE(empty.count(), 2);
    QCOMPARE(disk->fileInfos()->rowCount(), 0);
}

void tst_ClientCloudDisk::ownUploadRunsTheWholeChain()
{
    serveConversion(12);
    // Slow answers keep several page uploads open at the same time, which the limit check further
    // down needs. The delay is taken off again once the upload is complete.
    m_storage.setPutDelay(300);
    m_server.clearRequests();
    const QString path = makeDocument("notes.pdf", "first");
    const QByteArray bytes = hxtest::readFile(path);
    HxCloudFileInfo *file = upload(path);
    QVERIFY(file);
    QCOMPARE(file->status(), HxCloudFileInfo::Transferring);
    QCOMPARE(file->fileSize(), HxCloudFileInfoPrivate::sizeText(bytes.size()));
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 30000);
    m_storage.setPutDelay(0);
    QCOMPARE(file->localStatus(), HxCloudFileInfo::LocalCoursewareCanShow);
    QCOMPARE(file->pageNumber(), 12);
    QCOMPARE(file->fileId(), QStringLiteral("501"));

    // The source under its content and name.
    const QString nameHash = HxCloudFileInfo::fileNameHashOf("notes.pdf");
    // Folders are built from room, content hash and name hash, so the same content under another
    // name gets a folder of its own. The object name repeats both hashes and adds the extension.
    const QString folder = QStringLiteral("documents/%1/%2/%3/").arg(Room, md5(bytes), nameHash);
    const QString object = folder + md5(bytes) + nameHash + QStringLiteral(".pdf");
    QCOMPARE(file->ossPath(), object);
    QCOMPARE(m_storage.object(object), bytes);

    // Asked of the conversion service over HTTPS, info first.
    const QList<HxTestHttpRequest> asked = m_convert.requests();
    // Exactly two requests: the page count, then the archive. The query items are compared as
    // lists, so their order is fixed as well. The 12 in "words" is the PageCount from the first
    // answer handed back.
    QCOMPARE(asked.size(), 2);
    const QString furl = QStringLiteral("https://%1.%2/%3").arg(Bucket, Endpoint, object);
    QCOMPARE(asked.at(0).query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>> {{"info", "0"}, {"ssl", "1"}, {"furl", furl}}));
    QCOMPARE(asked.at(1).query.queryItems(QUrl::FullyDecoded),
             (QList<QPair<QString, QString>> {{"info", "1"}, {"words", "12"}, {"ssl", "1"}, {"furl", furl}}));

    // Pages under their fixed names, locally and in storage, and described.
    QStringList names;
    for (int page = 1; page <= 12; ++page) {
        const QString name = QStringLiteral("%1.png").arg(page, 5, 10, QLatin1Char('0'));
        names << name;
        QCOMPARE(hxtest::readFile(file->localPath() + name), m_pages.value(page));
        QCOMPARE(m_storage.object(folder + QStringLiteral("images/") + name), m_pages.value(page));
    }
    // entryList() sorts by name, and five-digit names sort in page order, so one comparison shows
    // that no page is missing and no archive or temporary file was left behind.
    QCOMPARE(QDir(file->localPath()).entryList(QDir::Files), names);
    const QJsonObject packed = QJsonDocument::fromJson(m_storage.object(folder + "packed.json")).object();
    QCOMPARE(packed,
             (QJsonObject {{"fileName", "notes.pdf"},
                           {"hash", md5(bytes)},
                           {"ossImagesPath", folder + "images/"},
                           {"imagesName", QJsonArray::fromStringList(names)}}));

    // At most ten pages in flight: each PUT is answered 300 ms after it came.
    QList<qint64> times;
    for (const HxTestHttpRequest &request : m_server.requests("PUT", "/*")) {
        if (request.path.contains(QLatin1String("/images/")))
            times << request.receivedMs;
    }
    QCOMPARE(times.size(), 12);
    // For each arrival time t this counts the PUTs that came in the 300 ms up to t. None of them
    // can have been answered yet, so the count is the number in flight.
    for (qint64 t : times)
        QVERIFY(std::count_if(times.cbegin(), times.cend(), [t](qint64 u) { return u <= t && u > t - 300; })
                <= 10);
    // The eleventh page has to wait for the first answer. If the first ten arrive within 50 ms,
    // the gap before it is at least 300 - 50 = 250 ms.
    QVERIFY(times.at(10) - times.at(9) >= 250);

    // Registered with the exact record.
    const QList<HxTestHttpRequest> posts = m_server.requests("POST", "/api/v1/room_files");
    QCOMPARE(posts.size(), 1);
    QJsonObject record = QJsonDocument::fromJson(posts.first().body).object();
    // Time and id differ in each run, so they are taken out and checked for their form only. What
    // remains can be compared as a whole, so an extra or missing field fails the test too.
    QVERIFY(QDateTime::fromString(record.take("time").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
    // The client registers under a UUID it made itself. The server's answer then replaces it,
    // which is why fileId() was already 501 above.
    const QString id = record.take("id").toString();
    QVERIFY(id.startsWith('{') && !QUuid(id).isNull());
    QCOMPARE(record,
             (QJsonObject {{"nickname", "Ms Li"},
                           {"name", "notes.pdf"},
                           {"link", QStringLiteral("http://%1.%2/%3").arg(Bucket, Endpoint, object)},
                           {"type", "application/pdf"},
                           {"private", 1},
                           {"files_size", QString::number(bytes.size())},
                           {"is_courseware", 1},
                           {"path", object},
                           {"hash", md5(bytes)},
                           {"doc_type", 1},
                           {"file_name_hash", nameHash}}));
    // Keeps the record as the server would list it, with its own id and time. The second-client
    // test announces it again.
    m_record = record;
    m_record.insert("id", 501);
    m_record.insert("time", "2026-12-26 20:00:00");

    // The server's announcement finds the upload by its path.
    QVERIFY(publish("live/file_create", m_record));
    // The new time shows that the message reached the existing row. Together with the row count of
    // 1 it proves an update and not a second entry.
    QTRY_COMPARE(file->modifyTime(), QStringLiteral("2026-12-26 20:00:00"));
    QCOMPARE(m_kernel->cloudDisk()->fileInfos()->rowCount(), 1);

    // The same content under the same name is not taken twice.
    QSignalSpy exists(m_kernel->cloudDisk(), &HxCloudDisk::fileIsExist);
    m_kernel->cloudDisk()->uploadFile1(QUrl::fromLocalFile(path));
    QCOMPARE(exists.count(), 1);
    QCOMPARE(exists.first().first().toString(), QStringLiteral("notes.pdf"));
    QCOMPARE(m_kernel->cloudDisk()->fileInfos()->rowCount(), 1);
}

void tst_ClientCloudDisk::secondClientPreparesFromStorage()
{
    QVERIFY(!m_record.isEmpty());
    HxCloudFileInfo *own = row(m_kernel->cloudDisk()->fileInfos(), 0);
    // Another client has no cache of its own.
    QVERIFY(
        QDir(MvStandardPaths::tempPath("cache_File", own->hash(), own->fileNameHash())).removeRecursively());
    m_convert.clearRequests();
    m_server.clearRequests();
    // It is not initialized, so it does not ask for the server's list. Its only row comes from the
    // message published next, which the kernel's own disk receives too.
    HxCloudDisk other;
    QVERIFY(publish("live/file_create", m_record));
    QTRY_COMPARE(other.fileInfos()->rowCount(), 1);
    HxCloudFileInfo *file = row(other.fileInfos(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 20000);
    QCOMPARE(file->localStatus(), HxCloudFileInfo::LocalCoursewareCanShow);
    QCOMPARE(file->pageNumber(), 12);
    for (int page = 1; page <= 12; ++page)
        QCOMPARE(
            hxtest::readFile(file->localPath() + QStringLiteral("%1.png").arg(page, 5, 10, QLatin1Char('0'))),
            m_pages.value(page));
    QCOMPARE(m_convert.requestCount(), 0);
    QCOMPARE(m_server.requestCount("PUT", "/*"), 0);
    // Thirteen downloads are packed.json and the twelve pages. The source PDF is not fetched just
    // to show the file.
    QCOMPARE(m_server.requestCount("GET", "/documents/*"), 13);
    // The first client's row was updated, not doubled.
    QCOMPARE(m_kernel->cloudDisk()->fileInfos()->rowCount(), 1);
}

void tst_ClientCloudDisk::sameContentAgainTakesTheProbeShortcut()
{
    // Remove the row locally and pick the same file again: storage already
    // holds its conversion and the local cache is complete.
    HxCloudDisk *disk = m_kernel->cloudDisk();
    // Rows outside the list, -1 and one past the end, must be ignored. Row 0 is then removed in
    // the client only; the stored objects and the cached pages remain, and the shortcut depends on
    // them.
    disk->deleteNotExistItem(-1);
    disk->deleteNotExistItem(disk->fileInfos()->rowCount());
    QCOMPARE(disk->fileInfos()->rowCount(), 1);
    disk->deleteNotExistItem(0);
    QCOMPARE(disk->fileInfos()->rowCount(), 0);
    m_server.clearRequests();
    m_convert.clearRequests();
    m_nextId = 502;
    HxCloudFileInfo *file = upload(makeDocument("notes.pdf", "first"));
    QVERIFY(file);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 20000);
    QCOMPARE(file->localStatus(), HxCloudFileInfo::LocalCoursewareCanShow);
    QCOMPARE(file->fileId(), QStringLiteral("502"));
    // No source, page or packed.json is sent again and nothing is converted. Only the registration
    // is repeated, and the new id 502 shows that it really ran.
    QCOMPARE(m_server.requestCount("PUT", "/*"), 0);
    QCOMPARE(m_convert.requestCount(), 0);
    QCOMPARE(m_server.requestCount("POST", "/api/v1/room_files"), 1);
}

void tst_ClientCloudDisk::privateFlagSaveAndDelete()
{
    HxCloudDisk *disk = m_kernel->cloudDisk();
    // The row left by the previous test. Its id 502 is part of the routes used below.
    HxCloudFileInfo *file = row(disk->fileInfos(), 0);
    QVERIFY(file && file->isProtected());
    m_server.addRoute("PUT", "/api/v1/room_files/502", envelope(QJsonValue()));
    file->updateProtected(false);
    QTRY_VERIFY(!file->isProtected());
    QCOMPARE(QJsonDocument::fromJson(m_server.requests("PUT", "/api/v1/room_files/502").last().body).object(),
             (QJsonObject {{"private", 0}}));

    // Saving the source into a folder, then finding it there.
    QTemporaryDir target;
    QSignalSpy saved(file, &HxCloudFileInfo::downloadSuccess);
    file->downloadSourceFile(QUrl::fromLocalFile(target.path()).toString());
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(file->hasLocalFile());
    QCOMPARE(hxtest::readFile(target.filePath("notes.pdf")), m_storage.object(file->ossPath()));
    m_server.clearRequests();
    // The first call passed a file URL, this one a plain path, and both forms are taken. The saved
    // file is found in the folder, so the signal comes before the call returns, without waiting
    // and without a GET.
    file->downloadSourceFile(target.path());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(m_server.requestCount("GET", "/documents/*"), 0);

    // A refused deletion keeps the row; an accepted one removes it.
    disk->setActiveFileInfo(file);
    m_server.addRoute("DELETE", "/api/v1/room_files/502", envelope(QJsonValue(), 403));
    file->deleteFile();
    QTRY_COMPARE(m_server.requestCount("DELETE", "/api/v1/room_files/502"), 1);
    // That nothing happens cannot be waited for with a condition. The pause gives the refusal time
    // to be handled before the row is counted.
    QTest::qWait(100);
    QCOMPARE(disk->fileInfos()->rowCount(), 1);
    m_server.addRoute("DELETE", "/api/v1/room_files/502", envelope(QJsonValue()));
    // The row leaves the list and the object is deleted at separate moments. The QPointer turns
    // null only at the second, so it is polled by itself after the row count.
    QPointer<HxCloudFileInfo> gone(file);
    file->deleteFile();
    QTRY_COMPARE(disk->fileInfos()->rowCount(), 0);
    // The active file does not dangle once it is gone.
    QCOMPARE(disk->activeFileInfo(), nullptr);
    QTRY_VERIFY(gone.isNull());
}

void tst_ClientCloudDisk::retryRepeatsTheFailedStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::newRow("source upload") << "source" << int(HxCloudFileInfo::UploadFileFailed);
    QTest::newRow("info request") << "info" << int(HxCloudFileInfo::GetCoursewareInfoFailed);
    QTest::newRow("archive answered 500") << "archive" << int(HxCloudFileInfo::GetCoursewarFailed);
    QTest::newRow("packed.json upload") << "packed" << int(HxCloudFileInfo::UploadJsonFailed);
    QTest::newRow("page upload") << "page" << int(HxCloudFileInfo::UploadImageFailed);
    QTest::newRow("registration") << "register" << int(HxCloudFileInfo::UploadHashFailed);
}

// Each data row makes one step fail while armed is true, checks the error reported for it, then
// clears the flag and calls reloadCourseware(), which must bring the same file to Completed.
void tst_ClientCloudDisk::retryRepeatsTheFailedStep()
{
    QFETCH(QString, step);
    QFETCH(int, error);
    m_archive = makeArchive(3);
    // Shared with the server threads by value, so nothing dangles if a
    // check below gives up early.
    auto armed = std::make_shared<std::atomic_bool>(true);
    auto failing = [armed, step](const char *which) { return *armed && step == QLatin1String(which); };
    m_storage.setFailure([failing](const HxTestHttpRequest &request) {
        // Only uploads fail. HEAD and GET requests pass, so the client can still look into storage
        // before it decides what to send.
        if (request.method != "PUT")
            return false;
        if (request.path.endsWith(QLatin1String(".pdf")))
            return failing("source");
        if (request.path.endsWith(QLatin1String("packed.json")))
            return failing("packed");
        // Just one page of three fails, so the others may already be stored when the retry starts.
        // The file list below checks that the mix still ends with three pages.
        return request.path.endsWith(QLatin1String("00002.png")) && failing("page");
    });
    const QByteArray archive = m_archive;
    m_convert.addHandler("GET", "/", [failing, archive](const HxTestHttpRequest &request) {
        const bool info = request.query.queryItemValue("info") == QLatin1String("0");
        // The failure comes with status 200 and an HTML body, so the client has to notice that the
        // content is not the expected JSON.
        if (info && failing("info"))
            return HxTestHttpResponse(200, "<html>busy</html>", "text/html");
        if (info)
            return HxTestHttpResponse::json(QJsonObject {{"PageCount", 3}});
        if (failing("archive"))
            return HxTestHttpResponse(500, "no");
        return HxTestHttpResponse(200, archive, "application/zip")
            .withHeader("Content-Disposition", "attachment; filename=\"converted.zip\"");
    });
    m_server.addHandler("POST", "/api/v1/room_files", [failing](const HxTestHttpRequest &) {
        if (failing("register"))
            return envelope(QJsonValue(), 500);
        return envelope(QJsonArray {QJsonObject {{"id", 700}}});
    });

    // A name with ".zip" in it: a failed archive download must not pass for
    // an archive.
    HxCloudFileInfo *file = upload(makeDocument(QStringLiteral("retry-%1.zip.pdf").arg(step), step.toUtf8()));
    QVERIFY(file);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::UploadFailed, 30000);
    QCOMPARE(int(file->errorStatus()), error);
    *armed = false;
    file->reloadCourseware();
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 30000);
    QCOMPARE(file->localStatus(), HxCloudFileInfo::LocalCoursewareCanShow);
    // Every page once, none doubled by the retry.
    QCOMPARE(QDir(file->localPath()).entryList(QDir::Files),
             QStringList({"00001.png", "00002.png", "00003.png"}));
    file->reloadCourseware(); // Completed: nothing to do
    QCOMPARE(file->status(), HxCloudFileInfo::Completed);
    // Puts back what the later tests share: storage without failures, no leftover row, and the
    // registration answer that follows m_nextId.
    m_storage.setFailure({});
    m_kernel->cloudDisk()->deleteNotExistItem(m_kernel->cloudDisk()->fileInfos()->rowCount() - 1);
    m_server.addHandler("POST", "/api/v1/room_files", [this](const HxTestHttpRequest &) {
        return envelope(QJsonArray {QJsonObject {{"id", m_nextId.load()}}});
    });
}

void tst_ClientCloudDisk::missingArchiveToolIsAnError()
{
    serveConversion(3);
    m_archive = makeArchive(3);
    QTemporaryDir emptyRoot;
    // Points the client at a folder without 7z.exe. The kernel already exists, so this works only
    // because the variable is read again when the tool is needed.
    qputenv("HX_ROOT_PATH", emptyRoot.path().toUtf8());
    HxCloudFileInfo *file = upload(makeDocument("no-tool.pdf", "no tool"));
    QVERIFY(file);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::UploadFailed, 20000);
    QCOMPARE(file->errorStatus(), HxCloudFileInfo::UnzipEXENonExistent);
    QCOMPARE(file->localStatus(), HxCloudFileInfo::LocalUploadFailed);
    // Put back before the retry, which then finds the tool and completes. The later unpacking
    // tests need it as well.
    qputenv("HX_ROOT_PATH", m_stage.toUtf8());
    file->reloadCourseware();
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 20000);
    m_kernel->cloudDisk()->deleteNotExistItem(m_kernel->cloudDisk()->fileInfos()->rowCount() - 1);
}

void tst_ClientCloudDisk::hostileArchiveStaysInItsFolder()
{
    const QString python = hxtest::findProgram(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is needed to write a hostile archive");
    QTemporaryDir made;
    QProcess writer;
    // Python writes entry names as given: one above the folder, one absolute, one in a subfolder,
    // a text file, and p2.png as a symbolic link. create_system 3 means Unix, so the upper 16 bits
    // of external_attr are read as the file mode and carry the link type. Only p1.png is an
    // ordinary page.
    writer.start(python,
                 {"-c",
                  "import zipfile,stat,sys\n"
                  "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                  "z.writestr('../evil.png','outside')\n"
                  "z.writestr('/tmp/absolute.png','absolute')\n"
                  "i=zipfile.ZipInfo('p2.png');i.create_system=3;"
                  "i.external_attr=(stat.S_IFLNK|0o777)<<16\n"
                  "z.writestr(i,'/etc/passwd')\n"
                  "z.writestr('sub/p3.png','deep')\n"
                  "z.writestr('notes.txt','other')\n"
                  "z.writestr('p1.png',sys.argv[2])\n"
                  "z.close()\n",
                  made.filePath("evil.zip"), "page-one"});
    QVERIFY(writer.waitForFinished(20000) && writer.exitCode() == 0);
    m_archive = hxtest::readFile(made.filePath("evil.zip"));
    // A page count of 1 matches the single entry that should be kept, so the file can still reach
    // Completed.
    serveConversion(1);
    HxCloudFileInfo *file = upload(makeDocument("hostile.pdf", "hostile"));
    QVERIFY(file);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 20000);
    // Only the regular page at the top level is kept.
    QCOMPARE(QDir(file->localPath()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"00001.png"}));
    QCOMPARE(hxtest::readFile(file->localPath() + "00001.png"), QByteArray("page-one"));
    // Where "../evil.png" would land when unpacked in a folder directly below the temporary one.
    // The "unpack-*" search then makes sure that no working folder is left.
    QVERIFY(!QFileInfo::exists(MvStandardPaths::tempPath("evil.png")));
    QVERIFY(!QFileInfo::exists("/tmp/absolute.png"));
    const QStringList left = QDir(MvStandardPaths::tempPath()).entryList({"unpack-*"}, QDir::AllEntries);
    QCOMPARE(left, QStringList());
    m_kernel->cloudDisk()->deleteNotExistItem(m_kernel->cloudDisk()->fileInfos()->rowCount() - 1);
}

void tst_ClientCloudDisk::unsafeNamesFromTheServerAreRefused()
{
    // A server record whose packed.json names a page outside the images
    // folder is not prepared, and its id never reaches a request path.
    const QString folder = QStringLiteral("documents/%1/cafe/123/").arg(Room);
    m_server.clearRequests();
    HxCloudFileInfo file;
    // The id climbs out of its route and the name is "..", while path and hashes fit each other.
    // fileId() gives the id back unchanged, so refusing it has to happen where a request or a file
    // path is built.
    file.loadFromJson({{"id", "12/../../users"},
                       {"name", ".."},
                       {"path", folder + "x.pdf"},
                       {"hash", "cafe"},
                       {"file_name_hash", "123"}});
    QCOMPARE(file.fileId(), QStringLiteral("12/../../users"));
    file.deleteFile();
    file.updateProtected(false);
    QSignalSpy saved(&file, &HxCloudFileInfo::downloadSuccess);
    QTemporaryDir target;
    file.downloadSourceFile(target.path());
    // Gives the three calls time to send something. One sum covers the delete and flag requests as
    // well as the download, and it has to stay 0.
    QTest::qWait(200);
    QCOMPARE(
        m_server.requestCount("*", "/api/v1/room_files/*") + m_server.requestCount("GET", "/documents/*"), 0);
    QCOMPARE(saved.count(), 0);

    const QString packed = m_run.filePath("evil-packed.json");
    QVERIFY(hxtest::writeFile(packed,
                              QJsonDocument(QJsonObject {{"imagesName", QJsonArray {"../../x.png"}},
                                                         {"ossImagesPath", folder + "images/"}})
                                  .toJson()));
    // Storage holds the hostile record for this file.
    // Put there through the client's own storage class, signed.
    HxOssReply *reply = HxOssService::instance()->uploadFile(packed, folder + "packed.json");
    QSignalSpy done(reply, &HxOssReply::uploadFinished);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toInt(), 200);
    // The download of packed.json itself succeeds, so the failure comes from the page name in it.
    // The last check looks at the place that name would lead to from the local folder.
    file.prepareCourseware();
    QTRY_COMPARE(file.status(), HxCloudFileInfo::DownloadFailed);
    QVERIFY(!QFileInfo::exists(QFileInfo(file.localPath() + "../../x.png").absoluteFilePath()));
}

// Files from the server's list are prepared one at a time: while the first is Transferring the
// second stays Ready. Removing the first must free the queue, or the second would wait for good.
void tst_ClientCloudDisk::queueMovesOnWhenThePreparedFileGoes()
{
    // Two server files: the first hangs in its preparation until removed.
    m_server.addRoute("GET", "/api/v1/room_files",
                      envelope(QJsonArray {QJsonObject {{"id", 801},
                                                        {"name", "a.pdf"},
                                                        {"path", "documents/room101/aa/1/a.pdf"},
                                                        {"hash", "aa"},
                                                        {"file_name_hash", "1"}},
                                           QJsonObject {{"id", 802},
                                                        {"name", "b.pdf"},
                                                        {"path", "documents/room101/bb/2/b.pdf"},
                                                        {"hash", "bb"},
                                                        {"file_name_hash", "2"}}}));
    m_storage.setFailure([](const HxTestHttpRequest &) { return false; });
    // This request is not answered, so the first file can neither finish nor fail and stays in
    // preparation until the delete message removes it.
    m_server.addRoute("GET", "/documents/room101/aa/1/packed.json", HxTestHttpResponse::noAnswer());
    HxCloudDisk disk;
    disk.initialize();
    QTRY_COMPARE(disk.fileInfos()->rowCount(), 2);
    HxCloudFileInfo *first = row(disk.fileInfos(), 0);
    HxCloudFileInfo *second = row(disk.fileInfos(), 1);
    QCOMPARE(first->status(), HxCloudFileInfo::Transferring);
    QCOMPARE(second->status(), HxCloudFileInfo::Ready);
    QVERIFY(publish("live/file_delete", {{"id", 801}}));
    QTRY_COMPARE(disk.fileInfos()->rowCount(), 1);
    // Only the start matters. Storage has nothing for the second file, so its end state is not
    // checked.
    QTRY_VERIFY(second->status() != HxCloudFileInfo::Ready);
    // Later tests create disks or upload again and expect an empty server list and no hanging
    // route.
    m_server.removeRoute("GET", "/documents/room101/aa/1/packed.json");
    m_server.addRoute("GET", "/api/v1/room_files", envelope(QJsonArray()));
}

void tst_ClientCloudDisk::disabledRoomPreparesNothing()
{
    // The kernel must have seen the status before the new disk reads its list, hence the wait. In
    // an open room the listed file would start preparing at once, as in the test before.
    QVERIFY(publish("live/room_status_update", {{"status", 4}}));
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Disabled);
    m_server.addRoute("GET", "/api/v1/room_files",
                      envelope(QJsonArray {QJsonObject {{"id", 901},
                                                        {"name", "c.pdf"},
                                                        {"path", "documents/room101/cc/3/c.pdf"},
                                                        {"hash", "cc"},
                                                        {"file_name_hash", "3"}}}));
    m_server.clearRequests();
    HxCloudDisk disk;
    disk.initialize();
    QTRY_COMPARE(disk.fileInfos()->rowCount(), 1);
    QTest::qWait(300);
    QCOMPARE(row(disk.fileInfos(), 0)->status(), HxCloudFileInfo::Ready);
    QCOMPARE(m_server.requestCount("GET", "/documents/*"), 0);
    m_server.addRoute("GET", "/api/v1/room_files", envelope(QJsonArray()));
    QVERIFY(publish("live/room_status_update", {{"status", 1}}));
    // Waited for because the next test uploads a file and needs the room open again.
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Opened);
}

void tst_ClientCloudDisk::emptyRegistrationAnswerTakesTheAnnouncedId()
{
    serveConversion(12);
    // A successful answer with an empty list carries no id. The file then keeps the UUID it
    // registered under, which starts with a brace.
    m_server.addRoute("POST", "/api/v1/room_files", envelope(QJsonArray()));
    HxCloudFileInfo *file = upload(makeDocument("empty-answer.pdf", "empty answer"));
    QVERIFY(file);
    QTRY_COMPARE_WITH_TIMEOUT(file->status(), HxCloudFileInfo::Completed, 20000);
    QVERIFY(file->fileId().startsWith('{'));
    // The server's announcement brings the real id, so deleting reaches it.
    QVERIFY(
        publish("live/file_create", {{"id", 900}, {"path", file->ossPath()}, {"name", file->fileName()}}));
    QTRY_COMPARE(file->fileId(), QStringLiteral("900"));
    m_server.addRoute("DELETE", "/api/v1/room_files/900", envelope(QJsonValue()));
    const int rows = m_kernel->cloudDisk()->fileInfos()->rowCount();
    file->deleteFile();
    QTRY_COMPARE(m_kernel->cloudDisk()->fileInfos()->rowCount(), rows - 1);
    QCOMPARE(m_server.requestCount("DELETE", "/api/v1/room_files/900"), 1);
    // Replaces the empty answer with the one that follows m_nextId again.
    m_server.addHandler("POST", "/api/v1/room_files", [this](const HxTestHttpRequest &) {
        return envelope(QJsonArray {QJsonObject {{"id", m_nextId.load()}}});
    });
}

void tst_ClientCloudDisk::promotionReadWithQrImages()
{
    // The hold time is static and stays set for the later promotion tests, which watch succeed or
    // failed turn back to normal. It has to be long enough for a poll to catch the state in
    // between.
    HxOperation::statusHoldMs = 300;
    HxOperation *operation = m_kernel->operation();
    const QByteArray image = m_pages.value(1);
    m_storage.put("operation/room101/images/wx.png", image);
    // The link has a space on both sides, so the image arrives only if the client trims the path
    // first. There is no weibotitle, and the matching property must then be empty.
    m_server.addRoute("GET", "/api/v1/operation_info",
                      envelope(QJsonObject {{"updateTime", "2026-12-26 18:00:00"},
                                            {"weixintitle", "Mivon"},
                                            {"weixinlink", " operation/room101/images/wx.png "},
                                            {"qqgrouptitle", "Group"},
                                            {"qqgroupnum", "12345"},
                                            {"qqgrouplink", HxOperation::defaultQRCodeAddress()},
                                            {"confand", "and-key"}}));
    m_server.clearRequests();
    QSignalSpy status(operation, &HxOperation::statusChanged);
    operation->initialize();
    QCOMPARE(operation->status(), HxOperation::downloading);
    const QString local = MvStandardPaths::tempPath("operation", Room) + QStringLiteral("/wx.png");
    // The property changes to the local file only after the image is there, so the comparisons
    // below need no further waiting.
    QTRY_COMPARE(operation->wxQRCode(), QUrl::fromLocalFile(local).toString());
    QCOMPARE(hxtest::readFile(local), image);
    QCOMPARE(operation->qqQRCode(), HxOperation::defaultQRCodeAddress());
    QCOMPARE(operation->wxTitle(), QStringLiteral("Mivon"));
    QCOMPARE(operation->qqGroupNumber(), QStringLiteral("12345"));
    QCOMPARE(operation->configAndorid(), QStringLiteral("and-key"));
    QCOMPARE(operation->wbTitle(), QString());
    QCOMPARE(operation->updateTime(), QStringLiteral("2026-12-26 18:00:00"));
    QCOMPARE(operation->status(), HxOperation::succeed);
    QTRY_COMPARE(operation->status(), HxOperation::normal);
    // The default image is never fetched.
    for (const HxTestHttpRequest &request : m_server.requests())
        QVERIFY(!request.rawPath.contains("default_qrcode"));

    // A read that fails shows it and comes back to normal.
    m_server.addRoute("GET", "/api/v1/operation_info", envelope(QJsonValue(), 500));
    operation->initialize();
    QTRY_COMPARE(operation->status(), HxOperation::failed);
    QTRY_COMPARE(operation->status(), HxOperation::normal);
    // A failed read keeps the values from the last good one.
    QCOMPARE(operation->wxTitle(), QStringLiteral("Mivon"));
}

// A code image given as a local file is uploaded first, and its storage path then goes into the
// record sent to the web API. That request has to come last, or the record would name images that
// are not in storage yet.
void tst_ClientCloudDisk::promotionSaveUploadsImagesFirst()
{
    HxOperation *operation = m_kernel->operation();
    const QString wx = m_run.filePath("wx-new.png");
    const QString qq = m_run.filePath("qq-new.png");
    QVERIFY(hxtest::writeFile(wx, m_pages.value(2)));
    QVERIFY(hxtest::writeFile(qq, m_pages.value(3)));
    operation->setWxQRCode(QUrl::fromLocalFile(wx).toString());
    operation->setQqQRCode(QUrl::fromLocalFile(qq).toString());
    operation->setWbTitle("Weibo");
    m_server.addRoute("PUT", "/api/v1/operation_info", envelope(QJsonValue()));
    m_server.clearRequests();
    QSignalSpy finished(operation, &HxOperation::uploadOperationInfoFinished);
    operation->updateOperationInfo();
    QCOMPARE(operation->status(), HxOperation::uploading);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(), QString());
    QStringList order;
    // Storage and web API share one server and one request log, so this list shows the order
    // across both: first the WeChat image, then the QQ image, then the record.
    for (const HxTestHttpRequest &request : m_server.requests("PUT", "/*"))
        order << request.path;
    QCOMPARE(order,
             QStringList({"/operation/room101/images/wx-new.png", "/operation/room101/images/qq-new.png",
                          "/api/v1/operation_info"}));
    QCOMPARE(m_storage.object("operation/room101/images/wx-new.png"), m_pages.value(2));
    const QJsonObject body
        = QJsonDocument::fromJson(m_server.requests("PUT", "/api/v1/operation_info").last().body).object();
    QCOMPARE(body.value("weixinlink").toString(), QStringLiteral("operation/room101/images/wx-new.png"));
    QCOMPARE(body.value("qqgrouplink").toString(), QStringLiteral("operation/room101/images/qq-new.png"));
    QCOMPARE(body.value("weibotitle").toString(), QStringLiteral("Weibo"));
    QCOMPARE(body.keys().size(), 11);
    QCOMPARE(operation->status(), HxOperation::succeed);
    QTRY_COMPARE(operation->status(), HxOperation::normal);

    // Nothing changed: straight to the web API, the uploaded paths kept.
    m_server.clearRequests();
    // The paths from the first save are remembered, so the unchanged images are not sent again and
    // the record still carries storage paths, not local file URLs.
    operation->updateOperationInfo();
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_server.requestCount("PUT", "/operation/*"), 0);
    QCOMPARE(QJsonDocument::fromJson(m_server.requests("PUT", "/api/v1/operation_info").last().body)
                 .object()
                 .value("weixinlink")
                 .toString(),
             QStringLiteral("operation/room101/images/wx-new.png"));
}

void tst_ClientCloudDisk::promotionFailedUploadEnds()
{
    HxOperation *operation = m_kernel->operation();
    const QString wx = m_run.filePath("wx-fail.png");
    QVERIFY(hxtest::writeFile(wx, m_pages.value(4)));
    operation->setWxQRCode(QUrl::fromLocalFile(wx).toString());
    // Matches the storage paths of the images but not /api/v1/operation_info, so only an upload
    // can be the cause of the failure.
    m_storage.setFailure(
        [](const HxTestHttpRequest &request) { return request.path.startsWith("/operation/"); });
    m_server.clearRequests();
    QSignalSpy finished(operation, &HxOperation::uploadOperationInfoFinished);
    operation->updateOperationInfo();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
    // Cleared before the checks, so that a failing one does not leave the predicate active for the
    // next test.
    m_storage.setFailure({});
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("fail"));
    // The record is not sent when an image is missing, so the server keeps its old one.
    QCOMPARE(m_server.requestCount("PUT", "/api/v1/operation_info"), 0);
    // It does not stay uploading.
    QCOMPARE(operation->status(), HxOperation::failed);
    QTRY_COMPARE(operation->status(), HxOperation::normal);
}

// A message with the client's own uuid updates the values quietly; one from somebody else updates
// them and also emits operationInfoUpdated.
void tst_ClientCloudDisk::promotionUpdateMessage()
{
    HxOperation *operation = m_kernel->operation();
    QSignalSpy updated(operation, &HxOperation::operationInfoUpdated);
    const QString link = HxOperation::defaultQRCodeAddress();
    QVERIFY(
        publish("live/operation_info_update",
                {{"uuid", ClientId}, {"weibotitle", "mine"}, {"weixinlink", link}, {"qqgrouplink", link}}));
    QTRY_COMPARE(operation->wbTitle(), QStringLiteral("mine"));
    QCOMPARE(updated.count(), 0);
    // Without its time the local time now is taken.
    QVERIFY(QDateTime::fromString(operation->updateTime(), "yyyy-MM-dd hh:mm:ss")
                .secsTo(QDateTime::currentDateTime())
            < 60);
    QVERIFY(publish("live/operation_info_update",
                    {{"uuid", "{someone-else}"}, {"weibotitle", "theirs"}, {"weixinlink", link}}));
    QTRY_COMPARE(operation->wbTitle(), QStringLiteral("theirs"));
    // One signal for two messages: the first, with the client's own id, still adds nothing to the
    // count.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(operation->wxQRCode(), link);
}

QTEST_MAIN(tst_ClientCloudDisk)

#include "tst_client_clouddisk.moc"
