// The HxTextEditor component as the chat room uses it: its keys, the "@"
// that asks for a mention and its undo, links in a message, pictures clicked
// in a message, the context menu and the sizes.
#include "hxtexteditortest.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

// Takes the place of the browser. QDesktopServices calls the slot by its name, so "open" must stay
// a slot that takes a QUrl. The addresses are kept in the order in which they were opened.
class HxUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class tst_HxTextEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keys();
    void atAndUndo();
    void links();
    void onlyWebLinksOpen();
    void pictureClickedInMessage();
    void contextMenu();
    void helpers();
    void sizes();

private:
    // Mouse events need whole pixels of the window, while the tests work out their points relative
    // to an item.
    static QPoint inWindow(QQuickItem *item, const QPointF &point)
    {
        return item->mapToScene(point).toPoint();
    }
    QTemporaryDir m_data;
    // Shared by all tests, so a test must empty its list before it counts.
    HxUrlRecorder m_browser;
};

// Opened addresses go to the recorder and no real browser starts. The "file" scheme is registered
// too, so that a file link that gets opened by mistake shows up in the list.
void tst_HxTextEditor::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_browser, "open");
}

// Return and Enter with Ctrl insert a line break; without it they only emit the signal and leave
// the text alone. The arrow keys emit theirs only while isAtDialogVisible is set.
void tst_HxTextEditor::keys()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(w.window.data()));
    w.textArea->forceActiveFocus();
    // The signals are declared in QML and have no C++ function to point to, so they are given by
    // their signature.
    QSignalSpy enter(w.editor, SIGNAL(signalKeyEnterOrReturnPressed()));
    QSignalSpy up(w.editor, SIGNAL(signalKeyUpPressed()));
    QSignalSpy down(w.editor, SIGNAL(signalKeyDownPressed()));

    hxType(w.window.data(), QStringLiteral("ab"));
    QTest::keyClick(w.window.data(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(w.window.data(), Qt::Key_Enter, Qt::ControlModifier);
    hxType(w.window.data(), QStringLiteral("c"));
    QCOMPARE(w.text->toRawText(),
             QStringLiteral("ab") + QChar(QChar::LineSeparator) + QChar(QChar::LineSeparator) + "c");
    QCOMPARE(enter.count(), 0);

    QTest::keyClick(w.window.data(), Qt::Key_Return);
    QTest::keyClick(w.window.data(), Qt::Key_Enter);
    QCOMPARE(enter.count(), 2);
    QCOMPARE(w.text->blockCount(), 1);
    // Still "ab", two breaks and "c": the plain keys inserted nothing.
    QCOMPARE(w.text->toRawText().size(), 5);

    QTest::keyClick(w.window.data(), Qt::Key_Up);
    QTest::keyClick(w.window.data(), Qt::Key_Down);
    QCOMPARE(up.count() + down.count(), 0);
    // Set by hand here, without a dialog.
    w.editor->setProperty("isAtDialogVisible", true);
    QTest::keyClick(w.window.data(), Qt::Key_Up);
    QTest::keyClick(w.window.data(), Qt::Key_Down);
    QTest::keyClick(w.window.data(), Qt::Key_Down);
    QCOMPARE(up.count(), 1);
    QCOMPARE(down.count(), 2);
}

// An "@" emits signalAddAt, and undo takes back that "@" with what was typed after it: "hi @bo"
// becomes "hi ".
void tst_HxTextEditor::atAndUndo()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(w.window.data()));
    w.textArea->forceActiveFocus();
    QSignalSpy at(w.editor, SIGNAL(signalAddAt()));
    hxType(w.window.data(), QStringLiteral("hi @"));
    QCOMPARE(at.count(), 1);
    hxType(w.window.data(), QStringLiteral("bo"));
    w.call("undo");
    QCOMPARE(w.text->toPlainText(), QStringLiteral("hi "));

    // An "@" typed inside the text counts too; deleting one does not.
    hxType(w.window.data(), QStringLiteral("xy"));
    // Moves the cursor between "x" and "y", so the text becomes "hi x@zy". The undo must remove
    // "@z" only and keep the "y" behind it.
    QTest::keyClick(w.window.data(), Qt::Key_Left);
    hxType(w.window.data(), QStringLiteral("@z"));
    QCOMPARE(at.count(), 2);
    w.call("undo");
    QCOMPARE(w.text->toPlainText(), QStringLiteral("hi xy"));
    hxType(w.window.data(), QStringLiteral("@"));
    QTest::keyClick(w.window.data(), Qt::Key_Backspace);
    // The third signal comes from typing the "@"; the Backspace that removes it must not add a
    // fourth.
    QCOMPARE(at.count(), 3);
}

