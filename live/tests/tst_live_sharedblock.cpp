// A new block whose key meets one that a killed process left behind.
#include <hxsharedblock.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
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
    void releasedBlockGoesWithItsLastReader();
    void reclaimRemovesOnlyWhatEndedMakersLeft_data();
    void reclaimRemovesOnlyWhatEndedMakersLeft();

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

namespace {

bool segmentExists(int id)
{
    shmid_ds status {};
    return shmctl(id, IPC_STAT, &status) == 0;
}

int segmentOf(const QString &name)
{
    const key_t key = ftok(QFile::encodeName(QSharedMemory(name).nativeKey()).constData(), 'Q');
    return key == -1 ? -1 : shmget(key, 0, 0);
}

} // namespace

// The maker ends while a reader is attached (the core's push block while the
// live core pushes): nobody new finds the block, the reader keeps what it
// has, and the block goes when the reader lets go, however it lets go.
void tst_LiveSharedBlock::releasedBlockGoesWithItsLastReader()
{
    const QString name = QStringLiteral("push_rel_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<QSharedMemory> block = HxCreateSharedBlock([name] { return name; }, 4096);
    QVERIFY(block);
    const QString keyFile = block->nativeKey();
    const int id = segmentOf(name);
    QVERIFY(id != -1);
    std::memset(block->data(), 0x5a, 4096);
    // A reader in another process that is killed later: the kernel detaches
    // it, and no Qt code of it runs.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        void *at = shmat(id, nullptr, SHM_RDONLY);
        const char byte = (at != reinterpret_cast<void *>(-1) && static_cast<char *>(at)[100] == 0x5a) ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
    QCOMPARE(byte, char(1));

    HxReleaseSharedBlock(std::move(block));
    QVERIFY(!QFile::exists(keyFile));
    QVERIFY(segmentExists(id)); // the reader still has it
    QSharedMemory late(name);
    QVERIFY(!late.attach());

    kill(reader, SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(reader, &status, 0), reader);
    QVERIFY(!segmentExists(id));
    close(ready[0]);
    close(ready[1]);
}

void tst_LiveSharedBlock::reclaimRemovesOnlyWhatEndedMakersLeft_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("makerRuns");
    QTest::addColumn<bool>("attached");
    QTest::addColumn<bool>("removed");
    QTest::newRow("killed maker, nobody attached") << "push_" << false << false << true;
    QTest::newRow("maker still runs") << "push_" << true << false << false;
    QTest::newRow("killed maker, a reader still attached") << "push_" << false << true << false;
    QTest::newRow("another kind of block") << "pull_" << false << false << false;
}

void tst_LiveSharedBlock::reclaimRemovesOnlyWhatEndedMakersLeft()
{
    QFETCH(QString, prefix);
    QFETCH(bool, makerRuns);
    QFETCH(bool, attached);
    QFETCH(bool, removed);
    const QString name = QStringLiteral("push_960x540_%1").arg(QCoreApplication::applicationPid());
    const QString keyFile = QSharedMemory(name).nativeKey();
    // The maker: a process that makes the block as the core does and then
    // ends without a word, or lives on.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t maker = fork();
    if (maker == 0) {
        std::unique_ptr<QSharedMemory> block = HxCreateSharedBlock([name] { return name; }, 4096);
        const char byte = block ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        if (makerRuns)
            pause();
        _exit(0);
    }
    char byte = 0;
    QCOMPARE(read(ready[0], &byte, 1), ssize_t(1));
    close(ready[0]);
    close(ready[1]);
    QCOMPARE(byte, char(1));
    if (!makerRuns) {
        int status = 0;
        QCOMPARE(waitpid(maker, &status, 0), maker);
    }
    const int id = segmentOf(name);
    QVERIFY(id != -1);
    void *reader = attached ? shmat(id, nullptr, SHM_RDONLY) : nullptr;
    QVERIFY(reader != reinterpret_cast<void *>(-1));

    QCOMPARE(HxReclaimSharedBlocks(prefix), removed ? 1 : 0);
    QCOMPARE(segmentExists(id), !removed);
    QCOMPARE(QFile::exists(keyFile), !removed);

    if (reader)
        shmdt(reader);
    if (makerRuns) {
        kill(maker, SIGKILL);
        waitpid(maker, nullptr, 0);
    }
    // What the case left is reclaimed now that its maker has gone.
    HxReclaimSharedBlocks(QStringLiteral("push_"));
    QVERIFY(!segmentExists(id));
    QVERIFY(!QFile::exists(keyFile));
    QVERIFY(QDir(QDir::tempPath()).entryList({QStringLiteral("qipc_*push*")}, QDir::System | QDir::Files)
                .isEmpty());
}

QTEST_GUILESS_MAIN(tst_LiveSharedBlock)
#include "tst_live_sharedblock.moc"
