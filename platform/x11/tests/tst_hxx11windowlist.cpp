// The window list and the work area under a private Xvfb (no window
// manager): windows the test opens at places it chose, states it sets the
// way a window manager would.
#include "hxx11desktop.h"

#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

// Qt opens the windows, while a separate xcb connection, shared by all slots, writes the
// properties a window manager would. The two are not synchronised with each other, so results are
// polled.
class tst_HxX11WindowList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void topmostFirst();
    void hiddenWindowsAreListedAsHidden();
    void statesSetByTheWindowManager();
    void shadowsAreNotPartOfTheVisibleRect();
    void workArea();

private:
    xcb_atom_t atom(const char *name);
    void setProperty(xcb_window_t window, const char *name, xcb_atom_t type, const QVector<quint32> &values);
    // Open from initTestCase to cleanupTestCase. atom() and setProperty() need it.
    xcb_connection_t *m_xcb = nullptr;
};

namespace {

// The native attribute makes the widget's winId() the X window that the list reports. The caller
// owns the widget.
std::unique_ptr<QWidget> openWindow(const QRect &geometry)
{
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_NativeWindow);
    window->setGeometry(geometry);
    window->show();
    return window;
}

// The result points into the list given. From a temporary list it holds only to the end of the
// full expression, so keep the list in a variable to use the entry later. index receives the
// position, 0 being topmost, and is left alone when the window is not found.
const HxX11TopLevel *find(const QList<HxX11TopLevel> &list, WId id, int *index = nullptr)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].window == quint32(id)) {
            if (index)
                *index = i;
            return &list[i];
        }
    }
    return nullptr;
}

} // namespace

void tst_HxX11WindowList::initTestCase()
{
    m_xcb = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error state has to be asked for. A
    // failure here stops the slots from running.
    QVERIFY(!xcb_connection_has_error(m_xcb));
}

void tst_HxX11WindowList::cleanupTestCase()
{
    xcb_disconnect(m_xcb);
    m_xcb = nullptr;
}

// Waits for the server's answer and creates the atom if it is new. Without a reply the result is
// XCB_ATOM_NONE, and free() accepts the null pointer.
xcb_atom_t tst_HxX11WindowList::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return value;
}

// Replaces the whole property, then only flushes: on return the request is sent but perhaps not
// yet handled. Callers have to retry the first check that depends on it.
void tst_HxX11WindowList::setProperty(xcb_window_t window, const char *name, xcb_atom_t type,
                                      const QVector<quint32> &values)
{
    xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32, uint32_t(values.size()),
                        values.constData());
    xcb_flush(m_xcb);
}

void tst_HxX11WindowList::topmostFirst()
{
    auto lower = openWindow(QRect(100, 100, 300, 200));
    // Waiting here before the second window is opened fixes the stacking: the later one is mapped
    // on top.
    QVERIFY(QTest::qWaitForWindowExposed(lower.get()));
    auto upper = openWindow(QRect(150, 120, 200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(upper.get()));
    int lowerAt = -1;
    int upperAt = -1;
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), upper->winId(), &upperAt));
    // One snapshot for both lookups, so the two positions can be compared and both pointers stay
    // valid to the end of the slot.
    const QList<HxX11TopLevel> list = HxX11Desktop::allTopLevelWindows();
    const HxX11TopLevel *l = find(list, lower->winId(), &lowerAt);
    const HxX11TopLevel *u = find(list, upper->winId(), &upperAt);
    QVERIFY(l && u);
    QVERIFY2(upperAt < lowerAt, "the window opened last is on top");
    QCOMPARE(u->rect, QRect(150, 120, 200, 100));
    QCOMPARE(l->rect, QRect(100, 100, 300, 200));
    // A plain shown window: none of the states that the other slots set may be reported.
    QVERIFY(u->visible && u->enabled && !u->minimised && !u->maximized);
    QCOMPARE(u->bounds, u->rect);

    lower->raise();
    // Each retry takes new lists and refreshes both positions before comparing them. A smaller
    // position is higher up.
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), lower->winId(), &lowerAt)
                && find(HxX11Desktop::allTopLevelWindows(), upper->winId(), &upperAt) && lowerAt < upperAt);
}

