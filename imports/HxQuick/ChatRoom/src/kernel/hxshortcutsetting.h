#pragma once

#include <QObject>
#include <QScopedPointer>

class HxShortcutSettingPrivate;

// QML's singleton HxShortcutSetting: a second system-wide hot key whose
// combination QML chooses.
class HxShortcutSetting : public QObject
{
    Q_OBJECT
public:
    explicit HxShortcutSetting(QObject *parent = nullptr);
    ~HxShortcutSetting() override;

Q_SIGNALS:
    void signalShotcutForScreenshot();

public Q_SLOTS:
    // key in the native text form, e.g. "Ctrl+Shift+X".
    void setShortcutForScreenshot(const QString &key);

private:
    Q_DECLARE_PRIVATE(HxShortcutSetting)
    QScopedPointer<HxShortcutSettingPrivate> d_ptr;
};
