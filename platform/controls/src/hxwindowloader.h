#ifndef HXWINDOWLOADER_H
#define HXWINDOWLOADER_H

#include <QObject>
#include <QScopedPointer>
#include <QUrl>

class QQuickWindow;
class HxWindowLoaderPrivate;

// Holds one top-level window made from a QML file whose root is a Window.
// find() creates it on first use (in the loader's own QML context) and
// returns the same window afterwards; destroyWindow() deletes it, so the next
// find() makes a fresh one. The window's closing signal is passed on as
// windowClosing(close), close being the window's close event.
class HxWindowLoader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QQuickWindow *window READ window NOTIFY windowChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY windowChanged)
public:
    explicit HxWindowLoader(QObject *parent = nullptr);
    ~HxWindowLoader() override;

    QUrl source() const;
    void setSource(const QUrl &source);
    QQuickWindow *window() const;
    QString errorString() const;

    Q_INVOKABLE QQuickWindow *find();
    Q_INVOKABLE bool exists() const;
    Q_INVOKABLE void activate();
    Q_INVOKABLE void destroyWindow();

signals:
    void sourceChanged();
    void windowChanged();
    void windowClosing(QObject *close);
    void windowCreated(QQuickWindow *window);

private:
    Q_DECLARE_PRIVATE(HxWindowLoader)
    QScopedPointer<HxWindowLoaderPrivate> d_ptr;
};

#endif // HXWINDOWLOADER_H
