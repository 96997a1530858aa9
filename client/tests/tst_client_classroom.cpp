// The local classroom stack that tools/run.sh starts, seen by the client's
// real back-end objects: sign-in with the demo pass code, the MQTT
// connection it lets in after the sign-in, the server's answers on
// sys_<room> to going live and to contact edits, the converted demo document
// on the cloud disk, and storage uploads whose signature it checks.
#include "hxaudioplayeradaptor.h"
#include "hxclouddisk.h"
#include "hxcloudfileinfo.h"
#include "hxfieldeffectadaptor.h"
#include "hxkerneladaptor.h"
#include "hxkernelreplica_p.h"
#include "hxlessoninfoadaptor.h"
#include "hxliveconfigadaptor.h"
#include "hxliveconfigreplica.h"
#include "hxnodechannel.h"
#include "hxreadyinfo.h"
#include "hxteacherkernel.h"
#include "hxvideoplayeradaptor.h"

#include <hxlistmodel.h>
#include <hxmqttservice.h>
#include <hxtestutils.h>
#include <hxwebservice.h>
#include <mvstandardpaths.h>

#include <QFileInfo>
#include <QImage>
#include <QNetworkProxy>
#include <QProcess>
#include <QRemoteObjectHost>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The tests run in the order of the slots below and build on each other:
// demoTeacherSignsInAndConnects() creates and signs in m_kernel, and the later ones use it until
// classOffClearsThePusher() dismisses the class. A slot that is moved or run alone may find no
// signed-in kernel.
class tst_ClientClassroom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wrongPassCodeIsRefused();
    void demoTeacherSignsInAndConnects();
    void newcomerFindsTheConvertedDemoDocument();
    void goingLiveMakesTheTeacherThePusher();
    void contactEditsComeBackFromTheServer();
    void monitorUploadPassesTheSignatureCheck();
    void classOffClearsThePusher();

private:
    QString setting(const QString &name) const;

    // Holds the stack's settings file and serves as the scheduler's run folder. Declared before
    // m_stack, so it is removed only after the process object is gone.
    QTemporaryDir m_run;
    QProcess m_stack;
    QMap<QString, QString> m_settings;
    QRemoteObjectHost *m_host = nullptr;
    HxLiveConfigAdaptor *m_live = nullptr;
    std::unique_ptr<HxTeacherKernel> m_kernel;
};

// An unknown name gives an empty string, not an error.
QString tst_ClientClassroom::setting(const QString &name) const
{
    return m_settings.value(name);
}

