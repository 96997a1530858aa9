#pragma once

#include "hxnativefiledialog.h"

// The native open dialog: one existing file, or several with selectMultiple
// (then fileUrls holds them and fileUrl is empty).
class HxFileOpenDialog : public HxNativeFileDialog
{
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> fileUrls READ fileUrls NOTIFY fileUrlsChanged)
    Q_PROPERTY(bool selectMultiple READ selectMultiple WRITE setSelectMultiple NOTIFY selectMultipleChanged)

public:
    explicit HxFileOpenDialog(QQuickItem *parent = nullptr);

    QList<QUrl> fileUrls() const;
    bool selectMultiple() const;
    void setSelectMultiple(bool multiple);

public Q_SLOTS:
    void accept() override;

Q_SIGNALS:
    void fileUrlsChanged();
    void selectMultipleChanged();

protected:
    bool selectsMultiple() const override { return m_selectMultiple; }

private:
    QList<QUrl> m_fileUrls;
    bool m_selectMultiple = false;
};
