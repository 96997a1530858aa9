#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QSize>
#include <QtGlobal>

// One picture of a shared window for the push: the window's area of the
// screen (its rectangle 8 pixels in), fitted into the push resolution with
// black round it and converted to I420.
class HxDesktopCapture
{
public:
    // Converts into `i420` (one I420 frame of `resolution`, even sizes).
    // false, leaving it as it was, when the window has gone, its rectangle
    // cannot be read, the area is empty or the screen cannot be grabbed.
    bool capture(quint32 window, const QSize &resolution, QByteArray &i420);

    // The capture tick's form: grabs only when the last picture is one
    // present interval old, since pictures that are never presented need no
    // grab (a tick up to 5 ms early counts as due). True when it converted.
    bool captureIfDue(quint32 window, const QSize &resolution, QByteArray &i420, int intervalMs);
    // The next captureIfDue() grabs at once (another window, say).
    void restart();

private:
    QElapsedTimer m_lastGrab;
    // The fitted picture before conversion, as 32-bit B, G, R, A pixels.
    QByteArray m_pixels;
};
