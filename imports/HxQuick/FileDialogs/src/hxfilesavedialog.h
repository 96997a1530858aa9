#pragma once

#include "hxabstractfiledialog.h"

// The platform's dialog for naming a file to write; `fileUrl` is the
// confirmed name.
class HxFileSaveDialog : public HxAbstractFileDialog
{
    Q_OBJECT

public:
    explicit HxFileSaveDialog(QQuickItem *parent = nullptr);
    ~HxFileSaveDialog() override;

protected:
    void prepare(QFileDialogOptions &options) const override;
    void take(const QList<QUrl> &files) override;
};
