// The thumbnail column of the online view (the staged HxQuick.OnlineView)
// over a 100-page document of 1920x1080 PNG pages: the time from load()
// until every thumbnail's picture is ready, scrolling the column down as the
// shown ones finish, as a teacher would; beside QImageReader decoding the
// same 100 pages at the thumbnail size (setScaledSize) on one thread.
// Every run reads the pages under new names, so no picture cache helps.
//
// Peak memory: each side runs once more in a child process of its own
// (this program with --peak=column or --peak=reader), which reports the
// peak resident set above the set it had just before the work.
#include "ratioreporter.h"

#include <benchmemory.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int pageCount = 100;
// The box of a thumbnail in a 200 pixel column, less its 2 pixel margins,
// and a 16:9 page fitted into it.
const QSize thumbnailSize(176, 99);

QTemporaryDir *pagesRoot = nullptr;
int runNumber = 0;

const char *columnQml = R"(
import QtQuick 2.12
import QtQuick.Window 2.12
import HxQuick.OnlineView 1.0
Window {
    width: 800; height: 600; visible: true
    property alias docs: docs
    HxOnlineDocs { id: docs }
    HxOnlineTool { anchors.fill: parent; provider: docs }
}
)";

QString pagesFolder()
{
    return pagesRoot->path() + QStringLiteral("/pages");
}

// Slide-like pages: a gradient, a few boxes and lines of text, so the PNG
// decoder has real work.
void makePages()
{
    QDir().mkpath(pagesFolder());
    for (int i = 0; i < pageCount; ++i) {
        QImage page(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&page);
        QLinearGradient gradient(0, 0, 1920, 1080);
        gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 240));
        gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 160, 120));
        painter.fillRect(page.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 48));
        for (int line = 0; line < 8; ++line)
            painter.drawText(120, 200 + line * 100,
                             QStringLiteral("Page %1, point %2 of the lesson").arg(i + 1).arg(line));
        painter.fillRect(1300, 300 + (i % 5) * 60, 400, 300, QColor::fromHsv((i * 53) % 360, 200, 200));
        painter.end();
        page.save(QStringLiteral("%1/page%2.png").arg(pagesFolder()).arg(i + 1, 3, 10, QLatin1Char('0')));
    }
}

// The same pages under names no earlier run has read.
QString freshCopy()
{
    const QString folder = pagesRoot->path() + QStringLiteral("/run%1").arg(++runNumber);
    QDir().mkpath(folder);
    for (const QFileInfo &page : QDir(pagesFolder()).entryInfoList(QDir::Files))
        QFile::link(page.absoluteFilePath(), folder + QLatin1Char('/') + page.fileName());
    return folder;
}

// Writing 5 to clear_refs starts the peak (VmHWM) again from the current set.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct Column
{
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> window;

    bool create()
    {
        engine = std::make_unique<QQmlEngine>();
        QString stage = qEnvironmentVariable("HX_STAGE_DIR");
        if (stage.isEmpty())
            stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../stage");
        engine->addImportPath(stage + QStringLiteral("/imports"));
        QQmlComponent component(engine.get());
        component.setData(columnQml, QUrl(QStringLiteral("file:///column.qml")));
        window.reset(component.create());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
        QElapsedTimer wait;
        wait.start();
        while (!quickWindow->isExposed() && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return quickWindow->isExposed();
    }

    QQuickItem *find(QQuickItem *from, const QString &name) const
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                return c;
            if (QQuickItem *found = find(c, name))
                return found;
        }
        return nullptr;
    }

    // Loads the document and scrolls the column down until every thumbnail
    // has shown its picture once; false after a minute.
    bool showAll(const QString &folder)
    {
        QObject *docs = window->property("docs").value<QObject *>();
        QMetaObject::invokeMethod(docs, "load", Q_ARG(QString, folder), Q_ARG(QString, QString()),
                                  Q_ARG(QString, QStringLiteral("lesson.pdf")), Q_ARG(int, pageCount));
        auto *root = qobject_cast<QQuickWindow *>(window.get())->contentItem();
        QSet<int> ready;
        QElapsedTimer limit;
        limit.start();
        while (ready.size() < pageCount && limit.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QQuickItem *list = find(root, QStringLiteral("thumbnailList"));
            if (!list)
                continue;
            bool shownReady = true;
            for (int i = 0; i < pageCount; ++i) {
                QQuickItem *thumb = find(list, QStringLiteral("thumbnail%1").arg(i));
                if (!thumb || !thumb->isVisible())
                    continue;
                QQuickItem *image = find(thumb, QStringLiteral("thumbnailImage"));
                if (image && image->property("status").toInt() == 1)
                    ready.insert(i);
                else
                    shownReady = false;
            }
            if (shownReady && !ready.isEmpty() && ready.size() < pageCount)
                QMetaObject::invokeMethod(list, "positionViewAtIndex",
                                          Q_ARG(int, qMin(pageCount - 1, ready.size())),
                                          Q_ARG(int, 1)); // ListView.Beginning
        }
        return ready.size() == pageCount;
    }
};

