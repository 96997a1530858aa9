#pragma once

// What the screenshot tests under Xvfb share: windows of known colours at
// known places, the pointer and keys driven from outside with xdotool, the
// clipboard read back by another X client (xclip), and the screenshot window
// created from the staged module.
#include <QBuffer>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QSet>
#include <QtTest>

#include <memory>

namespace hxtest {

// A top-level window filled with one colour.
class ColourWindow : public QRasterWindow
{
public:
    ColourWindow(const QRect &geometry, const QColor &colour)
        : m_colour(colour)
    {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }

private:
    QColor m_colour;
};

inline bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Waits until the pointer is there; a move to where it already is would
// wait for a motion that never comes.
inline bool moveTo(int x, int y)
{
    if (QCursor::pos() == QPoint(x, y))
        return true;
    return xdotool({"mousemove", "--sync", QString::number(x), QString::number(y)});
}

// The picture another X client reads from the clipboard; null when there
// is none.
inline QImage clipboardPicture()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    // The event loop must run meanwhile: this process owns the clipboard.
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000))
        return {};
    return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

// True when every pixel of `image` inside `area` is `colour` (within 2).
inline bool isFilled(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) > 2 || qAbs(c.green() - colour.green()) > 2
                || qAbs(c.blue() - colour.blue()) > 2)
                return false;
        }
    }
    return true;
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

inline QList<QObject *> descendants(QObject *root)
{
    QList<QObject *> result;
    QList<QObject *> pending {root};
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *object = pending.takeFirst();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        result << object;
        pending << object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems())
                pending << child;
        }
    }
    return result;
}

inline QQuickItem *findItem(QObject *root, const QString &name)
{
    for (QObject *object : descendants(root)) {
        if (object->objectName() == name)
            return qobject_cast<QQuickItem *>(object);
    }
    return nullptr;
}

// The screenshot window of the staged module, shown and exposed.
inline std::unique_ptr<QQuickWindow> createScreenshot(QQmlEngine &engine, const QByteArray &extra = {})
{
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData("import HxQuick.Screenshot 1.0\nHxScreenshot {\n" + extra + "}\n", QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        qWarning() << component.errorString();
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // A window mapped under the pointer takes the first motion as its
    // entering: one move inside it first, so that the test's moves hover.
    QPoint pointer = QCursor::pos();
    moveTo(pointer.x() + 1, pointer.y());
    QTest::qWait(100);
    return window;
}

} // namespace hxtest
