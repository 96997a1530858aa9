/*
 * Registers hot keys with the X server and passes their presses on to the shortcut objects holding
 * them. add() turns the first combination of a sequence into key codes and a modifier mask, grabs
 * these on the root window and notes the holder in m_holders; remove() takes the entries out and
 * releases a grab once its last holder is gone. Presses arrive in nativeEventFilter(), which looks
 * them up in the same list. Grabbing and filtering must therefore reduce modifiers to the same
 * bits.
 */
#include "qxtshortcutregistry_p.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace {

// Caps Lock and Num Lock change the state X reports with a key; the hot key
// must work in each of their four combinations.
const quint16 lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The four bits nativeModifiers() can set. A modifier added there must be added here too, or the
// filter will mask it away and the press will not match.
const quint16 relevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

quint16 nativeModifiers(int combination)
{
    quint16 mods = 0;
    if (combination & Qt::ShiftModifier)
        mods |= XCB_MOD_MASK_SHIFT;
    if (combination & Qt::ControlModifier)
        mods |= XCB_MOD_MASK_CONTROL;
    if (combination & Qt::AltModifier)
        mods |= XCB_MOD_MASK_1;
    if (combination & Qt::MetaModifier)
        mods |= XCB_MOD_MASK_4;
    return mods;
}

// A result of 0 means no mapping; nativeKeys() then returns an empty list and add() fails.
xcb_keysym_t keysymOf(int key)
{
    // Tested before the Latin-1 range, which contains these codes: Qt numbers letters as capitals,
    // X names the unshifted key by the small letter, so Key_Z becomes 0x7a, not 0x5a.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key - Qt::Key_A + 'a');
    if (key >= 0x20 && key <= 0xff)
        return xcb_keysym_t(key); // Latin-1 keys share their code with X
    // Both number the function keys in sequence: F7 is 0xffbe + 6 = 0xffc4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return xcb_keysym_t(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Print:
        return 0xff61;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    default:
        return 0;
    }
}

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

} // namespace

// The lambda runs once and its result is kept, null included. The first call must therefore come
// after the QGuiApplication exists, or hot keys stay unavailable for the rest of the process.
QxtShortcutRegistry *QxtShortcutRegistry::instance()
{
    static QxtShortcutRegistry *registry = []() -> QxtShortcutRegistry * {
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        auto *connection
            = static_cast<xcb_connection_t *>(native->nativeResourceForIntegration("connection"));
        const auto root = quint32(quintptr(native->nativeResourceForIntegration("rootwindow")));
        if (!connection || !root)
            return nullptr;
        // Lives as long as the process: the application keeps a pointer to
        // the filter, and the X connection goes away with the application.
        auto *created = new QxtShortcutRegistry(connection, root);
        qGuiApp->installNativeEventFilter(created);
        return created;
    }();
    return registry;
}

QxtShortcutRegistry::QxtShortcutRegistry(xcb_connection_t *connection, quint32 root)
    : m_connection(connection)
    , m_root(root)
{
}

QList<QxtNativeKey> QxtShortcutRegistry::nativeKeys(int combination) const
{
    QList<QxtNativeKey> keys;
    const xcb_keysym_t keysym = keysymOf(combination & ~Qt::KeyboardModifierMask);
    if (!keysym)
        return keys;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(m_connection));
    std::unique_ptr<xcb_keycode_t, decltype(&free)> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym),
                                                          &free);
    // One symbol can sit on several keys, so each code gets an entry; a null list means no key
    // carries it.
    for (xcb_keycode_t *code = codes.get(); code && *code != XCB_NO_SYMBOL; ++code)
        keys << QxtNativeKey {*code, nativeModifiers(combination)};
    return keys;
}

// Succeeds only if all four lock variants are granted. The requests go out together before the
// first check, which saves a round trip for each.
bool QxtShortcutRegistry::grab(const QxtNativeKey &key)
{
    QList<xcb_void_cookie_t> cookies;
    for (quint16 lock : lockVariants)
        cookies << xcb_grab_key_checked(m_connection, 1, m_root, key.modifiers | lock, key.keycode,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    bool ok = true;
    for (const xcb_void_cookie_t &cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            ok = false;
            free(error);
        }
    }
    // Gives back the variants that were granted; X ignores an ungrab of what this client does not
    // hold.
    if (!ok)
        ungrab(key);
    return ok;
}

void QxtShortcutRegistry::ungrab(const QxtNativeKey &key)
{
    for (quint16 lock : lockVariants)
        xcb_ungrab_key(m_connection, key.keycode, m_root, key.modifiers | lock);
    // No reply is awaited, so without the flush the requests could linger in the output buffer.
    xcb_flush(m_connection);
}

// Expects a shortcut that holds nothing: its keys are overwritten, and entries for earlier ones
// would stay in m_holders. One granted key code is enough for success.
bool QxtShortcutRegistry::add(QxtGlobalShortcut *shortcut, const QKeySequence &sequence)
{
    QList<QxtNativeKey> keys = nativeKeys(sequence[0]);
    QList<QxtNativeKey> granted;
    for (const QxtNativeKey &key : keys) {
        const bool held = std::any_of(m_holders.cbegin(), m_holders.cend(),
                                      [&](const auto &holder) { return holder.first == key; });
        if (held || grab(key))
            granted << key;
    }
    if (granted.isEmpty()) {
        // Another client holds it, or the keyboard has no such key.
        qCDebug(lcGlobalShortcut) << "hot key not registered:" << sequence.toString();
        return false;
    }
    for (const QxtNativeKey &key : granted)
        m_holders << qMakePair(key, shortcut);
    shortcut->d_func()->keys = granted;
    return true;
}

void QxtShortcutRegistry::remove(QxtGlobalShortcut *shortcut)
{
    const QList<QxtNativeKey> keys = std::exchange(shortcut->d_func()->keys, {});
    for (const QxtNativeKey &key : keys) {
        m_holders.removeOne(qMakePair(key, shortcut));
        // The shortcut's own entry is already gone, so this finds other holders only.
        const bool stillHeld = std::any_of(m_holders.cbegin(), m_holders.cend(),
                                           [&](const auto &holder) { return holder.first == key; });
        if (!stillHeld)
            ungrab(key);
    }
}

bool QxtShortcutRegistry::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Ctrl+Alt with Num Lock on arrives as 4 | 8 | 16 = 28 and is cut to 12, the mask add()
    // stored.
    const QxtNativeKey key {press->detail, quint16(press->state & relevantModifiers)};
    QList<QxtGlobalShortcut *> targets;
    for (const auto &holder : qAsConst(m_holders)) {
        if (holder.first == key && !targets.contains(holder.second))
            targets << holder.second;
    }
    // A holder's slot may delete other holders: each is looked up again.
    for (QxtGlobalShortcut *target : targets) {
        const bool alive = std::any_of(m_holders.cbegin(), m_holders.cend(),
                                       [&](const auto &holder) { return holder.second == target; });
        if (alive)
            Q_EMIT target->activated();
    }
    return !targets.isEmpty();
}