void tst_HxTextEditor::links()
{
    HxEditorWindow w(
        "isReadOnly: true; inputText: \"go www.example.com/x and https://a.b/c?d=1&amp;e=2 now\"");
    QVERIFY(w.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(w.window.data()));
    const QString html = w.text->toHtml();
    QVERIFY2(html.contains(QLatin1String("<a href=\"http://www.example.com/x\">")), qPrintable(html));
    QVERIFY(html.contains(QLatin1String("<a href=\"https://a.b/c?d=1&amp;e=2\">")));
    QVERIFY(html.contains(QLatin1String("color:#2c90ff")));
    QCOMPARE(w.text->toPlainText(), QStringLiteral("go www.example.com/x and https://a.b/c?d=1&e=2 now"));

    m_browser.urls.clear();
    QRectF letter;
    QMetaObject::invokeMethod(w.textArea, "positionToRectangle", Q_RETURN_ARG(QRectF, letter), Q_ARG(int, 8));
    QTest::mouseClick(w.window.data(), Qt::LeftButton, Qt::NoModifier, inWindow(w.textArea, letter.center()));
    QTRY_COMPARE(m_browser.urls, QList<QUrl> {QUrl(QStringLiteral("http://www.example.com/x"))});
}

// Emits the text area's link signal directly, so any address can be tried without laying out a
// text. The file and script addresses must be dropped. An upper-case scheme is accepted, and
// "&amp;" is turned back into "&" before opening.
void tst_HxTextEditor::onlyWebLinksOpen()
{
    HxEditorWindow w("isReadOnly: true");
    QVERIFY(w.isReady());
    m_browser.urls.clear();
    for (const char *link :
         {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://a.b/&amp;x", "http://c.d/"})
        QMetaObject::invokeMethod(w.textArea, "linkActivated", Q_ARG(QString, QString::fromLatin1(link)));
    QCOMPARE(m_browser.urls, (QList<QUrl> {QUrl("https://a.b/&x"), QUrl("http://c.d/")}));
}

// The picture file itself is never written: the width and height in the tags fix the layout, and
// the expected path follows from the thumbnail's name by dropping "_small".
void tst_HxTextEditor::pictureClickedInMessage()
{
    const QString thumbnail = m_data.path() + QStringLiteral("/mivon/pictures/pic_small.png");
    const QString face = QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_2.png");
    HxEditorWindow w(QByteArray("isReadOnly: true; inputText: '<img src=\"")
                     + QUrl::fromLocalFile(thumbnail).toEncoded()
                     + "\" width=\"100\" height=\"60\" /><img src=\"" + face.toUtf8()
                     + "\" width=\"18\" height=\"18\" />'");
    QVERIFY(w.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(w.window.data()));
    QSignalSpy shown(w.editor, SIGNAL(signalShowImage(QString)));
    // The document's layout starts inside the text area's padding, so the padding is added to each
    // centre before the click.
    const qreal left = w.textArea->property("leftPadding").toReal();
    const qreal top = w.textArea->property("topPadding").toReal();
    const QPointF padding(left, top);
    // The face is clicked first and must emit nothing. If it did, the count or the first recorded
    // path below would be wrong.
    QTest::mouseClick(w.window.data(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(w.textArea, padding + w.pictureCentre(1, QSize(18, 18))));
    QTest::mouseClick(w.window.data(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(w.textArea, padding + w.pictureCentre(0, QSize(100, 60))));
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), m_data.path() + QStringLiteral("/mivon/pictures/pic.png"));
}

// Opens the menu twice: with nothing selected and an empty clipboard, when all three entries are
// disabled, and with both filled, when all three are enabled and paste is carried out.
void tst_HxTextEditor::contextMenu()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(w.window.data()));
    w.textArea->forceActiveFocus();
    hxType(w.window.data(), QStringLiteral("one two"));
    QObject *loader = w.editor->findChild<QObject *>(QStringLiteral("menuLoader"));
    QVERIFY(loader);
    // The loader has no item while the menu is closed, and then this returns null. That lets the
    // tests wait for the menu to open.
    auto menuItem = [loader](const char *name) {
        QObject *menu = loader->property("item").value<QObject *>();
        return menu ? menu->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    };
    auto rightClick = [&w]() {
        QTest::mouseClick(w.window.data(), Qt::RightButton, Qt::NoModifier,
                          inWindow(w.textArea, QPointF(30, 60)));
    };

    QGuiApplication::clipboard()->clear();
    rightClick();
    QTRY_VERIFY(menuItem("pasteItem"));
    QVERIFY(!menuItem("copyItem")->isEnabled());
    QVERIFY(!menuItem("cutItem")->isEnabled());
    QVERIFY(!menuItem("pasteItem")->isEnabled());
    QTest::keyClick(w.window.data(), Qt::Key_Escape);
    // Waits until the menu is unloaded, not just hidden; otherwise the next lookup could find the
    // entries of the old one.
    QTRY_VERIFY(!loader->property("item").value<QObject *>());

    QGuiApplication::clipboard()->setText(QStringLiteral("<i>three</i>"));
    // Selects "two", characters 4 to 6. The right click that follows must keep the selection,
    // since the paste is to replace it.
    QMetaObject::invokeMethod(w.textArea, "select", Q_ARG(int, 4), Q_ARG(int, 7));
    rightClick();
    QTRY_VERIFY(menuItem("pasteItem"));
    QVERIFY(menuItem("copyItem")->isEnabled());
    QVERIFY(menuItem("cutItem")->isEnabled());
    QVERIFY(menuItem("pasteItem")->isEnabled());
    QCOMPARE(menuItem("pasteItem")->height(), 33.0);
    // Emits the entry's signal instead of clicking on it, so the position of the menu does not
    // matter.
    QMetaObject::invokeMethod(menuItem("pasteItem"), "triggered");
    QTRY_VERIFY(!loader->property("item").value<QObject *>());
    // The tags of the copied text are gone and only "three" is inserted.
    QCOMPARE(w.text->toPlainText(), QStringLiteral("one three"));
    // The user can go on typing, as closing the menu gives the focus back.
    QVERIFY(w.textArea->hasActiveFocus());
}

