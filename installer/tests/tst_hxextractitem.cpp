/*
 * Checks HxExtractItem from the outside: archives are made with the zip program or with QuaZip,
 * unpacked, and the files on disk compared with what went in. Every unpacking goes through
 * extract(), which turns the item's signals into one Outcome that is compared after the run has
 * ended. Failing cases expect an exact message, and several also check what the folders hold
 * afterwards. The zip and chmod programs must be installed, since modes and links are archived
 * from real files.
 */
#include "hxextractitem.h"
#include "hxutils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <qplatformdefs.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

using Files = QMap<QString, QByteArray>; // relative path -> content

// Creates the missing parent folders first, so callers can pass nested paths; an existing file is
// replaced.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Info-ZIP's zip over a folder made from `files`; "-D": no directory entries.
bool zipCommand(const QString &archive, const QString &folder, const Files &files, const QStringList &options)
{
    // With empty `files` nothing is written and the folder is zipped as it stands. Tests use that
    // when they have prepared modes or links themselves.
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!writeFile(folder + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    QProcess zip;
    // Running inside the folder and zipping "." makes the entry names relative to it. `archive`
    // therefore has to be an absolute path, or it would be created in here and become part of the
    // tree.
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("zip"),
              QStringList {QStringLiteral("-q"), QStringLiteral("-r")} + options
                  + QStringList {archive, QStringLiteral(".")});
    return zip.waitForFinished(120000) && zip.exitCode() == 0;
}

// Names exactly as given, in the given order: what a hostile or odd server
// archive could hold.
bool zipNames(const QString &archive, const QList<QPair<QString, QByteArray>> &entries)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &entry : entries) {
        QuaZipFile file(&zip);
        // The entry information is built from the name alone, so no such file has to exist on disk
        // and names like "../evil.txt" go in unchanged.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
            return false;
        file.write(entry.second);
        file.close();
    }
    zip.close();
    // Asked after close(), because closing writes the central directory and can itself fail.
    return zip.getZipError() == 0;
}

