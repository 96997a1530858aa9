/*
 * Runs the staged host program as a separate process and watches it from outside, through Xlib,
 * its output and its exit code. One test finds the window by title, checks its size, asks it to
 * close as a window manager would and expects a normal end. The other starts a program whose QML
 * fails to load and expects the failure exit code and an error that names the file. The helpers
 * poll the X server because the host starts in its own time.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed XOpenDisplay never reaches
// XCloseDisplay.
struct DisplayCloser
{
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Gives an empty string when the property is missing or is not of type UTF8_STRING. The 1024
// counts 32-bit units, so up to 4096 bytes of title are read.
QString windowTitle(Display *display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data)
                == Success
        && data) {
        title = QString::fromUtf8(reinterpret_cast<char *>(data), int(count));
    }
    if (data)
        XFree(data);
    return title;
}

// Without a window manager, top-level windows are direct children of the root.
// The host makes and destroys windows of its own while it starts: one listed
// may be gone before it is asked about, and Xlib's default handler would end
// this test for it; such a window is simply not the one looked for.
Window findWindow(Display *display, const QString &title)
{
    // The handler is set for the whole process, not for one display, so the previous one has to be
    // put back before returning.
    const XErrorHandler previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            // A title alone is not enough: the window must also be viewable, so one not yet mapped
            // is passed over and found by a later try.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && windowTitle(display, children[i]) == title)
                found = children[i];
        }
        XFree(children);
    }
    // Errors can arrive after the call that caused them. The round trip brings in the outstanding
    // ones while the quiet handler is still set.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

// Asks instead of killing: the message lets the host close its window and end through its own
// event loop, which the exit code check relies on.
void requestClose(Display *display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    // Nothing else is asked of the server afterwards, so without the flush the message could stay
    // in Xlib's buffer.
    XFlush(display);
}

QString stagedProgram(const char *name)
{
    return QDir::cleanPath(qEnvironmentVariable("HX_STAGE_DIR") + "/Windows/" + name);
}

} // namespace

class tst_QuickHost : public QObject
{
    Q_OBJECT

private slots:
    void showsItsWindowAndEndsWhenClosed();
    void brokenQmlEndsWithMinusOne();
};

void tst_QuickHost::showsItsWindowAndEndsWhenClosed()
{
    DisplayPtr display(XOpenDisplay(nullptr));
    QVERIFY2(display, "no X display");

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes the QML engine log each import path as it is added, which the last check of this test
    // looks for.
    environment.insert("QML_IMPORT_TRACE", "1");
    host.setProcessEnvironment(environment);
    // The engine's messages go to standard error; merged, one readAll() returns them with the
    // rest.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(stagedProgram("quickhost"), QStringList());
    QVERIFY2(host.waitForStarted(), qPrintable(host.errorString()));

    Window window = 0;
    // Retried for up to 15 seconds, because the window appears some time after the process has
    // started.
    QTRY_VERIFY_WITH_TIMEOUT((window = findWindow(display.get(), "Hello World")) != 0, 15000);

    XWindowAttributes attributes;
    QVERIFY(XGetWindowAttributes(display.get(), window, &attributes));
    QCOMPARE(attributes.width, 640);
    QCOMPARE(attributes.height, 480);

    requestClose(display.get(), window);
    QVERIFY(host.waitForFinished(15000));
    // Tells a crash from a regular end; the exit code means something only after the latter.
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 0);

    const QString output = QString::fromLocal8Bit(host.readAll());
    const QString imports = QDir::cleanPath(qEnvironmentVariable("HX_STAGE_DIR") + "/imports");
    // The program lies in Windows/ below the stage folder, so its ../imports, once cleaned, must
    // be the imports folder beside it.
    QVERIFY2(output.contains("addImportPath: \"" + imports + "\""), qPrintable(output));
}

void tst_QuickHost::brokenQmlEndsWithMinusOne()
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    // The path comes from a macro set at build time, not from the stage folder.
    host.start(QStringLiteral(QUICKHOST_BROKEN), QStringList());
    QVERIFY(host.waitForFinished(15000));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 255); // -1 as the shell sees it
    QVERIFY2(host.readAll().contains("main.qml"), "the QML error names the file");
}

QTEST_GUILESS_MAIN(tst_QuickHost)
#include "tst_quickhost.moc"
