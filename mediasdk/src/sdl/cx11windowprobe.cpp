#include "cx11windowprobe.h"

#include <xcb/xcb.h>

#include <cstdlib>

CX11WindowProbe::~CX11WindowProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool CX11WindowProbe::connect()
{
    if (m_connection && !xcb_connection_has_error(m_connection))
        return true;
    if (m_connection)
        xcb_disconnect(m_connection);
    // The display SDL's X11 driver opens: $DISPLAY.
    m_connection = xcb_connect(nullptr, nullptr);
    return !xcb_connection_has_error(m_connection);
}

bool CX11WindowProbe::Size(uint32_t window, int *width, int *height)
{
    if (!window || !connect())
        return false;
    // Both requests go out before either answer is awaited: one round trip.
    // A pixmap id answers the geometry request too; the attributes request
    // only a window.
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, window);
    const xcb_get_window_attributes_cookie_t attributesCookie
        = xcb_get_window_attributes(m_connection, window);
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_connection, geometryCookie, &error);
    std::free(error);
    error = nullptr;
    xcb_get_window_attributes_reply_t *attributes
        = xcb_get_window_attributes_reply(m_connection, attributesCookie, &error);
    std::free(error);
    const bool isWindow = geometry && attributes;
    if (isWindow) {
        *width = geometry->width;
        *height = geometry->height;
    }
    std::free(attributes);
    std::free(geometry);
    return isWindow;
}
