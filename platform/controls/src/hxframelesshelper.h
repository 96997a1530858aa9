#ifndef HXFRAMELESSHELPER_H
#define HXFRAMELESSHELPER_H

#include <QObject>
#include <QQmlParserStatus>
#include <QScopedPointer>

class QQuickItem;
class QQuickWindow;
class HxFramelessHelperPrivate;

// Moves a frameless window when the user drags one of its included items
// (the title bar) within the top titleBarHeight pixels, unless the press lands
// on an excluded item (the button box). The window is the one the helper is
// declared in, or the one set through `window`. The move is done by the
// helper itself, so it works with and without a window manager.
class HxFramelessHelper : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int titleBarHeight READ titleBarHeight WRITE setTitleBarHeight NOTIFY titleBarHeightChanged)
public:
    explicit HxFramelessHelper(QObject *parent = nullptr);
    ~HxFramelessHelper() override;

    QQuickWindow *window() const;
    void setWindow(QQuickWindow *window);
    int titleBarHeight() const;

    Q_INVOKABLE void addIncludeItem(QQuickItem *item);
    Q_INVOKABLE void addExcludeItem(QQuickItem *item);
    Q_INVOKABLE void removeIncludeItem(QQuickItem *item);
    Q_INVOKABLE void removeExcludeItem(QQuickItem *item);
    Q_INVOKABLE void setTitleBarHeight(int height);
    Q_INVOKABLE void showMinimized();
    Q_INVOKABLE void showMaximized();
    Q_INVOKABLE void showNormal();
    Q_INVOKABLE void toggleMaximized();

    void classBegin() override;
    void componentComplete() override;

signals:
    void windowChanged();
    void titleBarHeightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DECLARE_PRIVATE(HxFramelessHelper)
    QScopedPointer<HxFramelessHelperPrivate> d_ptr;
};

#endif // HXFRAMELESSHELPER_H
