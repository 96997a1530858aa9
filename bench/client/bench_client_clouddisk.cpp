// The cloud disk's two long jobs beside what a user could run instead:
// - the upload check of a 300 MB file (its MD5) beside md5sum on the same
//   file, and the memory the check takes above the resting set for a 30 MB
//   and a 300 MB file, which must not grow with the file;
// - preparing a 100-page document from the storage bucket (packed.json,
//   then the pages in batches of ten) beside the same 101 objects fetched by
//   plain QNetworkAccessManager GETs, ten in flight, written to files alike.
// Both sides read warm files and talk to the same bucket on loopback.
#include "benchmemory.h"
#include "benchwait.h"
#include "hxcloudfileinfo.h"
#include "hxcloudfileinfo_p.h"
#include "ratioreporter.h"

#include <hxossservice.h>
#include <hxtesthttpserver.h>
#include <hxtestossbucket.h>
#include <hxtestutils.h>
#include <mvstandardpaths.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString Bucket = QStringLiteral("lessons");
const QString Endpoint = QStringLiteral("oss-bench.invalid");
const QString AccessId = QStringLiteral("AKID-bench");
const QString Secret = QStringLiteral("bench-secret");
const QString Hash = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString NameHash = QStringLiteral("fedcba9876543210");
// Built from Hash and NameHash, so it must stay below them: constants in one source file are
// initialised in the order they are written.
const QString Folder = QStringLiteral("documents/room1/%1/%2/").arg(Hash, NameHash);
constexpr int PageCount = 100;
// With PageCount this gives 100 pages of 153600 bytes, about 14.6 MiB per prepared document,
// before the page number that fillBucket puts in front of each.
constexpr int PageBytes = 150 * 1024;
constexpr int InFlight = 10;

// The state both sides share. The bucket takes its name, endpoint and keys from the constants
// above, and the temporary directory is removed with the object, along with the test files in it.
struct Fixture
{
    QTemporaryDir run;
    HxTestHttpServer storage;
    HxTestOssBucket bucket {Bucket, Endpoint, AccessId, Secret};
    QString largeFile;
    QString smallFile;
};

// Null until setUp creates it and deleted at the end of main. The benchmarks and the server's
// handler use it unchecked, so nothing here may run before setUp has succeeded.
Fixture *fixture = nullptr;

// Pads the number to five digits: page 7 is 00007.png and page 100 is 00100.png.
QString pageName(int page)
{
    return QStringLiteral("%1.png").arg(page, 5, 10, QLatin1Char('0'));
}

