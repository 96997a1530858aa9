// "HxQuick.OfflinePlayer" as the entry point registers it, driven from QML.
#include "hxdownloadlist.h"
#include "hxofflineplayer.h"
#include "hxplayermodule.h"
#include "hxwebapi.h"
#include "playertestsupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace playertest;

class TestPlayerModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typesAsTheSceneSeesThem();
    void uncreatableTypesRefuseCreation();

private:
    HxTestHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestPlayerModule::initTestCase()
{
    configure(m_server, m_dir.filePath("machine-id"));
    // Owned by the application, so it is still there when the engines inside the slots are
    // destroyed.
    new HxWebApi(QCoreApplication::instance());
    // Registration has to come before the first import of the module. The text given here is what
    // the scene later reads as HxKernel.accounts.password.
    HxPlayerModule::registerTypes("linked-password");
}

void TestPlayerModule::typesAsTheSceneSeesThem()
{
    // Declared first so that it is destroyed last: the component and the root object both depend
    // on the engine.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick 2.15
        import HxQuick.OfflinePlayer 1.0
        QtObject {
            property int status: HxKernel.status
            property bool unsigned: HxKernel.status === HxKernel.Unsigned
            property string password: HxKernel.accounts.password
            property string time: HxKernel.getLocalTimeString(3661)
            property bool idle: HxDownload.hasDownloadTash()
            property string version: HxVersion.version
            property QtObject history: HxLearnRecordList {}
            property QtObject lessons: HxLessonInfo {}
            property QtObject player: HxPlayerVideoList {}
            property QtObject transfer: HxDataIOManager {}
            property bool models: history.recordModel !== null && player.playlistModel !== null
        })",
                      QUrl("qrc:/test.qml"));
    // create() hands the object to the caller, hence the unique_ptr. It returns null when the
    // import or one of the four element types cannot be resolved, and errorString() then names the
    // reason.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // No one has signed in, so the kernel must report Unsigned.
    QCOMPARE(root->property("unsigned").toBool(), true);
    QCOMPARE(root->property("password").toString(), QString("linked-password"));
    // 3661 seconds are one hour, one minute and one second.
    QCOMPARE(root->property("time").toString(), QString("01:01:01"));
    QCOMPARE(root->property("idle").toBool(), true);
    QCOMPARE(root->property("models").toBool(), true);
    // The C++ side must find both objects through instance() once the scene has used them.
    QVERIFY(HxOfflinePlayer::instance());
    QVERIFY(HxDownloadList::instance());
}

void TestPlayerModule::uncreatableTypesRefuseCreation()
{
    QQmlEngine engine;
    // These names may be used in QML only through objects that C++ hands out, so an element of
    // each must give no object. The type name is the failure message, which tells the turns of the
    // loop apart.
    for (const char *type :
         {"HxHomepageInfo", "HxCoursesInfo", "HxHistoryInfo", "HxSettingsInfo", "HxAccountManager"}) {
        QQmlComponent component(&engine);
        component.setData(QByteArray("import HxQuick.OfflinePlayer 1.0\n") + type + " {}\n",
                          QUrl("qrc:/bad.qml"));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(!object, type);
    }
}

// The scene imports QtQuick, so the test runs with a GUI application.
QTEST_MAIN(TestPlayerModule)
#include "tst_player_module.moc"
