/*
 * Keeps the dialog's settings as plain values and hands them to the platform theme's dialog helper
 * when open() is called. The helper answers later through its accept and reject signals, which the
 * constructor ties to the virtual slots of the same names. Confirming hides the dialog, stores the
 * selection and only then emits accepted(), so a handler already reads the new fileUrl. The helper
 * is created once, in the constructor, and may be null; the methods that drive the dialog then
 * return without effect.
 */
#include "hxnativefiledialog.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QStandardPaths>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>

Q_LOGGING_CATEGORY(lcFileDialog, "Hx.ImageViewer.FileDialog")

class HxNativeFileDialogPrivate
{
public:
    explicit HxNativeFileDialogPrivate(HxNativeFileDialog::Mode mode)
        : mode(mode)
    {
    }
    QPlatformFileDialogHelper *createHelper();

    const HxNativeFileDialog::Mode mode;
    QUrl fileUrl;
    QString filename;
    QString folder;
    QString title;
    QStringList nameFilters;
    bool shown = false;
    // Null when the platform offers no native file dialog; isValid() reports just this.
    QScopedPointer<QPlatformFileDialogHelper> helper;
    // One options object serves every open(), which overwrites the fields it uses each time.
    QSharedPointer<QFileDialogOptions> options = QFileDialogOptions::create();
};

QPlatformFileDialogHelper *HxNativeFileDialogPrivate::createHelper()
{
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog))
        return nullptr;
    // The theme returns the general helper type; the cast relies on having asked for FileDialog,
    // and a null result stays null.
    return static_cast<QPlatformFileDialogHelper *>(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
}

HxNativeFileDialog::HxNativeFileDialog(Mode mode, QQuickItem *parent)
    : QQuickItem(parent)
    , d_ptr(new HxNativeFileDialogPrivate(mode))
{
    Q_D(HxNativeFileDialog);
    d->helper.reset(d->createHelper());
    if (!d->helper)
        return;
    // Connecting to the virtual slot still dispatches to an override, so
    // HxFileOpenDialog::accept() runs for an open dialog.
    connect(d->helper.data(), &QPlatformDialogHelper::accept, this, &HxNativeFileDialog::accept);
    connect(d->helper.data(), &QPlatformDialogHelper::reject, this, &HxNativeFileDialog::reject);
}

HxNativeFileDialog::~HxNativeFileDialog()
{
    Q_D(HxNativeFileDialog);
    // Hidden while the helper still exists; d_ptr destroys it after this body.
    if (d->helper)
        d->helper->hide();
}

bool HxNativeFileDialog::isValid() const
{
    return !d_func()->helper.isNull();
}

QUrl HxNativeFileDialog::fileUrl() const
{
    return d_func()->fileUrl;
}

void HxNativeFileDialog::setFileUrl(const QUrl &url)
{
    Q_D(HxNativeFileDialog);
    if (d->fileUrl == url)
        return;
    d->fileUrl = url;
    emit fileUrlChanged();
}

QString HxNativeFileDialog::folder() const
{
    return d_func()->folder;
}

// Only stores the value: a dialog already on screen is not touched, and the next open() passes it
// on. The other property setters work alike, and setting an equal value emits nothing.
void HxNativeFileDialog::setFolder(const QString &folder)
{
    Q_D(HxNativeFileDialog);
    if (d->folder == folder)
        return;
    d->folder = folder;
    emit folderChanged();
}

QString HxNativeFileDialog::filename() const
{
    return d_func()->filename;
}

void HxNativeFileDialog::setFilename(const QString &filename)
{
    Q_D(HxNativeFileDialog);
    if (d->filename == filename)
        return;
    d->filename = filename;
    emit filenameChanged();
}

QString HxNativeFileDialog::title() const
{
    return d_func()->title;
}

void HxNativeFileDialog::setTitle(const QString &title)
{
    Q_D(HxNativeFileDialog);
    if (d->title == title)
        return;
    d->title = title;
    emit titleChanged();
}

QStringList HxNativeFileDialog::nameFilters() const
{
    return d_func()->nameFilters;
}