// Starts the stack, reads the settings it writes, points the environment and the proxy at it, and
// then hosts the live adaptors in this process so that the replicas have something to connect to.
void tst_ClientClassroom::initTestCase()
{
    QVERIFY(m_run.isValid());
    const QString env = m_run.filePath(QStringLiteral("env"));
    m_stack.setProcessChannelMode(QProcess::ForwardedChannels);
    m_stack.start(qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/tools/hxclassroom"),
                  {QStringLiteral("--env-file"), env});
    QVERIFY(m_stack.waitForStarted());
    // The stack writes its settings some time after its start; a file with content is the sign to
    // go on.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(env).size() > 0, 20000);
    for (const QString &line : QString::fromUtf8(hxtest::readFile(env)).split('\n', Qt::SkipEmptyParts)) {
        // A line such as export HX_DEMO_ROOM='42' loses its first seven characters; then the text
        // before the equals sign is the name, and skipping two characters after it and chopping
        // one at the end strips the quotes, which leaves 42.
        const QString entry = line.startsWith(QLatin1String("export ")) ? line.mid(7) : line;
        const int equals = entry.indexOf('=');
        m_settings.insert(entry.left(equals), entry.mid(equals + 2).chopped(1));
    }
    QVERIFY(!setting("HX_DEMO_PASSCODE").isEmpty());
    qputenv("HX_SCHEDULER_RUN", m_run.path().toUtf8());
    qputenv("HX_WEB_BASE_URL", setting("HX_WEB_BASE_URL").toUtf8());
    const QUrl proxy(setting("HX_CLASSROOM_PROXY"));
    // Holds for the whole process: Qt connections without a proxy of their own go through the
    // stack's.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(proxy.port())));

    m_host = new QRemoteObjectHost(this);
    // The process id makes the name unique per run: 4660 becomes "local:live.00001234".
    const QUrl url(QStringLiteral("local:live.%1")
                       .arg(quint32(QCoreApplication::applicationPid()), 8, 16, QLatin1Char('0')));
    QVERIFY(HxNodeChannel::listen(m_host, url));
    // The other adaptors are children of this one, and it is a child of the test, so all of them
    // stay alive while the host remotes them.
    auto *kernel = new HxKernelAdaptor(this);
    QVERIFY(m_host->enableRemoting(kernel));
    QVERIFY(m_host->enableRemoting(new HxLessonInfoAdaptor(kernel)));
    m_live = new HxLiveConfigAdaptor(kernel);
    QVERIFY(m_host->enableRemoting(m_live));
    QVERIFY(m_host->enableRemoting(new HxAudioPlayerAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxFieldEffectAdaptor(kernel)));
    QVERIFY(m_host->enableRemoting(new HxVideoPlayerAdaptor(kernel)));
    QVERIFY(HxKernelReplicaPrivate::bootstrap(0x73, {QStringLiteral("--host-url"), url.toString()}));
    // A replica gets its values through the event loop, so it is waited for before any test reads
    // it.
    QTRY_VERIFY(HxLiveConfigReplica::instance()->isInitialized());
}

void tst_ClientClassroom::cleanupTestCase()
{
    // The kernel goes first, while the servers it talks to still run.
    m_kernel.reset();
    m_stack.terminate();
    QVERIFY(m_stack.waitForFinished(10000));
    // A process that terminate() kills counts as crashed, so this also checks that the stack
    // handles the signal and exits by itself.
    QCOMPARE(m_stack.exitStatus(), QProcess::NormalExit);
}

void tst_ClientClassroom::wrongPassCodeIsRefused()
{
    // A kernel of its own keeps the refused sign-in away from m_kernel, which the next test
    // creates.
    HxTeacherKernel kernel;
    kernel.signIn(setting("HX_DEMO_TEACHER"), setting("HX_DEMO_PASSCODE") + QStringLiteral("0"));
    QTRY_COMPARE(kernel.status(), HxTeacherKernel::Unsigned);
    QCOMPARE(kernel.errorString(), QStringLiteral("Pelease type the correct password"));
}

void tst_ClientClassroom::demoTeacherSignsInAndConnects()
{
    m_kernel.reset(new HxTeacherKernel);
    QSignalSpy connected(HxMqttService::instance(), &HxMqttService::connected);
    m_kernel->signIn(setting("HX_DEMO_TEACHER"), setting("HX_DEMO_PASSCODE"));
    QTRY_COMPARE(m_kernel->status(), HxTeacherKernel::SignedIn);
    QTRY_VERIFY(m_kernel->webDatasDone());
    QTRY_COMPARE(m_kernel->readyInfo()->roomId(), setting("HX_DEMO_ROOM"));
    // The room's contacts come in a reply of their own, after the room.
    QTRY_COMPARE(m_kernel->readyInfo()->masterUsers()->rowCount(), 2);
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Opened);
    // The broker learns the new user before the sign-in is answered.
    QTRY_VERIFY_WITH_TIMEOUT(HxMqttService::instance()->isConnectedToHost(), 30000);
    // Read from the replica, so the address has also made its way through the remoting.
    QTRY_COMPARE(HxLiveConfigReplica::instance()->livePushUrl().scheme(), QStringLiteral("rtmp"));
}

