#include "hxx11window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// One connection for the process, opened on first use; null without a display.
xcb_connection_t *connection()
{
    static xcb_connection_t *const shared = []() -> xcb_connection_t * {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        return c;
    }();
    return shared;
}

// The child of the root window that holds `window` (the window itself when
// it is one), or XCB_NONE when the window does not exist.
xcb_window_t topLevel(xcb_connection_t *c, xcb_window_t window, xcb_window_t *root)
{
    for (int depth = 0; depth < 64; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_NONE;
        *root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

} // namespace

bool HxX11Window::windowRect(quint32 window, QRect *rect)
{
    xcb_connection_t *c = connection();
    if (!c || window == 0)
        return false;
    xcb_window_t root = XCB_NONE;
    const xcb_window_t top = topLevel(c, window, &root);
    if (top == XCB_NONE)
        return false;
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    if (!geometry)
        return false;
    const int border = geometry->border_width;
    // The outer corner, border included, in screen coordinates.
    XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, top, root, int16_t(-border), int16_t(-border)), nullptr));
    if (!origin)
        return false;
    *rect = QRect(origin->dst_x, origin->dst_y, geometry->width + 2 * border, geometry->height + 2 * border);
    return true;
}

QImage HxX11Window::grabScreen(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || area.isEmpty())
        return {};
    // Qt grabs in the screen's own format (24-bit RGB32, 16-bit, ...): the
    // converters downstream read 4 bytes a pixel, so the result is always
    // 32-bit, with black where the area leaves the screen.
    QImage grabbed = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (grabbed.isNull())
        return {};
    if (grabbed.size() == area.size())
        return grabbed.format() == QImage::Format_ARGB32 ? grabbed
                                                         : grabbed.convertToFormat(QImage::Format_ARGB32);
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    const QRect onScreen = area.intersected(screen->geometry());
    painter.drawImage(onScreen.topLeft() - area.topLeft(), grabbed);
    return image;
}
