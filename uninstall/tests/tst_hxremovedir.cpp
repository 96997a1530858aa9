// The folder remover on trees made for it: what it counts, what it deletes,
// and what it leaves alone because only a link leads there.
#include "hxremovedir.h"

#include "hxtestutils.h"
#include "hxuninstallfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

// The first three tests call run() directly: the signals reach the spies before it returns and can
// be checked at once. The last one goes through the thread pool. All share m_dir, so each uses
// folder names of its own.
class tst_HxRemoveDir : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsHiddenFilesAndNeverFollowsLinks();
    void aTopThatIsALinkIsLeftAlone();
    void aMissingFolderIsDoneAtOnce();
    void runsOnThePoolAndReportsQueued();

private:
    QTemporaryDir m_dir;
};

void tst_HxRemoveDir::countsHiddenFilesAndNeverFollowsLinks()
{
    const QString tree = m_dir.filePath(QStringLiteral("tree"));
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    QVERIFY(HxUninstallFixture::write(tree + QStringLiteral("/a.bin"), QByteArray(1000, 'a')));
    QVERIFY(HxUninstallFixture::write(tree + QStringLiteral("/.hidden"), QByteArray(200, 'h')));
    QVERIFY(HxUninstallFixture::write(tree + QStringLiteral("/sub/.deeper/b.bin"), QByteArray(300, 'b')));
    QVERIFY(HxUninstallFixture::write(tree + QStringLiteral("/sub/empty"), QByteArray()));
    QVERIFY(HxUninstallFixture::write(outside + QStringLiteral("/big.bin"), QByteArray(5000, 'o')));
    // Four links that must be removed as links: to a folder outside, to a file outside, back to
    // the tree's own top, and to nothing. Following the first would delete foreign files, and
    // following the third would never end.
    QVERIFY(QFile::link(outside, tree + QStringLiteral("/sub/to-outside")));
    QVERIFY(QFile::link(outside + QStringLiteral("/big.bin"), tree + QStringLiteral("/big-link")));
    QVERIFY(QFile::link(tree, tree + QStringLiteral("/sub/.deeper/loop")));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling")));

    auto *remover = new HxRemoveDir;
    // The test keeps the remover to read its counters after the run and deletes it itself.
    remover->setAutoDelete(false);
    // With a trailing slash, the form in which the fixture writes InstallString.
    remover->setPath(tree + QLatin1Char('/'));
    QSignalSpy progress(remover, &HxRemoveDir::progress);
    QSignalSpy finished(remover, &HxRemoveDir::rmFinished);
    remover->run();

    // a.bin .hidden sub sub/.deeper b.bin empty and the four links.
    QCOMPARE(remover->totalCount(), qint64(10));
    // 1000 + 200 + 300 + 0 bytes. The links add nothing; following one to big.bin would add 5000.
    QCOMPARE(remover->totalSize(), qint64(1500));
    QCOMPARE(remover->rmSize(), qint64(1500));
    QCOMPARE(remover->rmCount(), qint64(11)); // and the folder itself
    // One signal for each of the ten entries inside; the top folder counts in rmCount() but sends
    // none.
    QCOMPARE(progress.count(), 10);
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(1500));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(1500));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QVERIFY(!QFileInfo::exists(tree));
    // The links are gone, but the file they led to still has its content.
    QCOMPARE(hxtest::readFile(outside + QStringLiteral("/big.bin")), QByteArray(5000, 'o'));
    delete remover;
}

// A link as the top folder is refused: the run reports failure, and both the link and the folder
// behind it stay.
void tst_HxRemoveDir::aTopThatIsALinkIsLeftAlone()
{
    const QString target = m_dir.filePath(QStringLiteral("target"));
    QVERIFY(HxUninstallFixture::write(target + QStringLiteral("/kept.txt"), "kept\n"));
    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(target, link));
    HxRemoveDir remover;
    remover.setAutoDelete(false);
    remover.setPath(link);
    QSignalSpy finished(&remover, &HxRemoveDir::rmFinished);
    remover.run();
    QCOMPARE(finished.first().at(0).toBool(), false);
    // isSymLink() looks at the link itself, so this shows that the link was not removed.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(hxtest::readFile(target + QStringLiteral("/kept.txt")), QByteArray("kept\n"));
}

// A folder that is not there counts as success, unlike a link at the top, and sends no progress
// because there is nothing to remove.
void tst_HxRemoveDir::aMissingFolderIsDoneAtOnce()
{
    HxRemoveDir remover;
    remover.setAutoDelete(false);
    remover.setPath(m_dir.filePath(QStringLiteral("never made")));
    QSignalSpy progress(&remover, &HxRemoveDir::progress);
    QSignalSpy finished(&remover, &HxRemoveDir::rmFinished);
    remover.run();
    QCOMPARE(progress.count(), 0);
    QCOMPARE(finished.first().at(0).toBool(), true);
}

void tst_HxRemoveDir::runsOnThePoolAndReportsQueued()
{
    const QString tree = m_dir.filePath(QStringLiteral("pooled"));
    // Fifty files of 100 bytes spread over five folders, ten in each: i = 7 gives d2/f7.
    for (int i = 0; i < 50; ++i)
        QVERIFY(HxUninstallFixture::write(tree + QStringLiteral("/d%1/f").arg(i % 5) + QString::number(i),
                                          QByteArray(100, 'x')));
    auto *remover = new HxRemoveDir;
    remover->setPath(tree);
    // Lives in the test's thread. As the signals are sent from a pool thread, using it as the
    // receiver makes their delivery queued, and the lambdas run here without locks.
    QObject receiver;
    QList<qint64> removed;
    bool success = false;
    bool done = false;
    Qt::HANDLE where = nullptr;
    connect(remover, &HxRemoveDir::progress, &receiver, [&](qint64 rmSize, qint64 totalSize) {
        QCOMPARE(totalSize, qint64(5000));
        removed.append(rmSize);
        where = QThread::currentThreadId();
    });
    connect(remover, &HxRemoveDir::rmFinished, &receiver, [&](bool ok) {
        success = ok;
        done = true;
    });
    // The connections are made before the start so that no signal is missed. From here on the
    // remover belongs to the pool and is not touched again.
    QThreadPool::globalInstance()->start(remover);
    // Runs the event loop, which the queued signals need to arrive. rmFinished comes after the
    // progress signals in the queue, so the list is complete once done is set.
    QTRY_VERIFY(done);
    QVERIFY(success);
    QCOMPARE(where, QThread::currentThreadId());
    // 50 files and 5 folders; the top folder sends no progress here either.
    QCOMPARE(removed.size(), 55);
    QCOMPARE(removed.last(), qint64(5000));
    // Equal neighbours pass as sorted, which is needed because removing a folder adds no bytes.
    QVERIFY(std::is_sorted(removed.cbegin(), removed.cend()));
}

// Makes a QCoreApplication: there is an event loop for the queued signals, but no display is
// needed.
QTEST_GUILESS_MAIN(tst_HxRemoveDir)
#include "tst_hxremovedir.moc"
