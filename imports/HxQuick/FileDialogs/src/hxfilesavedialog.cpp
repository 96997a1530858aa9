/*
 * Sets the native dialog up for saving and keeps the confirmed name.
 */
#include "hxfilesavedialog.h"

#include "hxabstractfiledialog_p.h"

HxFileSaveDialog::HxFileSaveDialog(QQuickItem *parent)
    : HxAbstractFileDialog(*new HxAbstractFileDialogPrivate(this), parent)
{
}

HxFileSaveDialog::~HxFileSaveDialog() = default;

void HxFileSaveDialog::prepare(QFileDialogOptions &options) const
{
    options.setFileMode(QFileDialogOptions::AnyFile);
    options.setAcceptMode(QFileDialogOptions::AcceptSave);
}

void HxFileSaveDialog::take(const QList<QUrl> &files)
{
    // first() needs a non-empty list, which accept() ensures by not calling take() without a
    // selection.
    setFileUrl(files.first());
}
