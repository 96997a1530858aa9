// The wizard seen from inside: its frame, its pages and texts in both
// languages, and what confirming does with an installation or without one.
// The real program under an X server is in tst_uninstall.
#include "hxfinishedpage.h"
#include "hxinitalpage.h"
#include "hxtitlebar.h"
#include "hxuninstall.h"
#include "hxuninstallfixture.h"
#include "hxuninstallingpage.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

// The search goes through all descendants, so widgets on pages that are not showing are found as
// well. A wrong name is printed before the null pointer goes back to the caller.
template<typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no child" << name;
    return found;
}

// Labels are tried before buttons. A name that fits neither gives a text that no row expects, so
// the comparison fails and shows it.
QString textOf(QWidget *window, const char *name)
{
    if (auto *label = window->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *button = window->findChild<QPushButton *>(QLatin1String(name)))
        return button->text();
    return QStringLiteral("<missing>");
}

// 0 is the question, 1 the progress and 2 the end, in the order that the first test checks by
// type.
int currentPage(MainWindow &window)
{
    return window.centralWidget()->findChild<QStackedLayout *>()->currentIndex();
}

} // namespace

class tst_UninstallWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowIsFramelessAndFixed();
    void texts_data();
    void texts();
    void confirmingRemovesAndFillsTheProgress();
    void withoutAnEntryTheDonePageSaysNothingWasRemoved();
    void cancelQuits();
};

void tst_UninstallWizard::windowIsFramelessAndFixed()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(600, 380));
    // Equal smallest and largest sizes are what keeps the window from being resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    auto *stack = window.centralWidget()->findChild<QStackedLayout *>();
    QCOMPARE(stack->count(), 3);
    QVERIFY(qobject_cast<HxInitalPage *>(stack->widget(0)));
    QVERIFY(qobject_cast<HxUninstallingPage *>(stack->widget(1)));
    QVERIFY(qobject_cast<HxFinishedPage *>(stack->widget(2)));
    // The trash picture stands by its own width left of x = 500.
    const QPixmap trash(QStringLiteral(":/icon/trash.png"));
    QVERIFY(!trash.isNull());
    int pictures = 0;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        // A label without a picture has a null pixmap, whose cache key is 0. The size then leaves
        // out pictures other than the trash.
        if (label->pixmap(Qt::ReturnByValue).cacheKey() && label->size() == trash.size()) {
            // A picture 200 wide, for example, would have to stand at x = 300, so its right edge
            // meets x = 500.
            QCOMPARE(label->pos(), QPoint(500 - trash.width(), 0));
            ++pictures;
        }
    }
    // The count keeps the loop from passing when no label matched at all.
    QCOMPARE(pictures, 2);
    for (const char *name : {"cancelBtn", "beginUninstallBtn"})
        QCOMPARE(child<QPushButton>(&window, name)->size(), QSize(120, 40));
    QCOMPARE(child<QPushButton>(&window, "exitBtn")->size(), QSize(210, 40));
}

void tst_UninstallWizard::texts_data()
{
    QTest::addColumn<bool>("chinese");
    // The order of the texts has to follow the array of widget names in texts(), as the two are
    // matched by position alone.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("source texts") << false
                                  << QStringList {"Are you sure",
                                                  "uninstall hx live?",
                                                  "cancel",
                                                  "uninstall",
                                                  "uninstalling...",
                                                  "va vire already uninstall",
                                                  "We are constantly improving. Welcome to use again hx live",
                                                  "uninstall finished"};
    QTest::newRow("catalogue") << true
                               << QStringList {"您确定要",
                                               "卸载“研读桌”吗？",
                                               "取消",
                                               "卸载",
                                               "卸载中...",
                                               "研读桌已卸载",
                                               "我们不断改进中，欢迎再次使用研读桌",
                                               "卸载完成"};
}

