#pragma once

class HxTitleBar;
class QLabel;
class QWidget;

// What the uninstaller's three pages share beyond the wizard page.
namespace HxUninstallPages {

// Both buttons in the quiet style, the close icon without its red state.
void styleTitleBar(HxTitleBar *titleBar);
// The trash picture at its own size over the top right of the page.
QLabel *addTrashPicture(QWidget *page);

} // namespace HxUninstallPages
