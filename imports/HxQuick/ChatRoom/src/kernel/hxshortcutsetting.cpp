/*
 * Owns one QxtGlobalShortcut, forwards its activated signal as signalShotcutForScreenshot, and
 * lets a caller replace the key combination by text; the shortcut is a QObject child, so it goes
 * with this object.
 */
#include "hxshortcutsetting.h"

#include "qxtglobalshortcut.h"

class HxShortcutSettingPrivate
{
public:
    QxtGlobalShortcut *shortcut = nullptr;
};

HxShortcutSetting::HxShortcutSetting(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxShortcutSettingPrivate)
{
    Q_D(HxShortcutSetting);
    d->shortcut = new QxtGlobalShortcut(this);
    connect(d->shortcut, &QxtGlobalShortcut::activated, this, &HxShortcutSetting::signalShotcutForScreenshot);
}

HxShortcutSetting::~HxShortcutSetting() = default;

void HxShortcutSetting::setShortcutForScreenshot(const QString &key)
{
    d_func()->shortcut->setShortcut(QKeySequence::fromString(key, QKeySequence::NativeText));
}
