// Which folders the end of an update may remove: only an installation, never
// the root, the home folder, the new version folder or one that holds it.
#include "hxupdate_p.h"

#include "hxtestutils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class tst_HxUpdateGuards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removableInstallation_data();
    void removableInstallation();
};

void tst_HxUpdateGuards::removableInstallation_data()
{
    QTest::addColumn<QString>("folder"); // "@" is the scratch folder
    QTest::addColumn<bool>("removable");
    QTest::newRow("installation") << "@/apps/1.0" << true;
    QTest::newRow("no file list") << "@/apps/other" << false;
    QTest::newRow("the new folder") << "@/apps/2.0" << false;
    QTest::newRow("parent of the new folder") << "@/apps" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("home") << QDir::homePath() << false;
    QTest::newRow("missing") << "@/apps/gone" << false;
}

void tst_HxUpdateGuards::removableInstallation()
{
    QFETCH(QString, folder);
    QFETCH(bool, removable);
    QTemporaryDir scratch;
    const QString list = QStringLiteral("Windows/config/fileCheckInfo.xml");
    // An installation's mark everywhere but in "other".
    for (const QString &base :
         {scratch.filePath(QStringLiteral("apps/1.0")), scratch.filePath(QStringLiteral("apps/2.0")),
          scratch.filePath(QStringLiteral("apps")), QDir::homePath()}) {
        QVERIFY(QDir().mkpath(base + QStringLiteral("/Windows/config")));
        QVERIFY(hxtest::writeFile(base + QLatin1Char('/') + list, "<updateConfig/>"));
    }
    QVERIFY(QDir().mkpath(scratch.filePath(QStringLiteral("apps/other"))));

    HxUpdatePrivate d;
    d.config.parseOnlineConfigXml(QStringLiteral(":/config/onlineConfig.xml"));
    d.newVersionDir = scratch.filePath(QStringLiteral("apps/2.0/"));
    folder.replace(QLatin1Char('@'), scratch.path());
    QCOMPARE(d.isRemovableInstallation(folder), removable);
}

QTEST_GUILESS_MAIN(tst_HxUpdateGuards)
#include "tst_hxupdateguards.moc"
