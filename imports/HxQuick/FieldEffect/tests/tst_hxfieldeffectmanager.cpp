// The sound list: its twelve items and their files as staged, and the rules
// of `playIndex`.
#include "hxfieldeffectitem.h"
#include "hxfieldeffectmanager.h"

#include <hxtestffmpeg.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Each test builds its own manager on the stack, so no index or status carries over. The items
// belong to that manager, so a pointer from item() is valid only until the test function returns.
class tst_HxFieldEffectManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twelveSoundsInOrder();
    void playIndexRules_data();
    void playIndexRules();
    void stopClearsTheIndex();
    void localFileUrls_data();
    void localFileUrls();

private:
    static HxFieldEffectItem *item(HxFieldEffectManager &manager, int row);
};

// Has to run before the first manager is built, because the constructor already writes the folder
// into each item's path.
void tst_HxFieldEffectManager::initTestCase()
{
    // The installation's folder is the stage's program folder.
    qputenv("HX_ROOT_PATH", (qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows")).toUtf8());
}

HxFieldEffectItem *tst_HxFieldEffectManager::item(HxFieldEffectManager &manager, int row)
{
    QAbstractListModel *model = manager.fieldEffectModel();
    // Reads the item as a QML delegate would, through the "modelData" role. The role's number is
    // looked up by name, so the test does not depend on how the model numbers its roles.
    return model->data(model->index(row), model->roleNames().key("modelData")).value<HxFieldEffectItem *>();
}

void tst_HxFieldEffectManager::twelveSoundsInOrder()
{
    // The same order as the key table in the manager; rows are compared by position, so a
    // reordered table fails here.
    const QStringList keys = {"flash",  "raven", "banjiang",      "chenggong", "daojishi",   "dushenchuchang",
                              "gongxi", "haha",  "huanhuguzhang", "kuaileju",  "shangxiake", "shibai"};
    HxFieldEffectManager manager;
    QCOMPARE(manager.playIndex(), -1);
    QCOMPARE(manager.fieldEffectModel()->rowCount(), keys.size());
    const QString folder = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/effiectSound/");
    for (int row = 0; row < keys.size(); ++row) {
        HxFieldEffectItem *sound = item(manager, row);
        QVERIFY(sound);
        // No translator is installed in this test, so the translated name equals the key.
        QCOMPARE(sound->name(), keys[row]);
        QCOMPARE(QFileInfo(sound->soundUrl()).absoluteFilePath(),
                 folder + keys[row] + QStringLiteral(".mp3"));
        QCOMPARE(sound->playStatus(), HxFieldEffectItem::Stopped);
        // Each sound is staged where the item says, a short MP3 clip.
        const QJsonObject audio
            = HxTestFfmpeg::firstStream(HxTestFfmpeg::probe(sound->soundUrl()), QStringLiteral("audio"));
        QCOMPARE(audio.value(QLatin1String("codec_name")).toString(), QStringLiteral("mp3"));
        // The duration comes as a string; a missing or unreadable one converts to 0 and fails the
        // lower bound.
        const double seconds = audio.value(QLatin1String("duration")).toString().toDouble();
        QVERIFY2(seconds > 0.3 && seconds < 5, qPrintable(keys[row]));
    }
}

void tst_HxFieldEffectManager::playIndexRules_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("signalled");
    // Whether the item at "from" ends up Stopped. With "from" at -1 there is no such item and the
    // column is not looked at.
    QTest::addColumn<bool>("fromStopped");
    QTest::newRow("none to a row") << -1 << 3 << true << false;
    QTest::newRow("row to another") << 3 << 5 << true << true;
    QTest::newRow("row to none") << 3 << -1 << true << true;
    // Setting the same row again must not stop its sound, so item 3 stays Playing.
    QTest::newRow("same row") << 3 << 3 << false << false;
    QTest::newRow("none to none") << -1 << -1 << false << false;
}

// Moving the index stops the item it leaves; the same value does nothing.
void tst_HxFieldEffectManager::playIndexRules()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, signalled);
    QFETCH(bool, fromStopped);
    HxFieldEffectManager manager;
    // The items are set to Playing by hand, since the manager does not do it. For 3 to 5, items 3
    // and 5 both start as Playing; the move then stops 3, leaves 5 alone and signals once.
    manager.setPlayIndex(from);
    if (from >= 0)
        item(manager, from)->setPlayStatus(HxFieldEffectItem::Playing);
    if (to >= 0)
        item(manager, to)->setPlayStatus(HxFieldEffectItem::Playing);
    // Created after the first setPlayIndex(), so only the move under test is counted.
    QSignalSpy changed(&manager, &HxFieldEffectManager::playIndexChanged);
    manager.setPlayIndex(to);
    QCOMPARE(manager.playIndex(), to);
    QCOMPARE(changed.count(), signalled ? 1 : 0);
    if (from >= 0)
        QCOMPARE(item(manager, from)->playStatus() == HxFieldEffectItem::Stopped, fromStopped);
    // The item the index moves to is left as it was.
    if (to >= 0 && to != from)
        QCOMPARE(item(manager, to)->playStatus(), HxFieldEffectItem::Playing);
}

void tst_HxFieldEffectManager::stopClearsTheIndex()
{
    HxFieldEffectManager manager;
    QSignalSpy changed(&manager, &HxFieldEffectManager::playIndexChanged);
    // A fresh manager has index -1, so this call must stay silent.
    manager.stop();
    QCOMPARE(changed.count(), 0);
    manager.setPlayIndex(7);
    item(manager, 7)->setPlayStatus(HxFieldEffectItem::Playing);
    // Created after the item was set to Playing, so the one change it counts is the one made by
    // stop().
    QSignalSpy status(item(manager, 7), &HxFieldEffectItem::playStatusChanged);
    manager.stop();
    QCOMPARE(manager.playIndex(), -1);
    QCOMPARE(item(manager, 7)->playStatus(), HxFieldEffectItem::Stopped);
    QCOMPARE(status.count(), 1);
    // One signal from setPlayIndex(7) and one from the second stop().
    QCOMPARE(changed.count(), 2);
}

// Absolute paths become file URLs with three slashes, and characters that
// mean something in a URL stay part of the path.
void tst_HxFieldEffectManager::localFileUrls_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "/opt/mivon/effiectSound/haha.mp3"
                           << "file:///opt/mivon/effiectSound/haha.mp3";
    QTest::newRow("space") << "/home/a b/haha.mp3"
                           << "file:///home/a%20b/haha.mp3";
    // Left as they are, "#" would start the fragment and "%" an escape, so they have to become %23
    // and %25.
    QTest::newRow("hash and percent") << "/srv/x#1/50%.mp3"
                                      << "file:///srv/x%231/50%25.mp3";
}

void tst_HxFieldEffectManager::localFileUrls()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    HxFieldEffectManager manager;
    const QUrl made = manager.localFileUrl(path);
    // Fully encoded, because the default form of toString() would show %20 as a plain space.
    QCOMPARE(made.toString(QUrl::FullyEncoded), url);
    // The way back must give the very path that went in.
    QCOMPARE(made.toLocalFile(), path);
}

// No window is opened here, so a core application is enough.
QTEST_GUILESS_MAIN(tst_HxFieldEffectManager)
#include "tst_hxfieldeffectmanager.moc"
