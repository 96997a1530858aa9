// The platform's own file dialogs under Xvfb: the GTK 3 chooser of the
// platform theme, answered with xdotool as a user answers it. The save
// button of the screenshot window, and the open dialog choosing several
// files.
#include "hxscreenshottest.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace hxtest;

namespace {

// The newest window of that title on the screen ("" when there is none): a
// dialog of an earlier screenshot may not be gone yet.
QString shownDialog(const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", title});
    search.waitForFinished();
    quint32 newest = 0;
    for (const QByteArray &line : search.readAllStandardOutput().split('\n'))
        newest = qMax(newest, line.trimmed().toUInt());
    return newest ? QString::number(newest) : QString();
}

} // namespace

class tst_HxScreenshotDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveProposesTheCreationTimeInPictures();
    void saveIntoAnAbsoluteFolder();
    void cancelledSaveChangesNothing();
    void escapeClosesTheSaveDialogOnly();
    void openSeveralFiles();

private:
    QString waitForDialog(const QString &title);
    void openSaveDialog();
    std::unique_ptr<ColourWindow> m_cyan;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QString m_pictures;
};

void tst_HxScreenshotDialogs::initTestCase()
{
    m_pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QVERIFY(QDir().mkpath(m_pictures));
    m_cyan = std::make_unique<ColourWindow>(QRect(100, 100, 300, 200), QColor(0, 255, 255));
    m_cyan->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_cyan.get()));
}

void tst_HxScreenshotDialogs::init()
{
    QVERIFY(moveTo(1000, 700));
    // Nothing left on the screen of the previous test's windows.
    QTRY_VERIFY(isFilled(QGuiApplication::primaryScreen()->grabWindow(0, 100, 100, 300, 200).toImage(),
                         QRect(0, 0, 300, 200), Qt::cyan));
    for (const QString &name : QDir(m_pictures).entryList(QDir::Files))
        QFile::remove(QDir(m_pictures).filePath(name));
    m_engine = std::make_unique<QQmlEngine>();
}

void tst_HxScreenshotDialogs::cleanup()
{
    m_window.reset();
    m_engine.reset();
}

// The dialog's X window, found by its title; focused for the keys.
QString tst_HxScreenshotDialogs::waitForDialog(const QString &title)
{
    QString id;
    const bool found = QTest::qWaitFor([&] { return !(id = shownDialog(title)).isEmpty(); }, 10000);
    if (!found)
        return QString();
    xdotool({"windowfocus", "--sync", id});
    // GTK answers keys and the close request once it has drawn the dialog:
    // its window then shows something other than black (a window that cannot
    // be grabbed is given the whole time).
    const bool drawn = QTest::qWaitFor(
        [&] {
            const QImage shown
                = QGuiApplication::primaryScreen()->grabWindow(id.toULongLong(), 0, 0, 200, 100).toImage();
            return !shown.isNull() && shown.pixelColor(100, 50) != QColor(Qt::black);
        },
        3000);
    Q_UNUSED(drawn)
    QTest::qWait(300);
    return id;
}

void tst_HxScreenshotDialogs::openSaveDialog()
{
    // The cyan window, chosen by a click; then the tool bar's save button.
    QVERIFY(moveTo(200, 200));
    QTRY_COMPARE(findItem(m_window.get(), "background")->property("capturingWindowSize").toSize(),
                 QSize(300, 200));
    QVERIFY(xdotool({"click", "1"}));
    QTRY_VERIFY(findItem(m_window.get(), "saveButton"));
    QQuickItem *save = findItem(m_window.get(), "saveButton");
    QTRY_VERIFY(save->isVisible() && save->width() > 0);
    const QPoint centre = save->mapToScene(QPointF(save->width() / 2, save->height() / 2)).toPoint();
    QVERIFY(moveTo(centre.x(), centre.y()));
    QVERIFY(xdotool({"click", "1"}));
}

void tst_HxScreenshotDialogs::saveProposesTheCreationTimeInPictures()
{
    const QDateTime before = QDateTime::currentDateTime();
    m_window = createScreenshot(*m_engine);
    QVERIFY(m_window);
    QObject *dialog = m_window->property("saveDialog").value<QObject *>();
    QVERIFY(dialog->property("valid").toBool());
    QCOMPARE(dialog->property("folder").toString(), m_pictures);
    QTest::qWait(1100); // so that a name taken at save time would differ
    openSaveDialog();
    QVERIFY(!waitForDialog("save image").isEmpty());
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_VERIFY(!m_window->isVisible());
    const QStringList files = QDir(m_pictures).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^brisek_(\\d{14})\\.png$")).match(files.first());
    QVERIFY2(match.hasMatch(), qPrintable(files.first()));
    const QDateTime named = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(qAbs(named.secsTo(before)) <= 1);
    const QImage picture(QDir(m_pictures).filePath(files.first()));
    QCOMPARE(picture.size(), QSize(300, 200));
    QVERIFY(isFilled(picture, picture.rect(), Qt::cyan));
}

