/*
 * Drives the platform theme's native file dialog from a QML item. Setters only store values;
 * open() gathers them into one options object, lets the subclass add its modes through prepare(),
 * and shows the helper. The helper's accept and reject signals lead to the virtual slots here. On
 * acceptance a non-empty selection goes to the subclass's take() before accepted() is emitted, so
 * a handler of that signal already sees the new URL.
 */
#include "hxabstractfiledialog.h"

#include "hxabstractfiledialog_p.h"
#include "hxfileopendialog.h"
#include "hxfilesavedialog.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QStandardPaths>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>
#include <qqml.h>

Q_LOGGING_CATEGORY(lcFileDialog, "Hx.FileDialog")

namespace {

std::unique_ptr<QPlatformFileDialogHelper> createHelper()
{
    // There may be no platform theme, or one that declines native file dialogs; both give a null
    // helper, which the other methods test for.
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog))
        return nullptr;
    // The theme returns the general dialog helper type and passes ownership to the caller. The
    // downcast relies on the same FileDialog type being requested; a null result simply leaves the
    // pointer empty.
    return std::unique_ptr<QPlatformFileDialogHelper>(static_cast<QPlatformFileDialogHelper *>(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog)));
}

} // namespace

// q is only stored: the subclass constructors create this object before the base part of q has
// been constructed, so nothing may be called on q here.
HxAbstractFileDialogPrivate::HxAbstractFileDialogPrivate(HxAbstractFileDialog *q)
    : q_ptr(q)
    , helper(createHelper())
    , options(QFileDialogOptions::create())
{
}

HxAbstractFileDialogPrivate::~HxAbstractFileDialogPrivate() = default;

