// A new block whose key meets one that a killed process left behind.
#include <hxsharedblock.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_LiveSharedBlock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void madeUnderAnotherNameWhenTheKeyIsTaken();
    void blockOfAnEndedProcessIsRemoved();
    void refusalOtherThanATakenKeyEndsAtOnce();

private:
    void leaveStaleKeys();

    QVector<int> m_stale;
};

void tst_LiveSharedBlock::cleanup()
{
    for (const int stale : qAsConst(m_stale))
        shmctl(stale, IPC_RMID, nullptr);
    m_stale.clear();
}

// Leaves blocks on the keys of two files that are then removed. Qt makes
// two files per block (one for its lock), so two inodes are freed, each with
// a block left on its key.
void tst_LiveSharedBlock::leaveStaleKeys()
{
    std::vector<std::unique_ptr<QFile>> files;
    for (int i = 0; i < 2; ++i) {
        files.push_back(
            std::make_unique<QFile>(QDir::tempPath() + QStringLiteral("/tst_live_sharedblock-key%1").arg(i)));
        QVERIFY(files.back()->open(QIODevice::WriteOnly));
        const key_t key = ftok(QFile::encodeName(files.back()->fileName()).constData(), 'Q');
        QVERIFY(key != -1);
        // A block already on that key (one a killed process really left)
        // serves as well.
        const int stale = shmget(key, 64, IPC_CREAT | IPC_EXCL | 0600);
        QVERIFY(stale >= 0 || errno == EEXIST);
        if (stale >= 0)
            m_stale << stale;
    }
    for (const auto &file : files)
        QVERIFY(file->remove());
}

// A killed process leaves its block keyed by the inode of a file that is
// then removed (its test folder, a cleaned temporary folder). The file
// system hands that inode to the next file: Qt's key file for a new name.
void tst_LiveSharedBlock::madeUnderAnotherNameWhenTheKeyIsTaken()
{
    // Other processes make files too and may take a freed inode first: the
    // scene is set again until the key is met.
    bool plainRefused = false;
    for (int round = 0; round < 50 && !plainRefused; ++round) {
        cleanup();
        leaveStaleKeys();
        if (QTest::currentTestFailed())
            return;
        // What Qt alone does: the new files get the freed inodes, one of
        // them the key taken.
        QSharedMemory plain(QStringLiteral("tst_live_sharedblock_plain"));
        plainRefused = !plain.create(4096);
        if (plainRefused)
            QCOMPARE(plain.error(), QSharedMemory::AlreadyExists);
    }
    if (!plainRefused)
        QSKIP("the file system did not hand out the freed inodes again");

    for (int round = 0; round < 50; ++round) {
        cleanup();
        leaveStaleKeys();
        if (QTest::currentTestFailed())
            return;
        QStringList asked;
        const auto newName = [&asked] {
            asked << QStringLiteral("tst_live_sharedblock_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(asked.size());
            return asked.last();
        };
        QString error;
        const std::unique_ptr<QSharedMemory> block = HxCreateSharedBlock(newName, 4096, &error);
        QVERIFY2(block, qPrintable(error));
        if (asked.size() == 1)
            continue;
        QCOMPARE(block->key(), asked.last());
        QVERIFY(block->size() >= 4096);
        // The block is usable as any other: another process attaches by name.
        QSharedMemory reader(asked.last());
        QVERIFY(reader.attach(QSharedMemory::ReadOnly));
        return;
    }
    QSKIP("the file system did not hand out the freed inodes again");
}

// The key file of the name still there and a block on its key whose maker
// has ended with nobody attached (a killed program's): that block goes and
// the name is made. One its maker still holds stays (the case above, where
// the test made them).
void tst_LiveSharedBlock::blockOfAnEndedProcessIsRemoved()
{
    const QString name
        = QStringLiteral("tst_live_sharedblock_left_%1").arg(QCoreApplication::applicationPid());
    const QString keyFile = QSharedMemory(name).nativeKey();
    QFile file(keyFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const key_t key = ftok(QFile::encodeName(keyFile).constData(), 'Q');
    QVERIFY(key != -1);
    const pid_t maker = fork();
    if (maker == 0)
        _exit(shmget(key, 64, IPC_CREAT | IPC_EXCL | 0600) >= 0 ? 0 : 1);
    int status = 0;
    QCOMPARE(waitpid(maker, &status, 0), maker);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    int asked = 0;
    const std::unique_ptr<QSharedMemory> block = HxCreateSharedBlock(
        [&asked, &name] {
            ++asked;
            return name;
        },
        4096);
    QVERIFY(block);
    QCOMPARE(asked, 1);
    QCOMPARE(block->key(), name);
    shmid_ds left {};
    QVERIFY(shmctl(shmget(key, 0, 0), IPC_STAT, &left) == 0);
    QVERIFY(left.shm_cpid == getpid()); // ours now, not the ended maker's
}

void tst_LiveSharedBlock::refusalOtherThanATakenKeyEndsAtOnce()
{
    int asked = 0;
    const auto newName = [&asked] { return QStringLiteral("tst_live_sharedblock_n%1").arg(asked++); };
    QString error;
    QVERIFY(!HxCreateSharedBlock(newName, 0, &error));
    QCOMPARE(asked, 1);
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_LiveSharedBlock)
#include "tst_live_sharedblock.moc"
