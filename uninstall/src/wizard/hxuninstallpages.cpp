/*
 * Gives the pages their common title bar look and trash picture.
 */
#include "hxuninstallpages.h"

#include "hxtitlebar.h"

#include <QLabel>
#include <QPixmap>

namespace HxUninstallPages {

void styleTitleBar(HxTitleBar *titleBar)
{
    titleBar->setPlainClose();
    titleBar->setCloseIcon(QStringLiteral(":/icon/close-button.png"));
}

// The label is a child of the page and is deleted with it.
QLabel *addTrashPicture(QWidget *page)
{
    const QPixmap trash(QStringLiteral(":/icon/trash.png"));
    auto *label = new QLabel(page);
    label->setPixmap(trash);
    label->setFixedSize(trash.size());
    // The picture's right edge lies at x = 500: one 120 pixels wide starts at 380.
    label->move(500 - trash.width(), 0);
    return label;
}

} // namespace HxUninstallPages
