/*
 * Paints a page's background and frame, and builds the style sheets of its buttons as strings.
 */
#include "hxpagestyle.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace HxPageStyle {

void paintBackground(QWidget *page)
{
    QPainter painter(page);
    painter.setPen(QPen(QColor(QStringLiteral("#808080")), 1));
    // Loaded and stretched on each paint to the page's current size, ignoring the aspect ratio so
    // that no strip stays bare.
    const QPixmap background(QStringLiteral(":/icon/bg.png"));
    painter.drawPixmap(
        0, 0,
        background.scaled(page->width(), page->height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // A one pixel pen draws the right line at x = width - 2, so on a 600 wide page it lies at 598,
    // inside the last column.
    painter.drawRect(0, 0, page->width() - 2, page->height() - 2);
}

QString whiteButton()
{
    return QStringLiteral("QPushButton{background-color:#ffffff;border:1px solid #e5e5e5;border-radius:4px;"
                          "padding:5px;font-size:16px;color:#0d152d;font-family:\"Microsoft YaHei\";}"
                          "QPushButton:hover{background-color:#F5F5F5;}"
                          "QPushButton:pressed{background-color:#d8d8d8;}");
}

QString accentButton(int fontPixels, const QString &background)
{
    // The first arg() fills %1 with the background, the second %2 with the font size.
    return QStringLiteral("QPushButton{background-color:%1;border:none;border-radius:4px;padding:5px;"
                          "font-size:%2px;color:#ffffff;font-family:\"Microsoft YaHei\";}"
                          "QPushButton:hover{background-color:rgb(231, 79, 30);}"
                          "QPushButton:pressed{background-color:#ffd0bf;}"
                          "QPushButton:disabled{background-color:#ffd0bf;}")
        .arg(background)
        .arg(fontPixels);
}

} // namespace HxPageStyle
