#pragma once

#include "hxabstractfiledialog.h"

class HxFileOpenDialogPrivate;

// The platform's dialog for choosing one existing file, or several with
// `selectMultiple`. After a confirmed choice of several files `fileUrls`
// holds them all and `fileUrl` is empty; after one, both name it.
class HxFileOpenDialog : public HxAbstractFileDialog
{
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> fileUrls READ fileUrls NOTIFY fileUrlsChanged)
    Q_PROPERTY(bool selectMultiple READ selectMultiple WRITE setSelectMultiple NOTIFY selectMultipleChanged)

public:
    explicit HxFileOpenDialog(QQuickItem *parent = nullptr);
    ~HxFileOpenDialog() override;

    QList<QUrl> fileUrls() const;
    bool selectMultiple() const;
    void setSelectMultiple(bool multiple);

Q_SIGNALS:
    void fileUrlsChanged();
    void selectMultipleChanged();

protected:
    void prepare(QFileDialogOptions &options) const override;
    void take(const QList<QUrl> &files) override;

private:
    Q_DECLARE_PRIVATE(HxFileOpenDialog)
};