// Reads a folder back into the same map type the archives are made from, so both can be compared
// directly. Hidden files are included, so a leftover dot file shows up too; directories are not,
// so an empty one goes unnoticed.
Files treeOf(const QString &folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// What one run reported. `finished` stays false when the wait timed out, so tests look at it or at
// `success` before trusting the rest. `total` is the value from the last sigPercent and stays 0 if
// none came.
struct Outcome
{
    bool finished = false;
    bool success = false;
    QString message;
    qulonglong percentSum = 0;
    qulonglong total = 0;
    int percentSignals = 0;
};

// One entry of the file list, handed to expectFile before the run: path inside the archive,
// unpacked size in bytes, and MD5 as hex digits.
struct Expectation
{
    QString name;
    qint64 size;
    QString md5;
};

// Runs one item and blocks until it reports its end. `context` is the receiver of both
// connections, so the lambdas run in its thread and can fill the Outcome without a lock.
// Expectations and paths are set before start(), as the run works from them.
Outcome extract(const QString &archive, const QString &out, QObject *context,
                const QList<Expectation> &expected = {})
{
    auto *item = new HxExtractItem;
    for (const Expectation &e : expected)
        item->expectFile(e.name, e.size, e.md5);
    item->setZipFile(archive);
    item->setOutPath(out);
    Outcome result;
    QObject::connect(item, &HxExtractItem::sigPercent, context, [&result](qulonglong size, qulonglong total) {
        // Each signal carries the bytes added since the one before, so they are summed; a complete
        // run ends with percentSum equal to the total.
        result.percentSum += size;
        result.total = total;
        ++result.percentSignals;
    });
    QObject::connect(item, &HxExtractItem::sigFinished, context,
                     [&result](bool success, const QString &message) {
                         result.finished = true;
                         result.success = success;
                         result.message = message;
                     });
    item->start(QString(), QString());
    // Spins the event loop while waiting, which queued signals need in order to arrive. After two
    // minutes it gives up and `finished` is still false.
    QTest::qWaitFor([&result] { return result.finished; }, 120000);
    // The lambdas hold a reference to the local `result`. Waiting for the pool and then handling
    // the posted events lets late signals arrive while it still exists.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return result;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot that shares its name. Each slot that
// needs files makes its own temporary folder, so rows and slots do not see each other's output and
// can run in any order.
class TestHxExtractItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unpacks_data();
    void unpacks();
    void keepsUnixModes();
    void modesStayWithin0755_data();
    void modesStayWithin0755();
    void checksWhatTheListDeclares_data();
    void checksWhatTheListDeclares();
    void refusesLinks();
    void bigEntry();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void brokenArchives_data();
    void brokenArchives();
    void emptyArguments();
};

void TestHxExtractItem::unpacks_data()
{
    // Files is an alias of QMap<QString, QByteArray>, so the column travels in a QVariant like the
    // built-in types.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("options");
    const Files nested {{"Windows/app/bin/prog", "program bytes"},
                        {"Windows/app/lib/libx.so", QByteArray(100000, 'x')},
                        {"Windows/config/fileCheckInfo.xml", "<updateConfig/>"},
                        {"top.txt", "top"}};
    QTest::newRow("nested, with directory entries") << nested << QStringList();
    QTest::newRow("nested, no directory entries") << nested << QStringList {"-D"};
    // The unpacked size here is 0 bytes, so success cannot depend on progress having been
    // reported.
    QTest::newRow("empty files") << Files {{"a/empty", QByteArray()}, {"b/c/also-empty", QByteArray()}}
                                 << QStringList {"-D"};
    QTest::newRow("Chinese names") << Files {{"课程/学习资料.txt", "中文内容"}, {"目录/子目录/文件", "x"}}
                                   << QStringList();
    // "-0" stores the entries without compression, which takes a different path through the reader
    // than deflated data.
    QTest::newRow("stored") << nested << QStringList {"-0"};
}

void TestHxExtractItem::unpacks()
{
    QFETCH(Files, files);
    QFETCH(QStringList, options);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(zipCommand(archive, dir.filePath(QStringLiteral("src")), files, options));
    qulonglong bytes = 0;
    for (const QByteArray &content : files)
        bytes += qulonglong(content.size());

    HxExtractItem sizer;
    // The size is asked of a second item that is never started, so it has to come from the archive
    // alone and not from an earlier run.
    QCOMPARE(sizer.calcTotalUnzipSize(archive), quint64(bytes));

    // Neither "out" nor "deeper" exists yet; the item has to create both levels.
    const QString out = dir.filePath(QStringLiteral("out/deeper"));
    const Outcome r = extract(archive, out, this);
    QVERIFY(r.finished);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.message, QString());
    QCOMPARE(treeOf(out), files);
    QCOMPARE(r.percentSum, bytes);
    // Without any bytes there may be no sigPercent at all, so the total is compared only when
    // there was something to report.
    if (bytes > 0)
        QCOMPARE(r.total, bytes);
}

void TestHxExtractItem::keepsUnixModes()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(src + QStringLiteral("/Windows/MivonStudyDesk"), "#!/bin/sh\n"));
    QVERIFY(writeFile(src + QStringLiteral("/Windows/data.txt"), "data"));
    // This is mode 0750: everything for the owner, read and execute for the group, nothing for
    // others.
    QVERIFY(QFile::setPermissions(src + QStringLiteral("/Windows/MivonStudyDesk"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                      | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup
                                      | QFile::ExeGroup));
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(zipCommand(archive, src, {}, {}));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(extract(archive, out, this).success);
    const QFileInfo program(out + QStringLiteral("/Windows/MivonStudyDesk"));
    QVERIFY(program.isExecutable());
    // The mask picks three bits that could go wrong. From 0750 only ExeGroup may remain: execution
    // for others or writing for the group would mean that the mode was widened.
    QCOMPARE(program.permissions() & (QFile::ExeGroup | QFile::ExeOther | QFile::WriteGroup),
             QFile::Permissions(QFile::ExeGroup));
    QVERIFY(!QFileInfo(out + QStringLiteral("/Windows/data.txt")).isExecutable());
}

