/*
 * Checks the screenshot hot keys as a user would meet them, while a window of another X client has
 * the input focus. OtherClient opens its own xcb connection for that window, press() runs xdotool
 * to send a key, and the tests watch the kernel's flag and the signals of the kernel and the
 * shortcut setting. A key travels through the X server, so its effect is awaited with the QTRY
 * macros instead of being read straight after press().
 */
#include "hxchatkernel.h"
#include "hxshortcutsetting.h"

#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// Another X client: it holds the input focus, and may hold a key itself.
class OtherClient
{
public:
    // Goes on by itself as soon as it is built: a test creates it first, so the window has asked
    // for the focus before a hot key is pressed.
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, window);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        // The server handles one connection's requests in order, so this reply also tells that the
        // create, map and focus requests are done. A refused focus leaves m_focused false.
        auto *focus = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        m_focused = focus && focus->focus == window;
        free(focus);
    }
    // Disconnecting makes the server destroy the window and drop the key grab, so no test has to
    // undo either.
    ~OtherClient() { xcb_disconnect(m_connection); }
    bool focused() const { return m_focused; }
    // X grabs key codes, not symbols, so the symbol is first looked up in the keyboard mapping and
    // its first code is taken.
    bool grab(xcb_keysym_t keysym, quint16 modifiers)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        // The checked request waits for the server's verdict. A null error means the grab holds; a
        // combination another client already owns gives an error.
        xcb_generic_error_t *error
            = xcb_request_check(m_connection,
                                xcb_grab_key_checked(m_connection, 1, m_root, modifiers, codes[0],
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(codes);
        xcb_key_symbols_free(symbols);
        free(error);
        return !error;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_focused = false;
};

// Blocks until xdotool ends. False also covers a tool that could not be started, as execute() then
// returns a negative number.
static bool press(const char *keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)})
        == 0;
}

// The screenshot hot keys on a real X server, pressed with xdotool while
// another client has the focus.
class tst_ChatHotKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void kernelKeyStartsTheScreenshot();
    void settingKeyAndKernelKeyBothWork();
    void keyHeldElsewhereFailsQuietly();
    void onlyTheCurrentKernelAnswers();
};

void tst_ChatHotKey::initTestCase()
{
    // A failure here skips all the tests, which need an X server for both xcb and xdotool.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_ChatHotKey::kernelKeyStartsTheScreenshot()
{
    OtherClient other;
    QVERIFY(other.focused());
    HxChatKernel kernel;
    QSignalSpy spy(&kernel, &HxChatKernel::screenshotActiveChanged);
    QVERIFY(press("ctrl+alt+z"));
    QTRY_VERIFY(kernel.screenshotActive());
    QCOMPARE(spy.count(), 1);
    // Still true: a second press notifies nothing.
    QVERIFY(press("ctrl+alt+z"));
    // Lowering the flag is a change too: the first press makes the count 1, this call 2 and the
    // next press 3.
    kernel.setScreenshotActive(false);
    QVERIFY(press("ctrl+alt+z"));
    QTRY_COMPARE(spy.count(), 3);
}

void tst_ChatHotKey::settingKeyAndKernelKeyBothWork()
{
    OtherClient other;
    HxChatKernel kernel;
    HxShortcutSetting setting;
    QSignalSpy settingSpy(&setting, &HxShortcutSetting::signalShotcutForScreenshot);
    setting.setShortcutForScreenshot(QStringLiteral("Ctrl+Shift+X"));
    QVERIFY(press("ctrl+shift+x"));
    QTRY_COMPARE(settingSpy.count(), 1);
    QVERIFY(!kernel.screenshotActive());
    QVERIFY(press("ctrl+alt+z"));
    QTRY_VERIFY(kernel.screenshotActive());
    QCOMPARE(settingSpy.count(), 1);
}

void tst_ChatHotKey::keyHeldElsewhereFailsQuietly()
{
    OtherClient other;
    // Taken before the setting asks for the same combination, so the setting is the one that comes
    // too late.
    QVERIFY(other.grab('y', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    HxChatKernel kernel;
    HxShortcutSetting setting;
    QSignalSpy settingSpy(&setting, &HxShortcutSetting::signalShotcutForScreenshot);
    setting.setShortcutForScreenshot(QStringLiteral("Ctrl+Shift+Y"));
    QVERIFY(press("ctrl+shift+y"));
    // The kernel's key, pressed after it, is the barrier.
    QVERIFY(press("ctrl+alt+z"));
    QTRY_VERIFY(kernel.screenshotActive());
    QCOMPARE(settingSpy.count(), 0);
}

void tst_ChatHotKey::onlyTheCurrentKernelAnswers()
{
    OtherClient other;
    auto older = std::make_unique<HxChatKernel>();
    auto newer = std::make_unique<HxChatKernel>();
    QSignalSpy olderSpy(older.get(), &HxChatKernel::screenshotActiveChanged);
    QVERIFY(press("ctrl+alt+z"));
    QTRY_VERIFY(newer->screenshotActive());
    // Destroyed in mid-test, which is why both kernels are held by pointers: the next press has to
    // reach the older one.
    newer.reset();
    QCOMPARE(olderSpy.count(), 0);
    QVERIFY(press("ctrl+alt+z"));
    QTRY_VERIFY(older->screenshotActive());
}

QTEST_MAIN(tst_ChatHotKey)
#include "tst_chathotkey.moc"
