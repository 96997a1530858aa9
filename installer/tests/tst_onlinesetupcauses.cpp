// What the wizard tells a user whose update failed, for each cause a user
// meets: the headline, the cause in a short line, and a new download only
// where one can help; and that a silent server shows as such while it is
// waited for. The real update runs in this process against the bucket.
#include "hxsetupfixture.h"
#include "hxtestutils.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedLayout>
#include <QTest>
#include <QTranslator>

namespace {

// Looks for a label first, then a button. An unknown name yields a marker text instead of a null
// dereference, so the comparison fails and shows what was wrong.
QString textOf(QWidget *window, const char *name)
{
    if (auto *label = window->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *button = window->findChild<QPushButton *>(QLatin1String(name)))
        return button->text();
    return QStringLiteral("<missing>");
}

// isVisibleTo ignores whether the window itself is on screen and answers only for hiding below it.
// A widget that does not exist counts as not shown, so an expected false also passes when the name
// is absent.
bool shown(QWidget *window, const char *name)
{
    auto *widget = window->findChild<QWidget *>(QLatin1String(name));
    return widget && widget->isVisibleTo(window);
}

} // namespace

class tst_OnlineSetupCauses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void resultNamesTheCause_data();
    void resultNamesTheCause();
    void silentServerIsShownWhileWaitedFor();

private:
    void useEnvironment();
    void start(MainWindow &window);

    // installTranslator does not take ownership, so the translator has to live as long as the test
    // object.
    QTranslator m_translator;
    std::unique_ptr<HxSetupFixture> f;
    HxSetupFixture::Files v2;
    QString old;
    // Empty unless the disk full row has mounted something; cleanup() reads it to decide whether
    // to unmount.
    QString m_mounted;
};

void tst_OnlineSetupCauses::initTestCase()
{
    Q_INIT_RESOURCE(onlinesetup);
    Q_INIT_RESOURCE(translation);
    // The expected texts are the Chinese ones, so a translation that fails to load stops the run
    // here and not in every row.
    QVERIFY(m_translator.load(QStringLiteral(":/translation/update_zh.qm")));
    QApplication::installTranslator(&m_translator);
}

// Runs before each data row, so a row can break the server, the key or the files without affecting
// the next one.
void tst_OnlineSetupCauses::init()
{
    f = std::make_unique<HxSetupFixture>();
    old = f->install(QStringLiteral("1.0"), HxSetupFixture::version("one\n", QStringLiteral(HX_RECORDER)));
    v2 = HxSetupFixture::version("two\n", QStringLiteral(HX_RECORDER));
    f->publish(v2);
    f->prepareSetup(QStringLiteral("2.0"));
}

void tst_OnlineSetupCauses::cleanup()
{
    // The mount lies over the fixture's root, so it is released before the fixture is destroyed.
    // Clearing the path keeps the next row from unmounting again.
    if (!m_mounted.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {m_mounted});
        m_mounted.clear();
    }
    f.reset();
}

// The update reads this process's environment, not a child's, so the fixture's values are copied
// into it. Variables the fixture does not set are removed, or a value from an earlier row would
// linger.
void tst_OnlineSetupCauses::useEnvironment()
{
    const QProcessEnvironment environment = f->environment();
    for (const char *name : {"HX_UPDATE_BUCKET_URL", "HX_UPDATE_CA_FILE", "HX_REGISTRY_ROOT", "HX_RECORD_FILE",
                             "HX_UPDATE_PUBLIC_KEY"}) {
        const QString key = QLatin1String(name);
        if (environment.contains(key))
            qputenv(name, environment.value(key).toLocal8Bit());
        else
            qunsetenv(name);
    }
}

// The fixture's environment and the old path are read here, so a row must finish its changes to
// them before calling this.
void tst_OnlineSetupCauses::start(MainWindow &window)
{
    useEnvironment();
    window.setAppExecPath(old);
    window.setTempPath(f->setupDir);
    window.show();
}

void tst_OnlineSetupCauses::resultNamesTheCause_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("cause");
    // Decides two things at once: the wording of the finish button and whether the cancel button
    // is shown beside it.
    QTest::addColumn<bool>("redownload");
    QTest::newRow("no server") << "noServer" << "下载失败" << "无法连接更新服务器" << true;
    QTest::newRow("server gone midway") << "cutShort" << "下载失败" << "与服务器的连接中断了" << true;
    QTest::newRow("file missing on the server") << "missing" << "下载失败" << "服务器上没有这个文件" << true;
    QTest::newRow("damaged archive") << "damaged" << "下载失败" << "服务器上的文件已损坏" << false;
    QTest::newRow("unsigned list") << "unsigned" << "安装失败" << "更新服务器不可信" << false;
    QTest::newRow("disk full") << "diskFull" << "安装失败" << "磁盘空间不足" << false;
}

