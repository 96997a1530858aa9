/*
 * Holds the state behind the file dialogs: the stored properties, the platform helper and the
 * options given to it.
 */
#pragma once

#include "hxabstractfiledialog.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWindow>
#include <qpa/qplatformdialoghelper.h>

#include <memory>

class HxAbstractFileDialogPrivate
{
public:
    explicit HxAbstractFileDialogPrivate(HxAbstractFileDialog *q);
    /* Virtual because the base dialog's d_ptr may own a derived private object. */
    virtual ~HxAbstractFileDialogPrivate();

    HxAbstractFileDialog *const q_ptr;
    QUrl fileUrl;
    QString filename;
    QString folder;
    QString title;
    QStringList nameFilters;
    bool shown = false;
    std::unique_ptr<QPlatformFileDialogHelper> helper;
    /* Becomes null by itself if the window is destroyed. */
    QPointer<QWindow> parentWindow;
    const Qt::WindowModality modality = Qt::WindowModal;
    QSharedPointer<QFileDialogOptions> options;
};
