// The window list, the work area and the pointer under a private Xvfb. The
// test is a second X client of its own: it opens plain windows at places it
// chose and writes the properties a window manager would write (the stacking
// list, frame extents, window states, the work area) by hand.
#include "hxx11desktop.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// Works over an X connection of its own, so what it does reaches the server as another program's
// requests would. A slot that needs windows or root properties makes one on its stack, and the
// destructor puts the root window back as it was for the next slot, even when a failed QCOMPARE
// returns early.
class FakeClient
{
public:
    FakeClient()
    {
        c = xcb_connect(nullptr, nullptr);
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    }
    ~FakeClient()
    {
        // Windows go when their client disconnects, but properties on the root stay. A leftover
        // stacking list or work area would change what the next slot reads.
        for (const char *name : {"_NET_CLIENT_LIST_STACKING", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"})
            xcb_delete_property(c, screen->root, atom(name));
        sync();
        xcb_disconnect(c);
    }

    // Returns once the server has handled the creation and the mapping, so the window can be
    // looked up from another connection at once. The border lies outside the given width and
    // height.
    xcb_window_t open(const QRect &r, bool map = true, uint16_t windowClass = XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      uint16_t border = 0)
    {
        const xcb_window_t w = xcb_generate_id(c);
        // Override-redirect keeps a window manager from moving or reparenting the window: it stays
        // a direct child of the root at the chosen place.
        const uint32_t overrideRedirect = 1;
        // XCB_COPY_FROM_PARENT is 0, which is also the depth the protocol demands for input-only
        // windows. That class must have a border of 0 too.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), border, windowClass,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        if (map)
            xcb_map_window(c, w);
        sync();
        return w;
    }
    void raise(xcb_window_t w)
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }
    // The 0 lets the server create the atom if no client has used the name yet. The reply is
    // allocated by xcb and freed here, so the value is copied out first.
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply->atom;
        free(reply);
        return a;
    }
    // Replaces the whole property. With format 32 the length counts 32-bit items, not bytes.
    void set32(xcb_window_t w, const char *name, xcb_atom_t type, const QVector<uint32_t> &values)
    {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(name), type, 32, uint32_t(values.size()),
                            values.constData());
        sync();
    }
    // The given states become the full set: whatever an earlier call wrote is gone, not added to.
    void setStates(xcb_window_t w, const QList<const char *> &states)
    {
        QVector<uint32_t> atoms;
        for (const char *state : states)
            atoms << atom(state);
        set32(w, "_NET_WM_STATE", XCB_ATOM_ATOM, atoms);
    }
    // A round trip, not just a flush: the server handles one client's requests in order, so when
    // this reply is back everything sent before it has been carried out.
    void sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
};

// The listed windows among `ours`, in the order of the list.
QVector<quint32> listed(const QVector<quint32> &ours)
{
    QVector<quint32> ids;
    for (const HxX11TopLevel &entry : HxX11Desktop::topLevelWindows()) {
        if (ours.contains(entry.window))
            ids << entry.window;
    }
    return ids;
}

// Asks for a fresh list at each call. A window that is not listed gives a default-constructed
// entry.
HxX11TopLevel entryOf(quint32 window)
{
    for (const HxX11TopLevel &entry : HxX11Desktop::topLevelWindows()) {
        if (entry.window == window)
            return entry;
    }
    return {};
}

} // namespace

class tst_HxX11Desktop : public QObject
{
    Q_OBJECT

private slots:
    void withoutWindowManagerTopmostFirst();
    void hiddenAndMinimisedAreLeftOut();
    void maximisedNeedsBothStates();
    void framesAndShadows();
    void windowManagerStackingList();
    void workArea();
    void cursor();
};

void tst_HxX11Desktop::withoutWindowManagerTopmostFirst()
{
    // With no stacking list on the root, the order to expect is the server's own, where a new
    // window goes above its siblings: c, opened last, comes first.
    FakeClient x;
    const quint32 a = x.open(QRect(10, 10, 100, 100));
    const quint32 b = x.open(QRect(50, 50, 100, 100));
    // X puts the outer corner of the border at the given position, so a border of 3 keeps 90,90
    // and makes each side 100 + 2 * 3 = 106.
    const quint32 c = x.open(QRect(90, 90, 100, 100), true, XCB_WINDOW_CLASS_INPUT_OUTPUT, 3);
    QCOMPARE(listed({a, b, c}), QVector<quint32>({c, b, a}));
    x.raise(a);
    // Raising a puts it above the others and leaves c above b.
    QCOMPARE(listed({a, b, c}), QVector<quint32>({a, c, b}));
    // The outer rectangle includes the X border.
    QCOMPARE(entryOf(c).rect, QRect(90, 90, 106, 106));
    QCOMPARE(entryOf(a).rect, QRect(10, 10, 100, 100));
    // No frame or shadow property is set, so the visible bounds equal the outer rectangle.
    QCOMPARE(entryOf(a).bounds, QRect(10, 10, 100, 100));
    QCOMPARE(entryOf(a).maximized, false);
}

