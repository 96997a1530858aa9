#pragma once

#include <QRect>
#include <QSize>

// Where the shared desktop area lands in the pushed picture.
namespace HxDesktopFit {

// The area a window's rectangle gives: 8 pixels in on every side (what
// stands for the invisible frame round a top-level window).
QRect sourceArea(const QRect &windowRect);

// The destination of a w x h area in a picture of `target`: scaled to fit
// with its aspect ratio kept and centred along the other axis when it is
// larger (or smaller) in both directions, or larger in one; copied unscaled
// to the top-left corner otherwise (e.g. one side equal, the other not
// larger).
QRect destination(const QSize &area, const QSize &target);

} // namespace HxDesktopFit
