#ifndef HXCONTROLS_H
#define HXCONTROLS_H

#include <QObject>
#include <QUrl>

// Module-wide helpers and values for QML (singleton "HxControls").
class HxControls : public QObject
{
    Q_OBJECT
public:
    // Sizes of the raised button.
    enum Size { Small, Normal, Large };
    Q_ENUM(Size)

    explicit HxControls(QObject *parent = nullptr);

    // Opens an absolute URL in the user's preferred application (the browser
    // for web pages) through the desktop's "xdg-open", found on PATH and
    // started without a shell. Returns false for an empty, relative or
    // malformed URL, or when the opener cannot be started.
    Q_INVOKABLE bool openUrl(const QUrl &url);
};

#endif // HXCONTROLS_H
