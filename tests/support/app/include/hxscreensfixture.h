#pragma once

// Drives the staged MivonLiveTV under Xvfb against the local classroom
// stack: windows found, typed into and clicked with xdotool, looked at in
// screen grabs that stay behind in the test's output folder.
#include <mvtestproc.h>

#include <hxtestprocess.h>
#include <hxtestutils.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class HxScreensFixture
{
public:
    static bool xdotool(const QStringList &args, QString *output = nullptr);
    static bool type(const QString &text);
    static bool click(const QString &window, int x, int y);
    // For a button that a second click undoes ("上课" ends a class that
    // runs): clicked until the program logs `line` once more than before,
    // again only while no click has reached it (a window still settling).
    bool clickUntilLogged(const QString &window, int x, int y, const QString &line, int attempts = 6) const;
    QImage grab(const QString &window, const QString &name) const;
    // The waits end once the state is reached; their default is long
    // enough for the sanitized program on a loaded machine, which draws
    // with softpipe and unwinds every allocation (seconds per change).
    bool waitFor(const QString &window, const QString &name,
                 const std::function<bool(const QImage &)> &accept, int timeout = 20000,
                 QImage *shot = nullptr) const;
    bool waitForColour(const QString &window, const QString &name, const QPoint &point, const QColor &colour,
                       int timeout = 20000, QImage *shot = nullptr) const;
    QString findWindow(const QString &title) const;
    QString logs() const;
    static bool hasColour(const QImage &image, const QRect &area, const QColor &colour);
    // Takes the sandbox's virtual microphone away (its remap-source module),
    // as a teacher unplugging it would.
    static bool unplugMicrophone();
    static QRect windowGeometry(const QString &window);
    static QSize windowSize(const QString &window) { return windowGeometry(window).size(); }

    // The stack's settings land in m_settings ("export " lines included,
    // under their plain names); the program starts with `arguments` and
    // the environment tools/run.sh gives it.
    bool startStack(const QString &artefacts);
    bool startProgram(const QStringList &arguments);

    QTemporaryDir m_data;
    QString m_artefacts;
    HxTestProcess m_stack;
    HxTestProcess m_core;
    QMap<QString, QString> m_settings;
    qint64 m_guardian = 0;
};

inline bool HxScreensFixture::xdotool(const QStringList &args, QString *output)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), args);
    // A restart of the program under load can take a while to map a window.
    const bool done = process.waitForFinished(90000) && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return done;
}

inline bool HxScreensFixture::type(const QString &text)
{
    return xdotool({"type", "--delay", "30", text});
}

inline bool HxScreensFixture::click(const QString &window, int x, int y)
{
    // "mousemove --sync" never returns when the pointer is there already;
    // a short pause lets the window see the motion before the press.
    return xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "sleep", "0.1",
                    "click", "1"});
}

inline bool HxScreensFixture::clickUntilLogged(const QString &window, int x, int y, const QString &line,
                                               int attempts) const
{
    const int before = logs().count(line);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!click(window, x, y))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (logs().count(line) > before)
                return true;
            QTest::qWait(200);
        }
    }
    return false;
}