void tst_HxX11Desktop::hiddenAndMinimisedAreLeftOut()
{
    FakeClient x;
    const quint32 shown = x.open(QRect(0, 0, 50, 50));
    const quint32 unmapped = x.open(QRect(0, 0, 50, 50), false);
    const quint32 inputOnly = x.open(QRect(0, 0, 50, 50), true, XCB_WINDOW_CLASS_INPUT_ONLY);
    const quint32 iconic = x.open(QRect(0, 0, 50, 50));
    // WM_STATE is both the name and the type of the property. Its first value is the state, 3 for
    // iconic and 1 for normal; the second is the icon window, here none.
    x.set32(iconic, "WM_STATE", x.atom("WM_STATE"), {3, 0});
    const quint32 normal = x.open(QRect(0, 0, 50, 50));
    // A window in the normal state must stay listed: the value counts, not the mere presence of
    // WM_STATE.
    x.set32(normal, "WM_STATE", x.atom("WM_STATE"), {1, 0});
    const quint32 hidden = x.open(QRect(0, 0, 50, 50));
    x.setStates(hidden, {"_NET_WM_STATE_HIDDEN"});
    // Both remaining windows have the same rectangle, so only stacking orders them: normal was
    // opened after shown.
    QCOMPARE(listed({shown, unmapped, inputOnly, iconic, normal, hidden}), QVector<quint32>({normal, shown}));
}

void tst_HxX11Desktop::maximisedNeedsBothStates()
{
    FakeClient x;
    const quint32 both = x.open(QRect(0, 0, 50, 50));
    // An unrelated state stands first, so the two that matter have to be found anywhere in the
    // list.
    x.setStates(both,
                {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"});
    const quint32 vertical = x.open(QRect(0, 0, 50, 50));
    x.setStates(vertical, {"_NET_WM_STATE_MAXIMIZED_VERT"});
    QCOMPARE(entryOf(both).maximized, true);
    QCOMPARE(entryOf(vertical).maximized, false);
}

void tst_HxX11Desktop::framesAndShadows()
{
    FakeClient x;
    // A window manager's frame: 2 left, 3 right, 20 top, 4 bottom.
    const quint32 framed = x.open(QRect(100, 100, 200, 150));
    // The values are left, right, top, bottom. The frame lies around the window: x 100 - 2 = 98, y
    // 100 - 20 = 80, width 200 + 2 + 3 = 205, height 150 + 20 + 4 = 174. It can be seen, so rect
    // and bounds both include it.
    x.set32(framed, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {2, 3, 20, 4});
    QCOMPARE(entryOf(framed).rect, QRect(98, 80, 205, 174));
    QCOMPARE(entryOf(framed).bounds, QRect(98, 80, 205, 174));
    // Client-side decorations: the window includes a shadow of 10 left,
    // 12 right, 8 top and 14 bottom that nobody sees.
    const quint32 shadowed = x.open(QRect(300, 200, 240, 180));
    // Here the extents lie inside the window, so only bounds shrinks: x 300 + 10 = 310, y 200 + 8
    // = 208, width 240 - 10 - 12 = 218, height 180 - 8 - 14 = 158.
    x.set32(shadowed, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {10, 12, 8, 14});
    QCOMPARE(entryOf(shadowed).rect, QRect(300, 200, 240, 180));
    QCOMPARE(entryOf(shadowed).bounds, QRect(310, 208, 218, 158));
}

void tst_HxX11Desktop::windowManagerStackingList()
{
    FakeClient x;
    const quint32 a = x.open(QRect(0, 0, 50, 50));
    const quint32 b = x.open(QRect(0, 0, 50, 50));
    const quint32 c = x.open(QRect(0, 0, 50, 50));
    // Never mapped, yet named in the list below, as a window that has just been withdrawn may be.
    const quint32 gone = x.open(QRect(0, 0, 50, 50), false);
    // Bottom to top as a window manager writes it; c is not managed.
    x.set32(x.screen->root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW, {b, gone, a});
    // Reversed, the property reads a, gone, b. The unmapped window drops out, and c is missing
    // although it is mapped and on top, because the property decides which windows count.
    QCOMPARE(listed({a, b, c, gone}), QVector<quint32>({a, b}));
    xcb_delete_property(x.c, x.screen->root, x.atom("_NET_CLIENT_LIST_STACKING"));
    // Deleting is only queued by xcb. Without the round trip the next query could still meet the
    // old list.
    x.sync();
    // Without the property the server's own order counts again, and c is back.
    QCOMPARE(listed({a, b, c, gone}), QVector<quint32>({c, b, a}));
}

void tst_HxX11Desktop::workArea()
{
    FakeClient x;
    QCOMPARE(HxX11Desktop::workArea(), QRect(0, 0, 1280, 800));
    // Four values for each desktop, as x, y, width, height: the first four are for desktop 0, the
    // next four for desktop 1.
    x.set32(x.screen->root, "_NET_WORKAREA", XCB_ATOM_CARDINAL, {0, 30, 1280, 770, 64, 0, 1216, 800});
    // No current desktop is set yet, so the first group is used.
    QCOMPARE(HxX11Desktop::workArea(), QRect(0, 30, 1280, 770));
    x.set32(x.screen->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
    QCOMPARE(HxX11Desktop::workArea(), QRect(64, 0, 1216, 800));
    // A desktop the list does not cover falls back to the screen.
    x.set32(x.screen->root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {5});
    // Desktop 5 would need the values at 20 to 23, and the property has 8.
    QCOMPARE(HxX11Desktop::workArea(), QRect(0, 0, 1280, 800));
}

void tst_HxX11Desktop::cursor()
{
    // Exit code 0 also shows that xdotool was found and could reach the display; execute returns a
    // negative value when the program cannot be started.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "321", "123"}), 0);
    QPoint pos;
    // pos is compared only after cursorPos has returned true and filled it.
    QTRY_VERIFY(HxX11Desktop::cursorPos(&pos) && pos == QPoint(321, 123));
}

// Only a QCoreApplication is made, so these queries have to work without a Qt platform plugin
// connected to X.
QTEST_GUILESS_MAIN(tst_HxX11Desktop)
#include "tst_hxx11desktop.moc"