// Writes whole blocks of 1 MiB until the size is reached, so a size that is not a multiple of that
// is rounded up. 300 << 20 takes exactly 300 blocks. A short write gives false.
bool writeLargeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = hxtest::patternData(1 << 20);
    for (qint64 written = 0; written < bytes; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

void fillBucket()
{
    QJsonArray names;
    for (int page = 1; page <= PageCount; ++page) {
        names.append(pageName(page));
        QByteArray bytes = hxtest::patternData(PageBytes);
        // The page number in front makes the pages differ although the pattern is the same: page 7
        // starts with "7" and is 153601 bytes long.
        bytes.prepend(QByteArray::number(page));
        fixture->bucket.put(Folder + QStringLiteral("images/") + pageName(page), bytes);
    }
    // The path named here must be the prefix the pages were stored under, and the names keep page
    // order.
    const QJsonObject packed {{QStringLiteral("ossImagesPath"), Folder + QStringLiteral("images/")},
                              {QStringLiteral("imagesName"), names}};
    fixture->bucket.put(Folder + QStringLiteral("packed.json"), QJsonDocument(packed).toJson());
}

// Creates the files, the server and the storage settings in the order they depend on each other.
// It stops at the first failure with false, and main then runs no benchmark.
bool setUp()
{
    fixture = new Fixture;
    if (!fixture->run.isValid())
        return false;
    qputenv("HX_TEMP_PATH", fixture->run.filePath(QStringLiteral("temp")).toUtf8());
    fixture->largeFile = fixture->run.filePath(QStringLiteral("lesson-300.pdf"));
    fixture->smallFile = fixture->run.filePath(QStringLiteral("lesson-30.pdf"));
    if (!writeLargeFile(fixture->largeFile, 300LL << 20) || !writeLargeFile(fixture->smallFile, 30LL << 20))
        return false;
    // The handler captures nothing and goes through the global pointer, so the fixture has to
    // exist for as long as requests can arrive.
    fixture->storage.addHandler("*", QStringLiteral("/*"), [](const HxTestHttpRequest &request) {
        return fixture->bucket.handle(request);
    });
    // The server has to be started before its port is read for the proxy below.
    if (!fixture->storage.start())
        return false;
    // The bucket's host name is made up: the test server is its proxy.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, hxtest::loopbackHost(), fixture->storage.port()));
    // The service gets the same four values the bucket was built with, so that both sign requests
    // alike.
    HxOssService *oss = HxOssService::instance();
    oss->setEndPoint(Endpoint);
    oss->setBucketName(Bucket);
    oss->setAccessId(AccessId);
    oss->setAccessSecret(Secret);
    fillBucket();
    return true;
}

// The upload check ---------------------------------------------------------------

void BM_Ours_Md5(benchmark::State &state)
{
    for (auto _ : state) {
        const QString md5 = HxCloudFileInfoPrivate::md5Of(fixture->largeFile);
        // An MD5 is 16 bytes, hence 32 hex digits; any other length counts as a failed check.
        if (md5.size() != 32)
            state.SkipWithError("no MD5");
        benchmark::DoNotOptimize(md5);
    }
}

void BM_Md5sum(benchmark::State &state)
{
    for (auto _ : state) {
        // A new process for each iteration, so the time includes starting md5sum, as it would for
        // a user.
        QProcess md5sum;
        md5sum.start(QStringLiteral("md5sum"), {fixture->largeFile});
        if (!md5sum.waitForFinished(120000) || md5sum.exitCode() != 0)
            state.SkipWithError("md5sum failed");
        benchmark::DoNotOptimize(md5sum.readAllStandardOutput());
    }
}

// The peak resident set while hashing, above the set before it: writing 5
// to clear_refs starts the peak (VmHWM) again from the current set.
long long peakKb(const std::function<void()> &work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    // QFile buffers the write, so closing is what hands the 5 to the kernel. It has to happen
    // before the first reading, or the peak would still include earlier work.
    clear.close();
    const qulonglong before = statusKb("VmRSS:");
    work();
    const qulonglong peak = statusKb("VmHWM:");
    // The values are unsigned, so a peak below the start must be caught before subtracting. From
    // 50000 to 50300 gives 300; from 50000 to 49900 gives 0 instead of a huge number.
    return peak > before ? (long long)(peak - before) : 0;
}

long long hashingPeakKb(const QString &path)
{
    return peakKb([&] { benchmark::DoNotOptimize(HxCloudFileInfoPrivate::md5Of(path)); });
}

// What the same reading shows for a hash of the whole file read at once.
long long wholeFilePeakKb(const QString &path)
{
    // readAll holds the entire file in memory, so 30 MB should show up as roughly 30720 KiB. This
    // gives the scale for reading the other two figures.
    return peakKb([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    });
}

// The document preparation -------------------------------------------------------

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Both preparation benchmarks wait through this one helper, so the cost of waiting falls on
    // both sides alike.
    return benchwait::waitFor(done, timeoutMs, 1);
}

void BM_Ours_Prepare(benchmark::State &state)
{
    // The two hashes are those Folder is made of, so the record and the stored pages belong to the
    // same document.
    const QJsonObject record {{QStringLiteral("id"), 1},
                              {QStringLiteral("name"), QStringLiteral("lesson.pdf")},
                              {QStringLiteral("path"), Folder + Hash + NameHash + QStringLiteral(".pdf")},
                              {QStringLiteral("hash"), Hash},
                              {QStringLiteral("file_name_hash"), NameHash},
                              {QStringLiteral("is_courseware"), 1}};
    const QString cache = MvStandardPaths::tempPath(QStringLiteral("cache_File"), Hash, NameHash);
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared outside the timed part, so that an iteration does not start with what an earlier
        // one left in this folder.
        QDir(cache).removeRecursively();
        HxCloudFileInfo file;
        file.loadFromJson(record);
        state.ResumeTiming();
        file.prepareCourseware();
        // Either final status ends the wait, so a failed download is reported at once instead of
        // after 60 seconds. The check below then accepts only Completed with all 100 pages.
        const bool ready = waitFor(
            [&] {
                return file.status() == HxCloudFileInfo::Completed
                    || file.status() == HxCloudFileInfo::DownloadFailed;
            },
            60000);
        if (!ready || file.status() != HxCloudFileInfo::Completed || file.pageNumber() != PageCount)
            state.SkipWithError("the document was not prepared");
    }
}

// A GET the bucket accepts: signed as the storage service wants it.
QNetworkRequest signedGet(const QString &name)
{
    const QUrl url(QStringLiteral("http://") + Bucket + QLatin1Char('.') + Endpoint + QLatin1Char('/')
                   + name);
    // Carries just the method, path and date, for the bucket to compute the signature it will
    // expect from the real request.
    HxTestHttpRequest signing;
    signing.method = "GET";
    signing.path = QLatin1Char('/') + name;
    // The English locale keeps day and month names independent of the machine's settings. The same
    // bytes are signed and sent as the Date header; two separate readings of the clock could
    // differ and break the signature.
    const QByteArray date
        = QLocale(QLocale::English, QLocale::UnitedStates)
              .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
              .toUtf8()
        + " GMT";
    signing.headers.append({"Date", date});
    QNetworkRequest request(url);
    request.setRawHeader("Date", date);
    request.setRawHeader("Authorization", fixture->bucket.expectedSignature(signing));
    return request;
}