inline QImage HxScreensFixture::grab(const QString &window, const QString &name) const
{
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(window.toULongLong())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    image.save(m_artefacts + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Looks at each picture once. QTRY_* evaluate their expression again after
// it passed, and an alert sliding over the point between the two pictures
// turns a state already reached into a failure.
inline bool HxScreensFixture::waitFor(const QString &window, const QString &name,
                                      const std::function<bool(const QImage &)> &accept, int timeout,
                                      QImage *shot) const
{
    QElapsedTimer waited;
    waited.start();
    QImage image = grab(window, name);
    bool accepted = accept(image);
    while (!accepted && waited.elapsed() < timeout) {
        QTest::qWait(50);
        image = grab(window, name);
        accepted = accept(image);
    }
    if (shot)
        *shot = image;
    return accepted;
}

inline bool HxScreensFixture::waitForColour(const QString &window, const QString &name, const QPoint &point,
                                            const QColor &colour, int timeout, QImage *shot) const
{
    QColor seen;
    const bool found = waitFor(
        window, name,
        [&](const QImage &image) {
            seen = QColor(image.pixel(point));
            return seen == colour;
        },
        timeout, shot);
    if (!found)
        qWarning() << name << point << "shows" << seen.name() << "instead of" << colour.name();
    return found;
}

inline QString HxScreensFixture::findWindow(const QString &title) const
{
    // While one window replaces another, a search can see both for a moment
    // (or none yet): ask again until exactly one is there.
    QStringList found;
    QElapsedTimer waited;
    waited.start();
    do {
        QString output;
        xdotool({"search", "--sync", "--onlyvisible", "--name", QLatin1Char('^') + title + QLatin1Char('$')},
                &output);
        found = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (found.size() != 1)
            QTest::qWait(100);
    } while (found.size() != 1 && waited.elapsed() < 90000);
    if (found.size() != 1)
        qWarning() << "windows named" << title << ":" << found;
    return found.size() == 1 ? found.first() : QString();
}

inline QString HxScreensFixture::logs() const
{
    QString text;
    const QDir folder(m_data.filePath(QStringLiteral("data/logs")));
    for (const QString &name : folder.entryList({QStringLiteral("*.utf8.log")}, QDir::Files, QDir::Name))
        text += QString::fromUtf8(hxtest::readFile(folder.filePath(name)));
    return text;
}

inline bool HxScreensFixture::hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor(image.pixel(x, y)) == colour)
                return true;
        }
    }
    return false;
}

// Where a window stands on the screen, and its size.
inline QRect HxScreensFixture::windowGeometry(const QString &window)
{
    QString output;
    xdotool({"getwindowgeometry", "--shell", window}, &output);
    QMap<QString, int> values;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

inline bool HxScreensFixture::unplugMicrophone()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"list", "short", "modules"});
    if (!pactl.waitForFinished())
        return false;
    QString module;
    for (const QString &line : QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("module-remap-source")))
            module = line.section(QLatin1Char('\t'), 0, 0);
    return !module.isEmpty() && QProcess::execute(QStringLiteral("pactl"), {"unload-module", module}) == 0;
}

inline bool HxScreensFixture::startStack(const QString &artefacts)
{
    if (!m_data.isValid())
        return false;
    m_artefacts = qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/test-output/") + artefacts;
    QDir(m_artefacts).removeRecursively();
    if (!QDir().mkpath(m_artefacts))
        return false;
    const QString env = m_data.filePath(QStringLiteral("classroom.env"));
    m_stack.setLogFile(m_data.filePath(QStringLiteral("classroom.log")));
    if (!m_stack.startAndWait(qEnvironmentVariable("HX_BINARY_DIR") + QStringLiteral("/tools/hxclassroom"),
                              {QStringLiteral("--env-file"), env}))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(env).size() == 0 && waited.elapsed() < 20000)
        QTest::qWait(50);
    for (QString line : QString::fromUtf8(hxtest::readFile(env)).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7);
        const int equals = line.indexOf('=');
        m_settings.insert(line.left(equals), line.mid(equals + 2).chopped(1));
    }
    return m_settings.value("HX_DEMO_PASSCODE").size() > 3;
}

inline bool HxScreensFixture::startProgram(const QStringList &arguments)
{
    // As tools/run.sh starts it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HX_DATA_PATH"), m_data.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("HX_WEB_BASE_URL"), m_settings.value("HX_WEB_BASE_URL"));
    for (const char *name : {"HX_CONVERT_HOST", "HX_TLS_CA_FILE"})
        environment.insert(QLatin1String(name), m_settings.value(QLatin1String(name)));
    for (const char *name : {"http_proxy", "HTTP_PROXY"})
        environment.insert(QLatin1String(name), m_settings.value("HX_CLASSROOM_PROXY"));
    for (const char *name : {"no_proxy", "NO_PROXY"})
        environment.insert(QLatin1String(name), QStringLiteral("127.0.0.1,localhost"));
    m_core.setProcessEnvironment(environment);
    m_core.setLogFile(m_data.filePath(QStringLiteral("core.out")));
    if (!m_core.startAndWait(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"),
                             arguments))
        return false;
    QElapsedTimer waited;
    waited.start();
    while ((m_guardian = mvtest::guardianOf(m_core.processId())) == 0 && waited.elapsed() < 10000)
        QTest::qWait(50);
    return m_guardian != 0;
}