void tst_OnlineSetupCauses::resultNamesTheCause()
{
    QFETCH(QString, failure);
    QFETCH(QString, headline);
    QFETCH(QString, cause);
    QFETCH(bool, redownload);
    const QString archive = f->bucketPath(QStringLiteral("Windows/data/a.txt.zip"));
    if (failure == QLatin1String("noServer")) {
        f->server.stop();
    } else if (failure == QLatin1String("cutShort")) {
        QMap<QString, QByteArray> zips;
        // Called for the archives it puts into zips; the returned list is not needed. The lookup
        // below gives an empty array for an unknown path, so the key must match exactly.
        HxSetupFixture::fileList(v2, &zips);
        f->server.addRoute("GET", archive,
                           HxTestHttpResponse(200, zips.value(QStringLiteral("Windows/data/a.txt.zip")))
                               .withCloseAfter(20));
    } else if (failure == QLatin1String("missing")) {
        f->server.addRoute("GET", archive, HxTestHttpResponse(404));
    } else if (failure == QLatin1String("damaged")) {
        f->serve(QStringLiteral("Windows/data/a.txt.zip"), "not the archive the list describes");
    } else if (failure == QLatin1String("unsigned")) {
        f->publicKey.clear();
    } else if (failure == QLatin1String("diskFull")) {
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                        QStringLiteral("-o"), QStringLiteral("size=2m"),
                                                        QStringLiteral("tmpfs"), f->root})
            != 0)
            QSKIP("mounting a small file system needs root");
        // Recorded right after the mount succeeds, so cleanup() unmounts even if a later step
        // fails. The mount hides what init() installed under the root, hence the second install.
        m_mounted = f->root;
        old = f->install(QStringLiteral("1.0"), HxSetupFixture::version("one\n", QStringLiteral(HX_RECORDER)));
        QByteArray big(3 * 1024 * 1024, 0);
        // Noise hardly compresses, so the 3 MiB file stays larger than the 2 MiB file system even
        // when zipped. The fixed seed repeats the same bytes each run: 11 becomes 3548745448 after
        // wrapping at 32 bits, whose top byte is 211. The top byte is used because the low bits of
        // such a generator repeat quickly.
        quint32 x = 11;
        for (char &c : big) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        f->publish(HxSetupFixture::version(big, QStringLiteral(HX_RECORDER)));
    }

    MainWindow window;
    start(window);
    auto *stack = window.centralWidget()->findChild<QStackedLayout *>();
    // Page 1 is the result page. The macro keeps the event loop running while it polls, which the
    // update needs to make progress in this process.
    QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 1, 60000);
    QCOMPARE(textOf(&window, "setupTipLabel"), headline);
    QVERIFY(shown(&window, "reasonLabel"));
    QCOMPARE(textOf(&window, "reasonLabel"), cause);
    QCOMPARE(textOf(&window, "finisheBtn"), redownload ? QStringLiteral("重新下载") : QStringLiteral("确认"));
    QCOMPARE(shown(&window, "cancelBtn"), redownload);
    // The line fits the page: nothing of it is cut off.
    auto *reason = window.findChild<QLabel *>(QStringLiteral("reasonLabel"));
    QVERIFY(reason->width() >= reason->sizeHint().width());
    QVERIFY(window.rect().contains(reason->mapTo(&window, reason->rect().bottomRight())));
}

// A server that goes silent after a few bytes: the status line says it is
// being waited for, and for how long, well before the watchdog gives up.
void tst_OnlineSetupCauses::silentServerIsShownWhileWaitedFor()
{
    QMap<QString, QByteArray> zips;
    HxSetupFixture::fileList(v2, &zips);
    f->server.addRoute("GET", f->bucketPath(QStringLiteral("Windows/data/a.txt.zip")),
                       HxTestHttpResponse(200, zips.value(QStringLiteral("Windows/data/a.txt.zip")))
                           .withStallAfter(20));
    MainWindow window;
    start(window);
    auto *status = window.findChild<QLabel *>(QStringLiteral("setupingLable"));
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("服务器没有响应，已等待")), 15000);
    // Kept to prove the text changes. The next check also demands the same opening words, so
    // switching to another message does not pass as counting on.
    const QString first = status->text();
    // It counts on while nothing comes.
    QTRY_VERIFY_WITH_TIMEOUT(status->text() != first && status->text().startsWith(QStringLiteral("服务器没有响应")),
                             5000);
    // Still page 0: the wait is reported during the update, not as its result.
    QCOMPARE(window.centralWidget()->findChild<QStackedLayout *>()->currentIndex(), 0);
    const QImage picture = window.grab().toImage();
    QVERIFY(!picture.isNull());
}

QTEST_MAIN(tst_OnlineSetupCauses)
#include "tst_onlinesetupcauses.moc"