// Fetches names into folder, count at a time, each answer saved to a file.
class PlainFetch
{
public:
    // The manager is borrowed and must outlive this object. The folder must already exist, since
    // opening a file does not create directories.
    PlainFetch(QNetworkAccessManager *manager, const QString &folder)
        : m_manager(manager)
        , m_folder(folder)
    {
    }

    // Resets all state first, so one object can fetch several lists in turn. It starts at most ten
    // requests; the finished handlers start the rest, so 100 pages mean 10 started here and 90
    // there.
    bool fetch(const QStringList &names, const QString &prefix)
    {
        m_queue = names;
        m_prefix = prefix;
        m_failed = false;
        m_open = 0;
        while (m_open < InFlight && !m_queue.isEmpty())
            next();
        // After a failure names may remain in the queue, so m_failed also ends the wait, but only
        // once the open requests have finished.
        return waitFor([this] { return m_open == 0 && (m_queue.isEmpty() || m_failed); }, 60000) && !m_failed;
    }

private:
    // The queue must not be empty; both callers check this.
    void next()
    {
        const QString name = m_queue.takeFirst();
        QNetworkReply *reply = m_manager->get(signedGet(m_prefix + name));
        ++m_open;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, name] {
            // A reply must not be deleted inside its own signal. deleteLater keeps it readable for
            // the rest of this handler.
            reply->deleteLater();
            --m_open;
            QFile file(m_folder + QLatin1Char('/') + name);
            // The error is tested first, so a failed reply leaves no file behind.
            if (reply->error() != QNetworkReply::NoError || !file.open(QIODevice::WriteOnly)
                || file.write(reply->readAll()) < 0)
                m_failed = true;
            // Each finished request starts one more, which keeps ten in flight until the queue
            // runs out. After a failure nothing new is started.
            if (!m_failed && !m_queue.isEmpty())
                next();
        });
    }

    QNetworkAccessManager *m_manager;
    QString m_folder;
    QString m_prefix;
    QStringList m_queue;
    int m_open = 0;
    bool m_failed = false;
};

void BM_Qnam_Prepare(benchmark::State &state)
{
    const QString folder = fixture->run.filePath(QStringLiteral("plain"));
    // One manager serves all iterations, so connections it keeps open can be used again.
    QNetworkAccessManager manager;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        state.ResumeTiming();
        PlainFetch fetch(&manager, folder);
        // Fetched alone and first, because the client too must have the list before it can ask for
        // pages. The names below come from pageName, so this side spends no time on parsing JSON.
        if (!fetch.fetch({QStringLiteral("packed.json")}, Folder)) {
            state.SkipWithError("packed.json not fetched");
            break;
        }
        QStringList pages;
        for (int page = 1; page <= PageCount; ++page)
            pages << pageName(page);
        if (!fetch.fetch(pages, Folder + QStringLiteral("images/")))
            state.SkipWithError("pages not fetched");
    }
}

} // namespace

// A fixed count becomes part of the benchmark's name, as in "/iterations:5". The names given to
// printRatio in main must change along with these counts.
BENCHMARK(BM_Ours_Md5)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ours_Prepare)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Qnam_Prepare)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    // Must exist before setUp, because Qt's networking and the waits need an application object.
    QCoreApplication app(argc, argv);
    // The transfers log a line each, as they do in the client; not printed here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (!setUp()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are only printed here: the exit status is 0 whether or not a target is met.
    reporter.printRatio("BM_Ours_Md5/iterations:5", "BM_Md5sum/iterations:5", 1.2);
    reporter.printRatio("BM_Ours_Prepare/iterations:20", "BM_Qnam_Prepare/iterations:20", 1.5);
    // The two figures should be close if memory does not grow with the file, although one file is
    // ten times the size of the other.
    const long long small = hashingPeakKb(fixture->smallFile);
    const long long large = hashingPeakKb(fixture->largeFile);
    std::printf("peak memory above the resting set while hashing: 30 MB file %lld KiB, 300 MB file %lld KiB "
                "(-1: not measurable here)\n",
                small, large);
    std::printf("for comparison, the 30 MB file read whole and hashed: %lld KiB\n",
                wholeFilePeakKb(fixture->smallFile));
    delete fixture;
    return 0;
}