void tst_UninstallWizard::texts()
{
    QFETCH(bool, chinese);
    QFETCH(QStringList, expected);
    QTranslator translator;
    if (chinese) {
        MainWindow resources; // the catalogue lives in the wizard's resources
        QVERIFY(translator.load(QStringLiteral(":/translation/uninstall_zh.qm")));
        // Installed before the window under test is built, so that its texts can be looked up in
        // the catalogue from the start.
        QApplication::installTranslator(&translator);
    }
    MainWindow window;
    QCOMPARE(window.windowTitle(), chinese ? QStringLiteral("卸载研读桌") : QStringLiteral("Uninstall hx live"));
    const char *names[] = {"tipLabel1",         "tipLabel2",   "cancelBtn",      "beginUninstallBtn",
                           "uninstallingLabel", "toptipLabel", "bottomtipLabel", "exitBtn"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(textOf(&window, names[i]), expected.at(i));
    // The progress label has no text until a removal reports its first percent.
    QCOMPARE(textOf(&window, "progressLabel"), QString());
    QApplication::removeTranslator(&translator);
}

void tst_UninstallWizard::confirmingRemovesAndFillsTheProgress()
{
    HxUninstallFixture f;
    f.layOut();
    // Data beside the programs, so that the slider has steps to show.
    for (int i = 0; i < 8; ++i)
        QVERIFY(HxUninstallFixture::write(f.folder + QStringLiteral("/Windows/media/%1.bin").arg(i),
                                          QByteArray(2 << 20, 'm')));
    f.registerInstallation();
    MainWindow window;
    window.setUninstallDir(f.folder);
    window.show();
    QStringList shown;
    auto *label = child<QLabel>(&window, "progressLabel");
    // Connected after the window was built. Slots run in the order they were connected, so the
    // window's own has already set the label when its text is noted here.
    connect(window.engine(), &HxUninstall::percentChanged, label, [&] { shown.append(label->text()); });
    QTest::mouseClick(child<QPushButton>(&window, "beginUninstallBtn"), Qt::LeftButton);
    // The click returns while the removal is still going on, so the progress page can be seen
    // right after it.
    QCOMPARE(currentPage(window), 1);
    QTRY_COMPARE_WITH_TIMEOUT(currentPage(window), 2, 20000);
    QVERIFY(!QFileInfo::exists(f.folder));
    QCOMPARE(child<QSlider>(&window, "progressBar")->value(), 99); // the slider's end
    QCOMPARE(label->text(), QStringLiteral("100%"));
    QVERIFY2(shown.size() >= 5, qPrintable(shown.join(QLatin1Char(' '))));
    QVERIFY(child<QLabel>(&window, "leftBehindLabel")->isHidden());
}

// The program files are laid out but never registered, so the engine has to refuse.
void tst_UninstallWizard::withoutAnEntryTheDonePageSaysNothingWasRemoved()
{
    HxUninstallFixture f;
    f.layOut();
    QTranslator translator;
    {
        MainWindow resources; // the catalogue lives in the wizard's resources
        QVERIFY(translator.load(QStringLiteral(":/translation/uninstall_zh.qm")));
    }
    QApplication::installTranslator(&translator);
    MainWindow window;
    window.setUninstallDir(f.folder);
    window.show();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QPushButton>(&window, "beginUninstallBtn"), Qt::LeftButton);
    QTRY_COMPARE(currentPage(window), 2);
    // Even a refusal known at once keeps the progress page up for half a second, so that it does
    // not merely flash by. The upper bound catches a wait that is far too long.
    QVERIFY(clock.elapsed() >= 500 && clock.elapsed() < 3000);
    auto *left = child<QLabel>(&window, "leftBehindLabel");
    QVERIFY(left->isVisibleTo(&window));
    QCOMPARE(left->text(), QStringLiteral("此处未找到安装，未删除任何内容。"));
    // The headline does not claim a removal that did not happen.
    QCOMPARE(textOf(&window, "toptipLabel"), QStringLiteral("未找到研读桌"));
    QVERIFY(!child<QLabel>(&window, "bottomtipLabel")->isVisibleTo(&window));
    QCOMPARE(textOf(&window, "exitBtn"), QStringLiteral("关闭"));
    QApplication::removeTranslator(&translator);
    QVERIFY(QFileInfo::exists(f.app()));
}

void tst_UninstallWizard::cancelQuits()
{
    HxUninstallFixture f;
    f.layOut();
    f.registerInstallation();
    MainWindow window;
    window.setUninstallDir(f.folder);
    window.show();
    // Fires only once exec() below is running. A click made before that would ask an event loop to
    // quit that has not started, and the request would be lost.
    QTimer::singleShot(0,
                       [&] { QTest::mouseClick(child<QPushButton>(&window, "cancelBtn"), Qt::LeftButton); });
    // If the button does not end the loop, this does after ten seconds. The exit code 1 then fails
    // the comparison with 0 instead of letting the test hang.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(QFileInfo::exists(f.app()));
    QVERIFY(QFileInfo::exists(HxUninstallFixture::desktopLink()));
}

// The wizard is made of widgets, so this test needs a full QApplication, unlike the engine's own
// test.
QTEST_MAIN(tst_UninstallWizard)
#include "tst_uninstallwizard.moc"
