// htmlToJson of a 200-element message and parse of a 50 KB clipboard
// fragment, each beside QTextDocumentFragment::fromHtml of the very same HTML:
// Qt's own HTML parse into its rich-text structure, with no document layout
// made (the editor's QTextDocument would also lay the text out, which our
// parsers never do). Target: no slower than fromHtml. QTextDocument::setHtml
// is printed for comparison.
#include "benchinterleave.h"
#include "ratioreporter.h"

#include "hxhtmlparser.h"
#include "hxossservice.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// The editor's own HTML: 50 rounds of a text, a face, a picture thumbnail and
// a mention, typed into a document with the editor's font.
QString messageHtml()
{
    QTextDocument document;
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    document.setDefaultFont(font);
    QTextCursor cursor(&document);
    for (int i = 0; i < 50; ++i) {
        cursor.insertFragment(
            QTextDocumentFragment::fromHtml(QStringLiteral("words &lt;%1&gt; and more words ").arg(i)));
        cursor.insertFragment(QTextDocumentFragment::fromHtml(
            QStringLiteral("<img src=\"qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_%1.png\" width=\"18\" "
                           "height=\"18\" />")
                .arg(i % 48)));
        cursor.insertFragment(QTextDocumentFragment::fromHtml(
            QStringLiteral("<img src=\"%1\" width=\"230\" height=\"125\" />")
                .arg(QUrl::fromLocalFile(
                         QStringLiteral("/home/u/.local/share/mivon/pictures/shot%1_small.png").arg(i))
                         .toString())));
        cursor.insertFragment(QTextDocumentFragment::fromHtml(
            QStringLiteral("<img src=\"%1\" />")
                .arg(QUrl::fromLocalFile(
                         QStringLiteral("/home/u/.local/share/mivon/pictures/user%1_%1.png").arg(i))
                         .toString())));
    }
    return document.toHtml();
}

// What a browser puts on the clipboard for a copied article: about 50 KB of
// paragraphs, styled spans, links and pictures between the fragment markers.
QString clipboardHtml()
{
    QString body;
    for (int i = 0; body.size() < 50 * 1024; ++i) {
        body += QStringLiteral(
                    "<p style=\"margin:0 0 8px 0;font-family:Arial\"><span style=\"color:#333\">Paragraph "
                    "%1 with some running text &amp; an entity,</span> <b>bold</b>, <a href=\"https://"
                    "example.com/%1\">a link</a> and <img src=\"https://example.com/img/%1.png\" "
                    "width=\"64\" height=\"48\"> a picture.</p>\r\n")
                    .arg(i);
    }
    return QStringLiteral("<html><body>\r\n<!--StartFragment-->") + body
        + QStringLiteral("<!--EndFragment-->\r\n</body></html>");
}

const QString &message()
{
    static const QString html = messageHtml();
    return html;
}

const QString &clipboard()
{
    static const QString html = clipboardHtml();
    return html;
}

void BM_HtmlToJson(benchmark::State &state)
{
    HxHtmlParser parser;
    QString json;
    for (auto _ : state)
        benchmark::DoNotOptimize(json = parser.htmlToJson(message()));
    state.counters["elements"] = double(QJsonDocument::fromJson(json.toUtf8()).array().size());
}

void BM_SetHtmlMessage(benchmark::State &state)
{
    QTextDocument document;
    for (auto _ : state)
        document.setHtml(message());
}

void BM_FragmentFromHtmlMessage(benchmark::State &state)
{
    for (auto _ : state) {
        const QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(message());
        benchmark::DoNotOptimize(fragment.isEmpty());
    }
}

void BM_ParseClipboard(benchmark::State &state)
{
    HxHtmlParser parser;
    for (auto _ : state)
        parser.parse(clipboard());
    state.counters["elements"] = double(parser.types().size());
}

void BM_SetHtmlClipboard(benchmark::State &state)
{
    QTextDocument document;
    for (auto _ : state)
        document.setHtml(clipboard());
}

void BM_FragmentFromHtmlClipboard(benchmark::State &state)
{
    for (auto _ : state) {
        const QTextDocumentFragment fragment = QTextDocumentFragment::fromHtml(clipboard());
        benchmark::DoNotOptimize(fragment.isEmpty());
    }
}

} // namespace

BENCHMARK(BM_HtmlToJson)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FragmentFromHtmlMessage)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SetHtmlMessage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseClipboard)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FragmentFromHtmlClipboard)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SetHtmlClipboard)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir data;
    qputenv("HX_DATA_PATH", data.path().toUtf8());
    HxOssService::instance()->setBucketName(QStringLiteral("bucket"));
    HxOssService::instance()->setEndPoint(QStringLiteral("oss.example"));
    std::printf("message: %d characters of HTML; clipboard: %d characters\n", int(message().size()),
                int(clipboard().size()));
    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HtmlToJson", "BM_FragmentFromHtmlMessage", 1.0);
    reporter.printRatio("BM_ParseClipboard", "BM_FragmentFromHtmlClipboard", 1.0);
    reporter.printRatio("BM_HtmlToJson", "BM_SetHtmlMessage", 0);
    reporter.printRatio("BM_ParseClipboard", "BM_SetHtmlClipboard", 0);
    benchmark::Shutdown();
    return 0;
}