QList<QImage> readAll(const QString &folder)
{
    QList<QImage> thumbnails;
    for (const QFileInfo &page : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QImageReader reader(page.absoluteFilePath());
        reader.setScaledSize(thumbnailSize);
        thumbnails << reader.read();
    }
    return thumbnails;
}

void BM_ThumbnailColumn100Pages(benchmark::State &state)
{
    for (auto _ : state) {
        const QString folder = freshCopy();
        Column column;
        if (!column.create()) {
            state.SkipWithError("the column could not be made");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        if (!column.showAll(folder)) {
            state.SkipWithError("not every thumbnail became ready");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_ThumbnailColumn100Pages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_QImageReaderScaled100Pages(benchmark::State &state)
{
    for (auto _ : state) {
        const QString folder = freshCopy();
        QElapsedTimer clock;
        clock.start();
        const QList<QImage> thumbnails = readAll(folder);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (thumbnails.size() != pageCount || thumbnails.last().isNull())
            state.SkipWithError("a page could not be read");
    }
}
BENCHMARK(BM_QImageReaderScaled100Pages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The child's side of the memory comparison: prints the peak above the
// resting set, then the whole peak, in KiB.
int measurePeak(const QString &side, const QString &folder)
{
    Column column;
    if (side == QLatin1String("column") && !column.create())
        return 1;
    const qulonglong resting = statusKb("VmRSS:");
    resetPeak();
    bool ok = false;
    QList<QImage> kept;
    if (side == QLatin1String("column")) {
        ok = column.showAll(folder);
    } else {
        kept = readAll(folder);
        ok = kept.size() == pageCount;
    }
    const qulonglong peak = statusKb("VmHWM:");
    std::printf("%llu %llu\n", peak > resting ? peak - resting : 0ULL, peak);
    return ok ? 0 : 1;
}

bool childPeak(const char *side, qulonglong *aboveResting, qulonglong *whole)
{
    return childNumbers({QStringLiteral("--peak=") + QLatin1String(side), freshCopy()}, 120000, aboveResting,
                        whole);
}

void printMemory()
{
    qulonglong columnAbove = 0, columnWhole = 0, readerAbove = 0, readerWhole = 0;
    if (!childPeak("column", &columnAbove, &columnWhole) || !childPeak("reader", &readerAbove, &readerWhole)
        || readerAbove == 0) {
        std::printf("peak memory: not measured\n");
        return;
    }
    const double ratio = double(columnAbove) / double(readerAbove);
    std::printf("peak memory above the resting set: column %llu KiB, QImageReader %llu KiB; ratio = %.2f "
                "(target <= 2.0: %s); whole process peaks %llu KiB and %llu KiB\n",
                columnAbove, readerAbove, ratio, ratio <= 2.0 ? "met" : "MISSED", columnWhole, readerWhole);
}

} // namespace

int main(int argc, char **argv)
{
    if (QGuiApplication::platformName().isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QTemporaryDir root;
    pagesRoot = &root;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1).startsWith(QLatin1String("--peak=")))
        return measurePeak(args.at(1).mid(7), args.at(2));
    makePages();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_ThumbnailColumn100Pages/iterations:3/manual_time",
                        "BM_QImageReaderScaled100Pages/iterations:3/manual_time", 1.5);
    printMemory();
    benchmark::Shutdown();
    return 0;
}
