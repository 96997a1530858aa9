/*
 * Creates a window with one HxTextEditor from the staged import path, finds the objects inside it
 * and gives the tests typed calls to them. HxEditorWindow compiles a small QML source, then looks
 * up the editor, its text area, the HxTextDocument child and the QTextDocument. Document slots go
 * through HxDocumentCalls, the editor's own QML functions through HxEditorWindow::call. A lookup
 * that fails leaves a null pointer, so a test must check isReady() before it uses any of them. The
 * free functions type text into a window and make pictures whose pixels can be checked.
 */
#pragma once

// The staged HxQuick.TextEditor module in a window of its own, as the chat
// room places it: the editor, its text area, the document object bound to it
// and the QTextDocument underneath.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>

#include <type_traits>

// The module's HxTextDocument of the editor, called through its meta-object
// as QML calls it: the plugin carries its own copy of the class.
class HxDocumentCalls
{
public:
    QObject *object = nullptr;

    // Finds the slot by its name and the exact type names of the arguments, so a caller must pass
    // the slot's own parameter types, a QString and not a string literal for example. The direct
    // connection runs the slot before this returns, while the by-value args still live.
    template<typename R = void, typename... Args> R call(const char *slot, Args... args) const
    {
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(object, slot, Qt::DirectConnection, argument(args)...);
        } else {
            // Starts as an empty value, so a call that finds no matching slot returns false or an
            // empty string or list.
            R result {};
            QMetaObject::invokeMethod(object, slot, Qt::DirectConnection,
                                      QGenericReturnArgument(QMetaType::typeName(qMetaTypeId<R>()), &result),
                                      argument(args)...);
            return result;
        }
    }
    // Holds only the address of the value, so the reference must point to something that outlives
    // the invocation; call() passes its own parameters.
    template<typename T> static QGenericArgument argument(const T &value)
    {
        return QGenericArgument(QMetaType::typeName(qMetaTypeId<T>()), &value);
    }

    void slotInsertImage(const QString &path) const { call("slotInsertImage", path); }
    void slotInsertFace(const QString &path) const { call("slotInsertFace", path); }
    void slotInsertEnter() const { call("slotInsertEnter"); }
    void slotInsertAt(const QVariantMap &map) const { call("slotInsertAt", map); }
    bool slotIsImageInFirstLine() const { return call<bool>("slotIsImageInFirstLine"); }
    void slotPaste() const { call("slotPaste"); }
    bool slotCanPaste() const { return call<bool>("slotCanPaste"); }
    QString slotImageClicked(int x, int y) const { return call<QString>("slotImageClicked", x, y); }
    QStringList slotGetImageList() const { return call<QStringList>("slotGetImageList"); }
    QString slotHtmlToJson(const QString &html) const { return call<QString>("slotHtmlToJson", html); }
    void slotLeftToRight() const { call("slotLeftToRight"); }
    QString htmlText() const { return object->property("htmlText").toString(); }
    QString plainText() const { return object->property("plainText").toString(); }
    void setCursorPosition(int position) const { object->setProperty("cursorPosition", position); }
};

class HxEditorWindow
{
public:
    // The given text is pasted into the body of HxTextEditor as QML source, so it must be valid
    // there, such as "isReadOnly: true". If the component cannot be created, the reason is logged
    // and the pointers stay null for isReady() to report.
    explicit HxEditorWindow(const QByteArray &editorProperties = QByteArray())
    {
        engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.12\nimport QtQuick.Window 2.12\nimport HxQuick.TextEditor 1.0\n"
                          "Window { width: 480; height: 320; visible: true\n"
                          "  property alias editor: editor\n"
                          "  HxTextEditor { id: editor\n"
                              + editorProperties + "\n} }",
                          QUrl(QStringLiteral("qrc:/tests/window.qml")));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            qWarning() << component.errorString();
            return;
        }
        editor = window->property("editor").value<QQuickItem *>();
        textArea = editor->findChild<QQuickItem *>(QStringLiteral("textArea"));
        // The class name is compared because a cast to this program's own HxTextDocument would not
        // match the plugin's copy of the class.
        for (QObject *child : editor->children()) {
            if (qstrcmp(child->metaObject()->className(), "HxTextDocument") == 0)
                calls.object = child;
        }
        // Stays null unless the child was found, so that isReady() can test it like the other
        // pointers.
        document = calls.object ? &calls : nullptr;
        text = textArea->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    }

    // Prints all five pointers when one is missing, which shows the lookup that failed.
    bool isReady() const
    {
        if (!(window && editor && textArea && document && text))
            qWarning() << "editor window incomplete:" << window.data() << editor << textArea << document
                       << text;
        return window && editor && textArea && document && text;
    }

    // Functions written in QML take and return QVariant. An invalid argument means "call without
    // arguments", so an invalid value cannot itself be passed on.
    QVariant call(const char *function, const QVariant &argument = QVariant())
    {
        QVariant result;
        if (argument.isValid())
            QMetaObject::invokeMethod(editor, function, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(editor, function, Q_RETURN_ARG(QVariant, result));
        return result;
    }

    // Where the n-th picture of the text lies, in text area coordinates.
    QPoint pictureCentre(int n, const QSize &size) const;

    // Declared before the window so that it is destroyed after it: the QML objects need their
    // engine until they are gone.
    QQmlEngine engine;
    QScopedPointer<QQuickWindow> window;
    // This pointer and the others below belong to the object tree of the window and are not
    // deleted here.
    QQuickItem *editor = nullptr;
    QQuickItem *textArea = nullptr;
    HxDocumentCalls calls;
    const HxDocumentCalls *document = nullptr;
    QTextDocument *text = nullptr;
};

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

// Counts pictures from 0 in text order and works out the centre from the layout. The size must be
// the one shown in the text, not that of the source file.
inline QPoint HxEditorWindow::pictureCentre(int n, const QSize &size) const
{
    int seen = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The counter moves only on pictures, as the second test is skipped for text
            // fragments.
            if (!fragment.charFormat().isImageFormat() || seen++ != n)
                continue;
            const int inBlock = fragment.position() - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(inBlock);
            const QRectF blockRect = text->documentLayout()->blockBoundingRect(block);
            const qreal x = blockRect.x() + line.cursorToX(inBlock) + size.width() / 2.0;
            // A picture stands on the baseline, so its bottom is at the line's top plus its ascent
            // and its centre half a height above that. With an ascent of 125 and a height of 125
            // the centre is 62.5 below the line's top.
            const qreal y = blockRect.y() + line.y() + line.ascent() - size.height() / 2.0;
            return QPointF(x, y).toPoint();
        }
    }
    // Reached when the text has n pictures or fewer.
    return QPoint(-1, -1);
}

// Sends the keys to the window, which passes them to the item with active focus, so the text area
// must have been focused first. Only Latin-1 characters can be typed this way.
inline void hxType(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// A picture whose every pixel tells where it lies: red grows to the right,
// green downwards, blue is fixed.
inline QImage hxGradientPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Dividing by the size less one makes the last column and row reach 255: at width 300, x
        // 150 gives 127 and x 299 gives 255. Both sides must therefore be at least 2.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 77));
    }
    return image;
}