// The expected mode is the archived one masked with 0755, with owner read and write kept or added.
// So 0666 & 0755 gives 0644, 06755 loses its set-id bits and becomes 0755, and 0200 gains owner
// read and becomes 0600.
void TestHxExtractItem::modesStayWithin0755_data()
{
    QTest::addColumn<int>("archived");
    QTest::addColumn<int>("installed");
    QTest::newRow("0777") << 0777 << 0755;
    QTest::newRow("0666") << 0666 << 0644;
    QTest::newRow("0640") << 0640 << 0640;
    QTest::newRow("0700") << 0700 << 0700;
    QTest::newRow("set-id 06755") << 06755 << 0755;
    QTest::newRow("0200, unreadable") << 0200 << 0600;
}

void TestHxExtractItem::modesStayWithin0755()
{
    QFETCH(int, archived);
    QFETCH(int, installed);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(src + QStringLiteral("/f"), "content"));
    QProcess chmod;
    // The chmod program is used because QFile's permission flags have no set-id bits. Base 8 turns
    // the number back into the digits it expects: 0777, which is 511, becomes "777".
    chmod.start(QStringLiteral("chmod"), {QString::number(archived, 8), src + QStringLiteral("/f")});
    QVERIFY(chmod.waitForFinished() && chmod.exitCode() == 0);
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(zipCommand(archive, src, {}, {}));
    const QString out = dir.filePath(QStringLiteral("out"));
    const Outcome r = extract(archive, out, this);
    QVERIFY2(r.success, qPrintable(r.message));
    // The raw mode is read with stat, since the 07777 mask also covers the set-id and sticky bits
    // that QFileInfo does not show.
    QT_STATBUF st;
    QVERIFY(QT_STAT(QFile::encodeName(out + QStringLiteral("/f")).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), installed);
}

// One archived file, f.bin, against one declared entry. The oversized row also has a wrong digest
// but expects the size message, so size has to be judged before MD5. The text is 25 bytes long;
// the "smaller" row declares 26 with the right digest, so only the size can fail it.
void TestHxExtractItem::checksWhatTheListDeclares_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("declaredName");
    QTest::addColumn<qint64>("declaredSize");
    QTest::addColumn<bool>("rightMd5");
    QTest::addColumn<QString>("message"); // empty: success

    const QByteArray small("twenty-five bytes of text");
    QTest::newRow("as declared") << small << "f.bin" << qint64(small.size()) << true << QString();
    // 64 MiB that compress to almost nothing, declared as 25 bytes.
    QTest::newRow("far larger than declared")
        << QByteArray(64 * 1024 * 1024, 0) << "f.bin" << qint64(25) << false << "zip entry larger than declared";
    QTest::newRow("smaller than declared")
        << small << "f.bin" << qint64(small.size() + 1) << true << "zip entry size not equal";
    QTest::newRow("same size, other bytes")
        << small << "f.bin" << qint64(small.size()) << false << "zip entry md5 not equal";
    QTest::newRow("a file the list does not name")
        << small << "other.bin" << qint64(small.size()) << true << "zip entry not in the file list";
}

