/*
 * Only picks the base's Save mode; all dialog behaviour is inherited.
 */
#include "hxfilesavedialog.h"

HxFileSaveDialog::HxFileSaveDialog(QQuickItem *parent)
    : HxNativeFileDialog(Save, parent)
{
}
