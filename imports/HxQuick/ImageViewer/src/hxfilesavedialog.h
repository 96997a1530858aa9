#pragma once

#include "hxnativefiledialog.h"

// The native "save as" dialog: any file name may be chosen.
class HxFileSaveDialog : public HxNativeFileDialog
{
    Q_OBJECT

public:
    explicit HxFileSaveDialog(QQuickItem *parent = nullptr);
};
