#pragma once

#include <QString>

class QWidget;

// What the installer's pages share: the painted background with its grey
// frame and the two button styles.
namespace HxPageStyle {

void paintBackground(QWidget *page);
QString whiteButton();
QString accentButton(int fontPixels = 16, const QString &background = QStringLiteral("rgb(255, 137, 95)"));

} // namespace HxPageStyle