void tst_ClientClassroom::goingLiveMakesTheTeacherThePusher()
{
    m_kernel->startClass();
    // m_live is the adaptor, the source side of the remoting, while roomStatus() is the kernel's
    // own view; both have to change.
    QTRY_COMPARE_WITH_TIMEOUT(m_live->activePusher(), HxWebService::instance()->userid(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_kernel->roomStatus(), HxTeacherKernel::InClass, 15000);
    QVERIFY(m_live->activePush());
}

void tst_ClientClassroom::contactEditsComeBackFromTheServer()
{
    HxReadyInfo *room = m_kernel->readyInfo();
    // Connected before the edits are sent, so the signal cannot be missed. One addition and one
    // deletion go out with a single updateContacts() and end in one signal.
    QSignalSpy done(room, &HxReadyInfo::updateContactFinished);
    room->addContact(4, QStringLiteral("Student Sun"), QStringLiteral("10000000003"));
    room->deleteContact(QStringLiteral("1"));
    room->updateContacts();
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(done.at(0).at(0).toBool());
    room->cancelEditContact();
    // Wang is gone and Sun arrived with the server's id.
    QTRY_COMPARE(room->masterUsers()->rowCount(), 2);
    QTRY_COMPARE(
        room->contactModel()->index(1, 0).data(258).value<QObject *>()->property("nickName").toString(),
        QStringLiteral("Student Sun"));
}

// Runs right after the sign-in, before the class starts, as the slot order sets it.
void tst_ClientClassroom::newcomerFindsTheConvertedDemoDocument()
{
    QVERIFY(setting("HX_CONVERT_HOST").startsWith("127.0.0.1:"));
    QVERIFY(QFileInfo::exists(setting("HX_TLS_CA_FILE")));
    QAbstractItemModel *files = m_kernel->cloudDisk()->fileInfos();
    QTRY_COMPARE_WITH_TIMEOUT(files->rowCount(), 1, 10000);
    auto *demo = files->index(0, 0).data(Internals::HxListModel::ModelDataRole).value<HxCloudFileInfo *>();
    QCOMPARE(demo->fileName(), QStringLiteral("Demo lesson.pdf"));
    // Prepared from storage: packed.json and the pages, nothing converted.
    QTRY_COMPARE_WITH_TIMEOUT(demo->status(), HxCloudFileInfo::Completed, 15000);
    QCOMPARE(demo->localStatus(), HxCloudFileInfo::LocalCoursewareCanShow);
    QCOMPARE(demo->pageNumber(), 3);
    for (const char *page : {"00001.png", "00002.png", "00003.png"}) {
        // The page name is appended as it is, so localPath() has to end with a separator. A page
        // that is missing or cannot be read gives a null image, whose size fails the comparison
        // below.
        const QImage image(demo->localPath() + QLatin1String(page));
        QCOMPARE(image.size(), QSize(800, 600));
    }
}

void tst_ClientClassroom::monitorUploadPassesTheSignatureCheck()
{
    // No upload is called here: the file only has to appear under this name in the temporary
    // folder, and the signed-in kernel takes it from there. Its content is a test pattern, not a
    // picture.
    const QString file
        = MvStandardPaths::tempPath(QString::number(QCoreApplication::applicationPid()) + ".jpg");
    QVERIFY(hxtest::writeFile(file, hxtest::patternData(2048)));
    // Deleted only after the upload and its check were answered with 200.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(file), 15000);
}

void tst_ClientClassroom::classOffClearsThePusher()
{
    m_kernel->dismiss();
    QTRY_VERIFY(!m_live->activePush());
    // An empty pusher is the state without a class; a null and an empty QString compare equal.
    QTRY_COMPARE_WITH_TIMEOUT(m_live->activePusher(), QString(), 10000);
    QTRY_COMPARE(m_kernel->roomStatus(), HxTeacherKernel::Dismissed);
}

QTEST_MAIN(tst_ClientClassroom)
#include "tst_client_classroom.moc"
