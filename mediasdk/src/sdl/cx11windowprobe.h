#ifndef CX11WINDOWPROBE_H
#define CX11WINDOWPROBE_H

#include <cstdint>

struct xcb_connection_t;

// Asks the X server about a caller's window over a connection of its own.
// Xlib reports a request on a window that does not exist to its error
// handler, whose default ends the process; over XCB the error is just the
// answer, so a bad id given by a caller is refused instead.
class CX11WindowProbe
{
public:
    CX11WindowProbe() = default;
    CX11WindowProbe(const CX11WindowProbe &) = delete;
    CX11WindowProbe &operator=(const CX11WindowProbe &) = delete;
    ~CX11WindowProbe();

    // False when the window does not exist (or there is no X server); its
    // size otherwise.
    bool Size(uint32_t window, int *width, int *height);

private:
    bool connect();

    xcb_connection_t *m_connection = nullptr;
};

#endif // CX11WINDOWPROBE_H