// Calls the editor's small QML functions directly, without keys or mouse.
void tst_HxTextEditor::helpers()
{
    HxEditorWindow w;
    QVERIFY(w.isReady());
    // Entity names are matched without regard to case. One the function does not know, "&copy;",
    // stays as it is.
    QCOMPARE(w.call("escape2Html", QStringLiteral("&LT;a&gt;&nbsp;&Amp;&quot;&copy;")).toString(),
             QStringLiteral("<a> &\"&copy;"));
    QVERIFY(w.call("isEmpty").toBool());
    // A text of spaces and tabs only counts as empty.
    w.text->setPlainText(QStringLiteral(" \t "));
    QVERIFY(w.call("isEmpty").toBool());
    w.text->setPlainText(QStringLiteral("abc"));
    QVERIFY(!w.call("isEmpty").toBool());
    // The limit itself is not "more": three characters exceed 2 but not 3.
    QVERIFY(w.call("characterIsMoreThan", 2).toBool());
    QVERIFY(!w.call("characterIsMoreThan", 3).toBool());
}

// An editable editor fills its 480x320 window, while a read-only one is only as high as its text
// plus 14 pixels. Neither is given a size in the QML.
void tst_HxTextEditor::sizes()
{
    HxEditorWindow editable;
    QVERIFY(editable.isReady());
    QVERIFY(QTest::qWaitForWindowExposed(editable.window.data()));
    // Waits for the width, as the window may get its final size only some time after it is shown.
    QTRY_COMPARE(editable.editor->width(), 480.0);
    QCOMPARE(editable.editor->height(), 320.0);
    HxEditorWindow display("isReadOnly: true; inputText: 'one line'");
    QVERIFY(display.isReady());
    QCOMPARE(display.editor->height(), display.textArea->property("contentHeight").toReal() + 14);
    QVERIFY(display.editor->height() < 100);
}

QTEST_MAIN(tst_HxTextEditor)
#include "tst_hxtexteditor.moc"