void tst_HxX11WindowList::hiddenWindowsAreListedAsHidden()
{
    auto window = openWindow(QRect(10, 10, 100, 80));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const WId id = window->winId();
    // Hiding unmaps the X window but keeps it alive, so allTopLevelWindows() must still return it,
    // with visible turned off.
    window->hide();
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), id)
                && !find(HxX11Desktop::allTopLevelWindows(), id)->visible);
    // Destroying the widget destroys the X window too, and now the entry itself has to go.
    window.reset();
    QTRY_VERIFY(!find(HxX11Desktop::allTopLevelWindows(), id));
}

void tst_HxX11WindowList::statesSetByTheWindowManager()
{
    auto window = openWindow(QRect(20, 30, 120, 90));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const xcb_window_t id = xcb_window_t(window->winId());
    // The vertical state stands first here; both have to count in either order.
    setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM,
                {atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), id)->maximized);
    QVERIFY(!find(HxX11Desktop::allTopLevelWindows(), id)->minimised);

    // Writing the property anew drops the horizontal state, and one direction alone is not
    // maximised.
    setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM, {atom("_NET_WM_STATE_MAXIMIZED_VERT")});
    QTRY_VERIFY(!find(HxX11Desktop::allTopLevelWindows(), id)->maximized);

    setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM, {atom("_NET_WM_STATE_HIDDEN")});
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), id)->minimised);
    // An empty list leaves the property in place with no atoms in it, which has to read as no
    // state at all.
    setProperty(id, "_NET_WM_STATE", XCB_ATOM_ATOM, {});
    QTRY_VERIFY(!find(HxX11Desktop::allTopLevelWindows(), id)->minimised);
    // _NET_WM_STATE is still empty at this point, so the iconic state alone must be enough for
    // minimised.
    setProperty(id, "WM_STATE", atom("WM_STATE"), {3 /* Iconic */, 0});
    QTRY_VERIFY(find(HxX11Desktop::allTopLevelWindows(), id)->minimised);
}

void tst_HxX11WindowList::shadowsAreNotPartOfTheVisibleRect()
{
    auto window = openWindow(QRect(200, 200, 240, 160));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const xcb_window_t id = xcb_window_t(window->winId());
    setProperty(id, "_GTK_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {10, 20, 5, 15}); // left, right, top, bottom
    // x 200 + 10 = 210, y 200 + 5 = 205, width 240 - 10 - 20 = 210, height 160 - 5 - 15 = 140. The
    // outer rectangle keeps the shadow.
    QTRY_COMPARE(find(HxX11Desktop::allTopLevelWindows(), id)->bounds, QRect(210, 205, 210, 140));
    QCOMPARE(find(HxX11Desktop::allTopLevelWindows(), id)->rect, QRect(200, 200, 240, 160));
}

void tst_HxX11WindowList::workArea()
{
    // Both properties belong to the root window of the first screen, not to a window of the test.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    QCOMPARE(HxX11Desktop::workArea(), QRect(0, 0, 1280, 800));
    // Two desktops of four values each. With no current desktop set, the first group applies.
    setProperty(root, "_NET_WORKAREA", XCB_ATOM_CARDINAL, {0, 0, 1280, 760, 0, 30, 1280, 770});
    QTRY_COMPARE(HxX11Desktop::workArea(), QRect(0, 0, 1280, 760));
    // Desktop 1 selects the second group, the values at 4 to 7.
    setProperty(root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
    QTRY_COMPARE(HxX11Desktop::workArea(), QRect(0, 30, 1280, 770));
    // Root properties outlive the client that set them, so they are removed by hand. This also
    // shows that the area returns to the whole screen once they are gone.
    xcb_delete_property(m_xcb, root, atom("_NET_WORKAREA"));
    xcb_delete_property(m_xcb, root, atom("_NET_CURRENT_DESKTOP"));
    xcb_flush(m_xcb);
    QTRY_COMPARE(HxX11Desktop::workArea(), QRect(0, 0, 1280, 800));
}

QTEST_MAIN(tst_HxX11WindowList)
#include "tst_hxx11windowlist.moc"