void TestHxExtractItem::checksWhatTheListDeclares()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, declaredName);
    QFETCH(qint64, declaredSize);
    QFETCH(bool, rightMd5);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(zipCommand(archive, dir.filePath(QStringLiteral("src")), {{QStringLiteral("f.bin"), content}}, {}));
    QVERIFY(QDir(dir.filePath(QStringLiteral("src"))).removeRecursively());
    // The wrong digest is the MD5 of "other": well formed, so the comparison itself has to fail
    // and not the parsing of the value.
    const QString md5 = QString::fromLatin1(
        QCryptographicHash::hash(rightMd5 ? content : QByteArray("other"), QCryptographicHash::Md5).toHex());
    const QString out = dir.filePath(QStringLiteral("out"));
    // An earlier, whole file of that name is replaced only by a whole file.
    QVERIFY(writeFile(out + QStringLiteral("/f.bin"), "earlier"));

    const Outcome r = extract(archive, out, this, {{declaredName, declaredSize, md5}});
    QVERIFY(r.finished);
    QCOMPARE(r.message, message);
    // Success and an empty message must go together; a failure without a message would be caught
    // here.
    QCOMPARE(r.success, message.isEmpty());
    const Files left = treeOf(out);
    if (message.isEmpty()) {
        QCOMPARE(left, (Files {{QStringLiteral("f.bin"), content}}));
    } else {
        // No partial file, under its name or beside it.
        QCOMPARE(left, (Files {{QStringLiteral("f.bin"), QByteArray("earlier")}}));
        // Writing stopped at the declared size, not at the entry's end.
        QVERIFY2(r.percentSum <= qulonglong(declaredSize), qPrintable(QString::number(r.percentSum)));
    }
}

void TestHxExtractItem::refusesLinks()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(src + QStringLiteral("/a.txt"), "a"));
    // The target lies outside the scratch folder, so following the link or recreating it would
    // reach a file that the archive does not contain.
    QVERIFY(QFile::link(QStringLiteral("/etc/passwd"), src + QStringLiteral("/link")));
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    // -y: the link is archived as a link, not as what it points at.
    QVERIFY(zipCommand(archive, src, {}, {"-y"}));
    const QString out = dir.filePath(QStringLiteral("out"));
    const Outcome r = extract(archive, out, this);
    QVERIFY(r.finished);
    QVERIFY(!r.success);
    QCOMPARE(r.message, QStringLiteral("zip entry is not a plain file"));
    QVERIFY(!QFileInfo(out + QStringLiteral("/link")).exists());
    // exists() follows links and is false for a dangling one, so the link itself is looked for as
    // well.
    QVERIFY(!QFileInfo(out + QStringLiteral("/link")).isSymLink());
}

void TestHxExtractItem::bigEntry()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    // A linear congruential generator fills one mebibyte, taking the high byte of each state. The
    // data hardly compresses, so the archive is really large, and the fixed seed gives the same
    // bytes on every run.
    QByteArray block(1024 * 1024, 0);
    quint32 x = 12345;
    for (char &c : block) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    QVERIFY(QDir().mkpath(src));
    {
        // The inner scope closes the file, so all buffered bytes are on disk before its MD5 is
        // taken.
        QFile big(src + QStringLiteral("/big.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 200; ++i) {
            // The first byte runs from 0 to 199 and makes each block different. A block lost,
            // repeated or swapped during unpacking therefore changes the digest.
            block[0] = char(i);
            QCOMPARE(big.write(block), qint64(block.size()));
        }
    }
    const QString expectedMd5 = HxUtils::fileMd5(src + QStringLiteral("/big.bin"));
    const QString archive = dir.filePath(QStringLiteral("big.zip"));
    QVERIFY(zipCommand(archive, src, {}, {"-1"}));
    // Gives back 200 MiB of disk space before the same amount is unpacked.
    QVERIFY(QFile::remove(src + QStringLiteral("/big.bin")));

    const Outcome r = extract(archive, dir.filePath(QStringLiteral("out")), this);
    QVERIFY2(r.success, qPrintable(r.message));
    QCOMPARE(r.percentSum, qulonglong(200) * 1024 * 1024);
    QCOMPARE(r.total, qulonglong(200) * 1024 * 1024);
    // Coalesced: about one signal per mebibyte, not one per 4 KiB block.
    QVERIFY2(r.percentSignals <= 201, qPrintable(QString::number(r.percentSignals)));
    // Comparing digests avoids holding both 200 MiB files in memory.
    QCOMPARE(HxUtils::fileMd5(dir.filePath(QStringLiteral("out/big.bin"))), expectedMd5);
}

