#include "hxfileopendialog.h"

#include <QMetaType>

HxFileOpenDialog::HxFileOpenDialog(QQuickItem *parent)
    : HxNativeFileDialog(Open, parent)
{
    // QML reads fileUrls as an array: registering the list type also
    // registers its conversion to a sequential iterable.
    qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
}

QList<QUrl> HxFileOpenDialog::fileUrls() const
{
    return m_fileUrls;
}

bool HxFileOpenDialog::selectMultiple() const
{
    return m_selectMultiple;
}

void HxFileOpenDialog::setSelectMultiple(bool multiple)
{
    if (m_selectMultiple == multiple)
        return;
    m_selectMultiple = multiple;
    emit selectMultipleChanged();
}

void HxFileOpenDialog::accept()
{
    if (!isValid())
        return;
    const QList<QUrl> files = takeSelection();
    if (!files.isEmpty()) {
        setFileUrl(files.size() == 1 ? files.first() : QUrl());
        if (m_fileUrls != files) {
            m_fileUrls = files;
            emit fileUrlsChanged();
        }
    }
    emit accepted();
}
