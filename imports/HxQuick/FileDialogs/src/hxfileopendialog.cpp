/*
 * Adds choosing several files to the shared dialog, with the choice kept as a list beside the
 * single URL.
 */
#include "hxfileopendialog.h"

#include "hxabstractfiledialog_p.h"

// Q_D casts the base's d_ptr down to this type, so the constructor must pass an object of this
// class.
class HxFileOpenDialogPrivate : public HxAbstractFileDialogPrivate
{
public:
    using HxAbstractFileDialogPrivate::HxAbstractFileDialogPrivate;
    QList<QUrl> fileUrls;
    bool selectMultiple = false;
};

HxFileOpenDialog::HxFileOpenDialog(QQuickItem *parent)
    : HxAbstractFileDialog(*new HxFileOpenDialogPrivate(this), parent)
{
}

HxFileOpenDialog::~HxFileOpenDialog() = default;

QList<QUrl> HxFileOpenDialog::fileUrls() const
{
    return d_func()->fileUrls;
}

bool HxFileOpenDialog::selectMultiple() const
{
    return d_func()->selectMultiple;
}

void HxFileOpenDialog::setSelectMultiple(bool multiple)
{
    Q_D(HxFileOpenDialog);
    if (d->selectMultiple == multiple)
        return;
    d->selectMultiple = multiple;
    emit selectMultipleChanged();
}

void HxFileOpenDialog::prepare(QFileDialogOptions &options) const
{
    options.setFileMode(d_func()->selectMultiple ? QFileDialogOptions::ExistingFiles
                                                 : QFileDialogOptions::ExistingFile);
    options.setAcceptMode(QFileDialogOptions::AcceptOpen);
}

void HxFileOpenDialog::take(const QList<QUrl> &files)
{
    Q_D(HxFileOpenDialog);
    // One file gives its URL, three give an empty one. fileUrlChanged() is emitted before the list
    // below is updated, so its handlers still read the old fileUrls; accepted() comes after both.
    setFileUrl(files.size() == 1 ? files.first() : QUrl());
    if (d->fileUrls == files)
        return;
    d->fileUrls = files;
    emit fileUrlsChanged();
}