// Takes ownership of dd, which the subclass allocates with new; d_ptr deletes it.
HxAbstractFileDialog::HxAbstractFileDialog(HxAbstractFileDialogPrivate &dd, QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(&dd)
{
    Q_D(HxAbstractFileDialog);
    if (!d->helper) {
        qCDebug(lcFileDialog) << "no native file dialog on this platform";
        return;
    }
    // Connecting to the virtual slots sends the platform's answer and a direct call from QML
    // through the same code.
    connect(d->helper.get(), &QPlatformDialogHelper::accept, this, &HxAbstractFileDialog::accept);
    connect(d->helper.get(), &QPlatformDialogHelper::reject, this, &HxAbstractFileDialog::reject);
}

// The helper is hidden while it still exists: d_ptr, which owns it, is destroyed only after this
// body has run.
HxAbstractFileDialog::~HxAbstractFileDialog()
{
    Q_D(HxAbstractFileDialog);
    if (d->helper)
        d->helper->hide();
}

bool HxAbstractFileDialog::isValid() const
{
    return bool(d_func()->helper);
}

QUrl HxAbstractFileDialog::fileUrl() const
{
    return d_func()->fileUrl;
}

// Called from the subclasses' take(). Confirming the same file twice emits no second
// fileUrlChanged(), so accepted() is the signal that marks each confirmation.
void HxAbstractFileDialog::setFileUrl(const QUrl &url)
{
    Q_D(HxAbstractFileDialog);
    if (d->fileUrl == url)
        return;
    d->fileUrl = url;
    emit fileUrlChanged();
}

QString HxAbstractFileDialog::folder() const
{
    return d_func()->folder;
}

void HxAbstractFileDialog::setFolder(const QString &folder)
{
    Q_D(HxAbstractFileDialog);
    if (d->folder == folder)
        return;
    d->folder = folder;
    emit folderChanged();
}

QString HxAbstractFileDialog::filename() const
{
    return d_func()->filename;
}

void HxAbstractFileDialog::setFilename(const QString &filename)
{
    Q_D(HxAbstractFileDialog);
    if (d->filename == filename)
        return;
    d->filename = filename;
    emit filenameChanged();
}

QString HxAbstractFileDialog::title() const
{
    return d_func()->title;
}

void HxAbstractFileDialog::setTitle(const QString &title)
{
    Q_D(HxAbstractFileDialog);
    if (d->title == title)
        return;
    d->title = title;
    emit titleChanged();
}

QStringList HxAbstractFileDialog::nameFilters() const
{
    return d_func()->nameFilters;
}

void HxAbstractFileDialog::setNameFilters(const QStringList &filters)
{
    Q_D(HxAbstractFileDialog);
    if (d->nameFilters == filters)
        return;
    d->nameFilters = filters;
    emit nameFiltersChanged();
}

// The values are plain local paths, not URLs, which is the form open() expects of the folder. A
// location the system cannot determine gives an empty string.
QVariantMap HxAbstractFileDialog::standardPaths()
{
    const std::pair<const char *, QStandardPaths::StandardLocation> locations[] = {
        {"desktop", QStandardPaths::DesktopLocation},
        {"documents", QStandardPaths::DocumentsLocation},
        {"home", QStandardPaths::HomeLocation},
        {"music", QStandardPaths::MusicLocation},
        {"movies", QStandardPaths::MoviesLocation},
        {"pictures", QStandardPaths::PicturesLocation},
        {"download", QStandardPaths::DownloadLocation},
        {"temp", QStandardPaths::TempLocation},
        {"cache", QStandardPaths::CacheLocation},
        {"data", QStandardPaths::DataLocation},
        {"applications", QStandardPaths::ApplicationsLocation},
    };
    QVariantMap paths;
    for (const auto &location : locations)
        paths.insert(QLatin1String(location.first), QStandardPaths::writableLocation(location.second));
    return paths;
}

void HxAbstractFileDialog::open()
{
    Q_D(HxAbstractFileDialog);
    if (!d->helper)
        return;
    // The dialog is window-modal to the window showing the parent item. Without a parent item, or
    // before that item is in a window, this is null.
    d->parentWindow = parentItem() ? parentItem()->window() : nullptr;
    prepare(*d->options);
    d->options->setWindowTitle(d->title);
    d->options->setNameFilters(d->nameFilters);
    qCDebug(lcFileDialog) << "Initial filename:" << d->filename;
    // A bare name is proposed in the start folder: the platform's helper
    // would otherwise take the process's working folder as the name's folder.
    QList<QUrl> selected;
    if (!d->filename.isEmpty()) {
        // With folder "/home/u/docs", "a.txt" becomes "/home/u/docs/a.txt", while "/tmp/a.txt" is
        // passed unchanged. With an empty folder a bare name is passed as it stands.
        const bool bare = QDir::isRelativePath(d->filename) && !d->folder.isEmpty();
        selected.append(QUrl::fromLocalFile(bare ? QDir(d->folder).filePath(d->filename) : d->filename));
    }
    // Set even when empty: the options object is reused by every open(), and a name from an
    // earlier call would otherwise stay selected.
    d->options->setInitiallySelectedFiles(selected);
    d->options->setInitialDirectory(QUrl::fromLocalFile(d->folder));
    // The options must be handed over first, because setFilter() takes no argument and works from
    // what the helper already holds.
    d->helper->setOptions(d->options);
    d->helper->setFilter();
    const Qt::WindowFlags flags = d->title.isEmpty() ? Qt::Dialog : (Qt::Dialog | Qt::WindowTitleHint);
    d->shown = d->helper->show(flags, d->modality, d->parentWindow);
    if (!d->shown)
        qCWarning(lcFileDialog) << "the native file dialog did not open";
}

void HxAbstractFileDialog::close()
{
    Q_D(HxAbstractFileDialog);
    if (!d->helper)
        return;
    d->helper->hide();
    d->shown = false;
}

// Skipping take() for an empty selection keeps the promise that it receives at least one file. In
// that case fileUrl keeps its earlier value and accepted() is still emitted.
void HxAbstractFileDialog::accept()
{
    Q_D(HxAbstractFileDialog);
    if (!d->helper)
        return;
    d->helper->hide();
    const QList<QUrl> files = d->helper->selectedFiles();
    if (!files.isEmpty())
        take(files);
    emit accepted();
}

// The stored URL is left alone, so after a cancelled dialog fileUrl still names the last confirmed
// choice.
void HxAbstractFileDialog::reject()
{
    Q_D(HxAbstractFileDialog);
    if (!d->helper)
        return;
    d->helper->hide();
    emit rejected();
}

void hxRegisterFileDialogs(const char *uri)
{
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
    qmlRegisterType<HxFileOpenDialog>(uri, 1, 0, "HxFileOpenDialog");
    qmlRegisterType<HxFileSaveDialog>(uri, 1, 0, "HxFileSaveDialog");
}