// Ways in which a name can point outside the out path. Backslashes count as separators, so the
// third row climbs just like the second: into "a", then up twice, one level above the out path.
void TestHxExtractItem::refusesUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../evil.txt";
    QTest::newRow("parent after a folder") << "a/../../evil.txt";
    QTest::newRow("parent, backslashes") << "a\\..\\..\\evil.txt";
    QTest::newRow("absolute") << "/tmp/hx-evil.txt";
    QTest::newRow("drive letter") << "C:/evil.txt";
}

void TestHxExtractItem::refusesUnsafeNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("evil.zip"));
    // The harmless second entry shows that one bad name refuses the whole archive: fine.txt must
    // not appear either.
    QVERIFY(zipNames(archive, {{name, "evil"}, {QStringLiteral("fine.txt"), "fine"}}));
    // The out path is three levels down, so a name that climbs one level would land in a/b, still
    // inside the scratch folder where treeOf finds it.
    const QString out = dir.filePath(QStringLiteral("a/b/out"));
    const Outcome r = extract(archive, out, this);
    QVERIFY(r.finished);
    QVERIFY(!r.success);
    QCOMPARE(r.message, QStringLiteral("zip entry outside the out path"));
    // Nothing anywhere but the archive itself.
    QCOMPARE(treeOf(dir.path()).keys(), QStringList {QStringLiteral("evil.zip")});
    // The absolute name would leave the scratch folder altogether, so it needs a check of its own.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/hx-evil.txt")));
}

// A zip file's directory is at its end, so cutting off the second half already fails on opening,
// like garbage or a missing file. Damage inside the compressed data leaves the directory readable
// and is noticed only while the entry is read.
void TestHxExtractItem::brokenArchives_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << "garbage"
                               << "zip file open fail";
    QTest::newRow("missing") << "missing"
                             << "zip file open fail";
    QTest::newRow("truncated") << "truncate"
                               << "zip file open fail";
    QTest::newRow("damaged data") << "flip"
                                  << "zip entry read fail";
}

void TestHxExtractItem::brokenArchives()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    QByteArray content(300000, 0);
    // Varied content keeps the compressed entry longer than the 1100 bytes the "flip" case reaches
    // into; 300000 zeros would shrink to a few hundred bytes.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((i * 31) ^ (i >> 7));
    QVERIFY(zipNames(archive, {{QStringLiteral("f.bin"), content}}));
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == QLatin1String("garbage"))
        bytes = QByteArray(5000, 'g');
    else if (damage == QLatin1String("truncate"))
        bytes.truncate(bytes.size() / 2);
    else if (damage == QLatin1String("flip"))
        for (int i = 1000; i < 1100; ++i)
            bytes[i] = char(~bytes[i]);
    // Emptying the file also moves the position back to the start, so the changed bytes replace
    // the old content and are not appended to it.
    file.resize(0);
    file.write(bytes);
    file.close();
    if (damage == QLatin1String("missing"))
        QFile::remove(archive);

    const Outcome r = extract(archive, dir.filePath(QStringLiteral("out")), this);
    QVERIFY(r.finished);
    QVERIFY(!r.success);
    QCOMPARE(r.message, message);
}

// Even when there is nothing to start on, the failure has to arrive through sigFinished; otherwise
// extract() would wait out its two minutes.
void TestHxExtractItem::emptyArguments()
{
    const Outcome r = extract(QString(), QString(), this);
    QVERIFY(r.finished);
    QVERIFY(!r.success);
    QCOMPARE(r.message, QStringLiteral("zip file or outpath is empty"));
}

// Creates a QCoreApplication, whose event loop delivers the queued signals, and needs no display.
QTEST_GUILESS_MAIN(TestHxExtractItem)
#include "tst_hxextractitem.moc"
