/*
 * Checks global hot keys end to end against a running X server: xdotool sends the key presses
 * while a window of a second X connection has the focus, and signal spies count the activations.
 * Each test that needs X creates an OtherClient first and keeps it to the end, so its window
 * outlives the shortcuts. On platforms without X one test remains, which expects registration to
 * fail cleanly. Where a signal must not come, a second shortcut serves as a marker that the
 * earlier press has been dealt with.
 */
#include "qxtglobalshortcut.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

// A second X client of the test: it owns a focused window (so the hot keys
// must work while another application has the focus) and can hold a key
// combination itself.
class OtherClient
{
public:
    // The window is mapped before it is given the focus, because X refuses the focus to a window
    // that is not viewable. The closing round trip makes sure the server has handled these
    // requests before the test goes on.
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_aux_sync();
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool hasFocus()
    {
        auto reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool focused = reply && reply->focus == m_window;
        free(reply);
        return focused;
    }

    // Takes the exact modifier state only, without the Caps Lock and Num Lock variants. That one
    // conflict is enough to make the registry refuse the key, since it wants all four variants.
    bool grab(xcb_keysym_t keysym, quint16 modifiers)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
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
    void xcb_aux_sync()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// Each space-separated part becomes its own argument, pressed in order: "Num_Lock ctrl+alt+z
// Num_Lock" is three key strokes. Waits for xdotool to exit; false also covers a tool that cannot
// be started.
static bool press(const QString &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList {"key"} + keys.split(' ')) == 0;
}

class tst_QxtGlobalShortcut : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void nothingRegisteredWithoutX();
    void keyPressedInAnotherClient_data();
    void keyPressedInAnotherClient();
    void replacedCombinationFiresAlone();
    void holdersOfOneCombinationEachFire();
    void combinationHeldElsewhereFailsQuietly();

private:
    bool onX() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

// Runs before each test and each data row, and skips those that do not suit the current platform.
void tst_QxtGlobalShortcut::init()
{
    const bool wantsX = QTest::currentTestFunction() != QByteArray("nothingRegisteredWithoutX");
    if (wantsX != onX())
        QSKIP(wantsX ? "needs an X display" : "checks the platforms without X");
}

void tst_QxtGlobalShortcut::nothingRegisteredWithoutX()
{
    QxtGlobalShortcut shortcut(QKeySequence("Ctrl+Alt+Z"));
    QVERIFY(!shortcut.isRegistered());
    // The sequence is remembered although it could not be registered.
    QCOMPARE(shortcut.shortcut(), QKeySequence("Ctrl+Alt+Z"));
    QVERIFY(!shortcut.setShortcut(QKeySequence("Ctrl+Shift+X")));
}

void tst_QxtGlobalShortcut::keyPressedInAnotherClient_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("keys");
    QTest::newRow("ctrl+alt+z") << "Ctrl+Alt+Z"
                                << "ctrl+alt+z";
    // The lock key is pressed again at the end, so that the next row starts with the lock state
    // unchanged.
    QTest::newRow("caps lock on") << "Ctrl+Alt+Z"
                                  << "Caps_Lock ctrl+alt+z Caps_Lock";
    QTest::newRow("num lock on") << "Ctrl+Alt+Z"
                                 << "Num_Lock ctrl+alt+z Num_Lock";
    QTest::newRow("function key") << "Ctrl+F7"
                                  << "ctrl+F7";
    QTest::newRow("meta+digit") << "Meta+Shift+5"
                                << "super+shift+5";
}

void tst_QxtGlobalShortcut::keyPressedInAnotherClient()
{
    QFETCH(QString, sequence);
    QFETCH(QString, keys);
    OtherClient other;
    QVERIFY(other.hasFocus());
    QxtGlobalShortcut shortcut {QKeySequence(sequence)};
    QVERIFY(shortcut.isRegistered());
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QVERIFY(press(keys));
    QTRY_COMPARE(spy.count(), 1);
    // Neither press has the full set of modifiers, so the total of 2 expected below leaves no room
    // for them.
    QVERIFY(press("z"));
    QVERIFY(press("ctrl+z"));
    QVERIFY(press(keys));
    QTRY_COMPARE(spy.count(), 2);
}

void tst_QxtGlobalShortcut::replacedCombinationFiresAlone()
{
    OtherClient other;
    QxtGlobalShortcut shortcut(QKeySequence("Ctrl+Alt+Z"));
    QxtGlobalShortcut marker(QKeySequence("Ctrl+Alt+M"));
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QSignalSpy markerSpy(&marker, &QxtGlobalShortcut::activated);
    QVERIFY(shortcut.setShortcut(QKeySequence("Ctrl+Shift+X")));
    // An absent signal cannot be waited for. The marker's key is pressed after the old
    // combination, so once the marker has fired, a leftover grab would have shown up in spy too.
    QVERIFY(press("ctrl+alt+z ctrl+alt+m"));
    QTRY_COMPARE(markerSpy.count(), 1);
    QCOMPARE(spy.count(), 0);
    QVERIFY(press("ctrl+shift+x"));
    QTRY_COMPARE(spy.count(), 1);
}

void tst_QxtGlobalShortcut::holdersOfOneCombinationEachFire()
{
    OtherClient other;
    QxtGlobalShortcut first(QKeySequence("Ctrl+Alt+Z"));
    // The second holder shares the grab of the first; a second grab is not requested.
    auto second = std::make_unique<QxtGlobalShortcut>(QKeySequence("Ctrl+Alt+Z"));
    QVERIFY(first.isRegistered());
    QVERIFY(second->isRegistered());
    QSignalSpy firstSpy(&first, &QxtGlobalShortcut::activated);
    QSignalSpy secondSpy(second.get(), &QxtGlobalShortcut::activated);
    QVERIFY(press("ctrl+alt+z"));
    QTRY_COMPARE(firstSpy.count(), 1);
    QTRY_COMPARE(secondSpy.count(), 1);
    // The grab stays while one holder is left.
    second.reset();
    QVERIFY(press("ctrl+alt+z"));
    QTRY_COMPARE(firstSpy.count(), 2);
}

void tst_QxtGlobalShortcut::combinationHeldElsewhereFailsQuietly()
{
    OtherClient other;
    // Must come before the shortcut is created, since the first client to grab a combination keeps
    // it.
    QVERIFY(other.grab('q', XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    QxtGlobalShortcut shortcut(QKeySequence("Ctrl+Alt+Q"));
    QVERIFY(!shortcut.isRegistered());
    QxtGlobalShortcut marker(QKeySequence("Ctrl+Alt+M"));
    QSignalSpy spy(&shortcut, &QxtGlobalShortcut::activated);
    QSignalSpy markerSpy(&marker, &QxtGlobalShortcut::activated);
    // The marker again shows when the refused combination has had its chance to fire.
    QVERIFY(press("ctrl+alt+q ctrl+alt+m"));
    QTRY_COMPARE(markerSpy.count(), 1);
    QCOMPARE(spy.count(), 0);
    // It can still take a free combination afterwards.
    QVERIFY(shortcut.setShortcut(QKeySequence("Ctrl+Alt+W")));
    QVERIFY(press("ctrl+alt+w"));
    QTRY_COMPARE(spy.count(), 1);
}

// Creates the Qt application object before the tests run; onX() and the shortcuts depend on its
// platform.
QTEST_MAIN(tst_QxtGlobalShortcut)
#include "tst_qxtglobalshortcut.moc"