void HxNativeFileDialog::setNameFilters(const QStringList &filters)
{
    Q_D(HxNativeFileDialog);
    if (d->nameFilters == filters)
        return;
    d->nameFilters = filters;
    emit nameFiltersChanged();
}

QVariantMap HxNativeFileDialog::standardPaths() const
{
    static const QList<QPair<const char *, QStandardPaths::StandardLocation>> locations {
        {"desktop", QStandardPaths::DesktopLocation},
        {"documents", QStandardPaths::DocumentsLocation},
        {"home", QStandardPaths::HomeLocation},
        {"music", QStandardPaths::MusicLocation},
        {"movies", QStandardPaths::MoviesLocation},
        {"pictures", QStandardPaths::PicturesLocation},
        {"download", QStandardPaths::DownloadLocation},
        {"temp", QStandardPaths::TempLocation},
        {"cache", QStandardPaths::CacheLocation},
        {"data", QStandardPaths::AppDataLocation},
        {"applications", QStandardPaths::ApplicationsLocation}};
    QVariantMap map;
    // A location Qt cannot determine keeps its key, with an empty string as its path.
    for (const auto &location : locations)
        map.insert(QLatin1String(location.first), QStandardPaths::writableLocation(location.second));
    return map;
}

void HxNativeFileDialog::open()
{
    Q_D(HxNativeFileDialog);
    if (!d->helper)
        return;
    // The dialog is modal to the window of the item it is declared in, or to its own window when
    // it has no parent item.
    QWindow *parentWindow = parentItem() ? parentItem()->window() : window();
    // Save never asks selectsMultiple(). In Open mode the virtual call decides: with
    // selectMultiple true the mode is ExistingFiles, otherwise ExistingFile.
    if (d->mode == Save)
        d->options->setFileMode(QFileDialogOptions::AnyFile);
    else
        d->options->setFileMode(selectsMultiple() ? QFileDialogOptions::ExistingFiles
                                                  : QFileDialogOptions::ExistingFile);
    d->options->setAcceptMode(d->mode == Save ? QFileDialogOptions::AcceptSave
                                              : QFileDialogOptions::AcceptOpen);
    d->options->setWindowTitle(d->title);
    d->options->setNameFilters(d->nameFilters);
    qCDebug(lcFileDialog) << "Initial filename:" << d->filename;
    d->options->setInitiallySelectedFiles({QUrl::fromLocalFile(d->filename)});
    d->options->setInitialDirectory(QUrl::fromLocalFile(d->folder));
    // The helper must hold the filled options before setFilter() and show(), which work from them.
    d->helper->setOptions(d->options);
    d->helper->setFilter();
    const Qt::WindowFlags flags = d->title.isEmpty() ? Qt::Dialog : Qt::Dialog | Qt::WindowTitleHint;
    d->shown = d->helper->show(flags, Qt::WindowModal, parentWindow);
}

void HxNativeFileDialog::close()
{
    Q_D(HxNativeFileDialog);
    if (!d->helper)
        return;
    d->helper->hide();
    d->shown = false;
}

// Requires a helper, as there is no null check here; both accept() implementations test for one
// first.
QList<QUrl> HxNativeFileDialog::takeSelection()
{
    Q_D(HxNativeFileDialog);
    d->helper->hide();
    return d->helper->selectedFiles();
}

void HxNativeFileDialog::accept()
{
    Q_D(HxNativeFileDialog);
    if (!d->helper)
        return;
    const QList<QUrl> files = takeSelection();
    // An empty selection leaves the previous fileUrl in place, yet accepted() is still emitted.
    // Choosing the same file again emits accepted() without fileUrlChanged().
    if (!files.isEmpty())
        setFileUrl(files.first());
    emit accepted();
}

void HxNativeFileDialog::reject()
{
    Q_D(HxNativeFileDialog);
    if (!d->helper)
        return;
    // fileUrl is left alone, so after a cancel it still holds the last confirmed choice.
    d->helper->hide();
    emit rejected();
}