// The name typed into the dialog is an absolute path; the process's working
// folder is elsewhere and must not matter.
void tst_HxScreenshotDialogs::saveIntoAnAbsoluteFolder()
{
    QTemporaryDir target;
    QVERIFY(target.isValid());
    const QString path = target.filePath(QStringLiteral("shot.png"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    m_window = createScreenshot(*m_engine);
    QVERIFY(m_window);
    openSaveDialog();
    QVERIFY(!waitForDialog("save image").isEmpty());
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "20", path}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_VERIFY(!m_window->isVisible());
    QDir::setCurrent(previous);
    QTRY_VERIFY(QFile::exists(path));
    const QImage picture(path);
    QCOMPARE(picture.size(), QSize(300, 200));
    QVERIFY(isFilled(picture, picture.rect(), Qt::cyan));
    QVERIFY(QDir(m_pictures).entryList(QDir::Files).isEmpty());
}

void tst_HxScreenshotDialogs::cancelledSaveChangesNothing()
{
    m_window = createScreenshot(*m_engine);
    QVERIFY(m_window);
    QObject *dialog = m_window->property("saveDialog").value<QObject *>();
    QSignalSpy rejected(dialog, SIGNAL(rejected()));
    openSaveDialog();
    QVERIFY(!waitForDialog("save image").isEmpty());
    // Cancel, as the platform's helper reports it. (Under Xvfb without a
    // window manager GTK leaves a close request unanswered now and then,
    // so the test does not rely on one.)
    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QTRY_VERIFY(shownDialog("save image").isEmpty());
    QTRY_COMPARE(rejected.count(), 1);
    QVERIFY(m_window->isVisible());
    QVERIFY(findItem(m_window.get(), "capturer"));
    QVERIFY(dialog->property("fileUrl").toUrl().isEmpty());
    QVERIFY(QDir(m_pictures).entryList(QDir::Files).isEmpty());
}

void tst_HxScreenshotDialogs::escapeClosesTheSaveDialogOnly()
{
    m_window = createScreenshot(*m_engine);
    QVERIFY(m_window);
    QObject *dialog = m_window->property("saveDialog").value<QObject *>();
    QSignalSpy rejected(dialog, SIGNAL(rejected()));
    openSaveDialog();
    QVERIFY(!waitForDialog("save image").isEmpty());
    QVERIFY(xdotool({"key", "Escape"}));
    // Either the dialog goes, or (the fault) the whole screenshot does.
    QTRY_VERIFY(shownDialog("save image").isEmpty() || !m_window->isVisible());
    QVERIFY2(m_window->isVisible(), "Escape in the save dialog closed the screenshot");
    QTRY_COMPARE(rejected.count(), 1);
    QVERIFY(findItem(m_window.get(), "capturer"));
    QVERIFY(QDir(m_pictures).entryList(QDir::Files).isEmpty());
    // Escape is the screenshot's again.
    QTRY_VERIFY(findItem(m_window.get(), "background")->property("escapeEnabled").toBool());
    QVERIFY(xdotool({"key", "Escape"}));
    QTRY_VERIFY(!m_window->isVisible());
}

void tst_HxScreenshotDialogs::openSeveralFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(folder.filePath(name)));
    }
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport HxQuick.Screenshot 1.0\n"
        "Window { width: 200; height: 100; visible: true\n"
        "  property alias dialog: dialog\n"
        "  Item { HxFileOpenDialog { id: dialog; title: \"pick pictures\"; selectMultiple: true } }\n"
        "}\n",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    QVERIFY2(window, qPrintable(component.errorString()));
    QObject *dialog = window->property("dialog").value<QObject *>();
    QVERIFY(dialog->property("valid").toBool());
    dialog->setProperty("folder", folder.path());
    QSignalSpy accepted(dialog, SIGNAL(accepted()));
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    QVERIFY(!waitForDialog("pick pictures").isEmpty());
    // The file list takes the keys: all three files, then Open.
    QVERIFY(xdotool({"key", "ctrl+a"}));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_COMPARE(accepted.count(), 1);
    const QList<QUrl> urls = dialog->property("fileUrls").value<QList<QUrl>>();
    QStringList names;
    for (const QUrl &url : urls)
        names << QFileInfo(url.toLocalFile()).fileName();
    names.sort();
    QCOMPARE(names, QStringList({"a.png", "b.png", "c.png"}));
    QVERIFY(dialog->property("fileUrl").toUrl().isEmpty());
}

int main(int argc, char **argv)
{
    // The GTK 3 dialogs of the platform theme; GTK's settings kept in memory.
    qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
    qputenv("GSETTINGS_BACKEND", "memory");
    qputenv("NO_AT_BRIDGE", "1");
    QGuiApplication app(argc, argv);
    tst_HxScreenshotDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hxscreenshotdialogs.moc"
