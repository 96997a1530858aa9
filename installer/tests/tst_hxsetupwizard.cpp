// The wizard's pages seen from inside: texts per status and result, the
// close button per status, the Chinese catalogue. Driven through the update's
// own signals; the window behaviour under a real X server is in
// tst_onlinesetupwindow.
#include "hxgiveuppage.h"
#include "hxsetupfinishedpage.h"
#include "hxsetuppage.h"
#include "hxtitlebar.h"
#include "hxupdate.h"
#include "mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTranslator>

// Most tests build their own MainWindow, so no page or status carries over between them; only the
// translator is shared. Child widgets are found by object name, so renaming one in the wizard
// makes findChild return null here.
class tst_HxSetupWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowIsFramelessAndFixed();
    void statusTextAndCloseButton_data();
    void statusTextAndCloseButton();
    void progressShowsPercent();
    void resultPerCode_data();
    void resultPerCode();
    void giveUpDialog();
    void catalogueHoldsEveryText();
    void looksAsMeant();

private:
    // A member because installTranslator() does not take ownership: it must live as long as the
    // tests use its texts.
    QTranslator m_translator;
};

// Runs once before all tests, and a failure here skips them. The translator must be installed
// before the first MainWindow is built, as the expected texts are the Chinese ones.
void tst_HxSetupWizard::initTestCase()
{
    // Registers the resources by hand, which Qt needs when they are linked in from a static
    // library. The catalogue is then loaded from the :/ path.
    Q_INIT_RESOURCE(onlinesetup);
    Q_INIT_RESOURCE(translation);
    QVERIFY(m_translator.load(QStringLiteral(":/translation/update_zh.qm")));
    QApplication::installTranslator(&m_translator);
}

void tst_HxSetupWizard::windowIsFramelessAndFixed()
{
    MainWindow window;
    QCOMPARE(window.size(), QSize(600, 450));
    // Equal minimum and maximum sizes are what stop the window from being resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    auto *page = window.findChild<HxSetUpPage *>();
    // The window is not shown in this test, so isVisible() would be false for both pages.
    // isVisibleTo() tells whether a page would show once the window does.
    QVERIFY(page && page->isVisibleTo(&window));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("bigTextLabel"))->text(), QStringLiteral("研读桌"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("littleTextlabel"))->text(),
             QStringLiteral("更流畅，更轻巧，更稳定"));
    QVERIFY(!window.findChild<HxSetUpFinishedPage *>()->isVisibleTo(&window));
}

// The close button works during both download statuses and is off, with its own icon, from
// unpacking on.
void tst_HxSetupWizard::statusTextAndCloseButton_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closeEnabled");
    QTest::addColumn<QString>("icon");
    QTest::newRow("list") << 1 << "正在下载补丁，请稍后..." << true << ":/icon/close-button.png";
    QTest::newRow("archives") << 2 << "正在下载补丁，请稍后..." << true << ":/icon/close-button.png";
    QTest::newRow("unpacking") << 3 << "解压中，请稍后..." << false << ":/icon/close-button-disabled.png";
    QTest::newRow("installing") << 4 << "正在安装，请稍后..." << false << ":/icon/close-button-disabled.png";
}

void tst_HxSetupWizard::statusTextAndCloseButton()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, closeEnabled);
    QFETCH(QString, icon);
    MainWindow window;
    auto *page = window.findChild<HxSetUpPage *>();
    // The order matters: with 37 set first, the "0%" expected below proves that a new status
    // resets the percentage. The checks follow without an event loop pass, so the pages must react
    // at once.
    emit window.update()->percentChanged(37);
    emit window.update()->statusChanged(HxUtils::Status(status));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("setupingLable"))->text(), text);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("progressPercentLabel"))->text(), QStringLiteral("0%"));
    auto *titleBar = page->findChild<HxTitleBar *>();
    QCOMPARE(titleBar->findChild<QPushButton *>(QStringLiteral("closeBtn"))->isEnabled(), closeEnabled);
    QCOMPARE(titleBar->closeIcon(), icon);
}

void tst_HxSetupWizard::progressShowsPercent()
{
    MainWindow window;
    auto *page = window.findChild<HxSetUpPage *>();
    emit window.update()->percentChanged(37);
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("progressPercentLabel"))->text(),
             QStringLiteral("37%"));
    auto *slider = page->findChild<QSlider *>(QStringLiteral("progressBar"));
    QCOMPARE(slider->value(), 37);
    // The slider only displays progress; being disabled, it cannot be dragged by the user.
    QVERIFY(!slider->isEnabled());
}

// The redownload column tells which signal the finish button must send. Code 7 stands for a value
// without a row of its own and must look like a failed setup, the same as 1, 3 and 4.
void tst_HxSetupWizard::resultPerCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<bool>("cancelShown");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<bool>("redownload");
    QTest::newRow("0") << 0 << "更新成功" << true << "立即体验" << false;
    QTest::newRow("1") << 1 << "安装失败" << false << "确认" << false;
    QTest::newRow("2") << 2 << "下载失败" << true << "重新下载" << true;
    QTest::newRow("3") << 3 << "安装失败" << false << "确认" << false;
    QTest::newRow("4") << 4 << "安装失败" << false << "确认" << false;
    QTest::newRow("other") << 7 << "安装失败" << false << "确认" << false;
}

void tst_HxSetupWizard::resultPerCode()
{
    QFETCH(int, code);
    QFETCH(QString, tip);
    QFETCH(bool, cancelShown);
    QFETCH(QString, finish);
    QFETCH(bool, redownload);
    MainWindow window;
    // The window has to be on screen, because isVisible() and the mouse click below depend on it.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Failures come in through the update's signal. For code 0 the result is set on the page
    // directly, and slotShowPage(1) brings the finished page up.
    if (code != 0) {
        emit window.update()->sig_updateFinished(false, HxUtils::ErrorCode(code));
    } else {
        window.findChild<HxSetUpFinishedPage *>()->setResult(0);
        window.slotShowPage(1);
    }
    auto *page = window.findChild<HxSetUpFinishedPage *>();
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("setupTipLabel"))->text(), tip);
    auto *cancel = page->findChild<QPushButton *>(QStringLiteral("cancelBtn"));
    auto *finishButton = page->findChild<QPushButton *>(QStringLiteral("finisheBtn"));
    QCOMPARE(cancel->isVisible(), cancelShown);
    QCOMPARE(finishButton->text(), finish);
    QVERIFY(!page->findChild<QLabel *>(QStringLiteral("resultIcon"))->pixmap()->isNull());

    // The spies must exist before the click. Exactly one of the two signals may come: code 2 gives
    // one sigReDownload and no sigClosedClicked, and the other codes give the reverse.
    QSignalSpy reDownload(page, &HxSetUpFinishedPage::sigReDownload);
    QSignalSpy closed(page, &HxSetUpFinishedPage::sigClosedClicked);
    QTest::mouseClick(finishButton, Qt::LeftButton);
    QCOMPARE(reDownload.count(), redownload ? 1 : 0);
    QCOMPARE(closed.count(), redownload ? 0 : 1);
}

void tst_HxSetupWizard::giveUpDialog()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *page = window.findChild<HxSetUpPage *>();
    auto *close = page->findChild<HxTitleBar *>()->findChild<QPushButton *>(QStringLiteral("closeBtn"));
    // The click has to return while the dialog is open, since the rest of the test works on the
    // open dialog.
    QTest::mouseClick(close, Qt::LeftButton);
    HxGiveUpPage *dialog = nullptr;
    // The active window is tried first, but activation depends on the window system, so the lambda
    // also walks all top-level widgets. It may set dialog to a hidden one on the way, yet it
    // returns true only for a visible one, and QTRY_VERIFY repeats the search until then.
    QTRY_VERIFY((dialog = qobject_cast<HxGiveUpPage *>(QApplication::activeWindow())) != nullptr || [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<HxGiveUpPage *>(top)) && top->isVisible())
                return true;
        return false;
    }());
    QCOMPARE(dialog->size(), QSize(560, 224));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("tipTextLabel"))->text(),
             QStringLiteral("确认放弃更新吗?"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("cancelBtn"))->text(), QStringLiteral("取消"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("accepteBtn"))->text(), QStringLiteral("确认"));
    QVERIFY(
        !dialog->findChild<HxTitleBar *>()->findChild<QPushButton *>(QStringLiteral("minBtn"))->isVisible());

    // A second close while it is open shows nothing new.
    QTest::mouseClick(close, Qt::LeftButton);
    int shown = 0;
    // Each visible give-up dialog adds 1, so a second one would make the sum 2.
    for (QWidget *top : QApplication::topLevelWidgets())
        shown += qobject_cast<HxGiveUpPage *>(top) && top->isVisible();
    QCOMPARE(shown, 1);

    // Closing the dialog by its title bar must count as cancelling, once, and hide it.
    QSignalSpy cancelled(dialog, &HxGiveUpPage::sig_cancel);
    QTest::mouseClick(dialog->findChild<HxTitleBar *>()->findChild<QPushButton *>(QStringLiteral("closeBtn")),
                      Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QTRY_VERIFY(!dialog->isVisible());
}

// Asks the translator directly, so texts that no other test brings up are covered too. A row holds
// context, source text and translation. The source must match to the letter: "Cancel" and "cancel"
// are separate entries in separate contexts. An entry that is not found gives an empty string and
// fails the comparison.
void tst_HxSetupWizard::catalogueHoldsEveryText()
{
    const QList<QStringList> table = {
        {"MainWindow", "Downloading, please waiting...", "正在下载补丁，请稍后..."},
        {"MainWindow", "Installing, please waiting...", "正在安装，请稍后..."},
        {"MainWindow", "Unzipping, please waiting...", "解压中，请稍后..."},
        {"HxGiveUpPage", "Accept", "确认"},
        {"HxGiveUpPage", "Cancel", "取消"},
        {"HxGiveUpPage", "Sure give up update?", "确认放弃更新吗?"},
        {"HxSetUpFinishedPage", "Immediate experience", "立即体验"},
        {"HxSetUpFinishedPage", "cancel", "取消"},
        {"HxSetUpFinishedPage", "close", "确认"},
        {"HxSetUpFinishedPage", "download fail", "下载失败"},
        {"HxSetUpFinishedPage", "redownload", "重新下载"},
        {"HxSetUpFinishedPage", "setup fail", "安装失败"},
        {"HxSetUpFinishedPage", "setup success", "更新成功"},
        {"HxSetUpPage", "More fluent, dexterous, stable", "更流畅，更轻巧，更稳定"},
        {"HxSetUpPage", "Mivon live", "研读桌"},
    };
    for (const QStringList &row : table)
        QCOMPARE(m_translator.translate(row[0].toLatin1(), row[1].toUtf8()), row[2]);
}

// What the eye sees under X: the whole "100%", a new-download button whose
// text stands out from its orange, and a close button the give-up dialog's
// white does not swallow.
void tst_HxSetupWizard::looksAsMeant()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *page = window.findChild<HxSetUpPage *>();
    auto *percent = page->findChild<QLabel *>(QStringLiteral("progressPercentLabel"));
    // The longest status line there is, beside the widest percentage.
    for (const QString &status : {QStringLiteral("正在下载补丁，请稍后..."),
                                  QStringLiteral("服务器没有响应，已等待 28 秒..."),
                                  QStringLiteral("服务器没有响应，已等待 28 秒... 服务器没有响应，已等待 28 秒...")}) {
        page->setStatusText(status);
        page->setProgress(100);
        // Lets the layout settle for the new texts; before that, width() could still be the old
        // one.
        QApplication::processEvents();
        // Measured in the label's own font, so the check holds whatever font the machine has.
        const int needed = percent->fontMetrics().horizontalAdvance(QStringLiteral("100%"));
        QVERIFY2(percent->width() >= needed, qPrintable(QStringLiteral("%1 < %2 beside \"%3\"")
                                                            .arg(percent->width())
                                                            .arg(needed)
                                                            .arg(status)));
        // The label may be wide enough and still be pushed out of the window by a long status, so
        // its corner is checked in window coordinates as well.
        QVERIFY(window.rect().contains(percent->mapTo(&window, percent->rect().bottomRight())));
    }
    // Set HX_DUMP to keep pictures for looking at. The result of save() is ignored, so a missing
    // folder does not fail the test.
    if (qEnvironmentVariableIsSet("HX_DUMP"))
        window.grab().toImage().save(QStringLiteral("/tmp/instexp/progress.png"));

    emit window.update()->sig_updateFinished(false, HxUtils::DownloadError);
    auto *finished = window.findChild<HxSetUpFinishedPage *>();
    QTRY_VERIFY(finished->isVisible());
    // The new-download button stands out from the page around it as the
    // white one does, not as a disabled one would; once the page is laid out.
    auto *redownload = finished->findChild<QPushButton *>(QStringLiteral("finisheBtn"));
    QVERIFY(redownload->isEnabled());
    // Holds the last measurement outside the lambda, so that the failure message can show both
    // colours and their distance.
    QString seen;
    // Compares a point 6 pixels inside the button's top left corner with one 8 pixels above its
    // top edge. grab() gives device pixels, hence the ratio: with a ratio of 2 and a button at
    // (100, 200), the points are (212, 412) and (212, 384).
    const auto standsOut = [&] {
        const QImage result = window.grab().toImage();
        if (qEnvironmentVariableIsSet("HX_DUMP"))
            result.save(QStringLiteral("/tmp/instexp/result.png"));
        const QRect button(redownload->mapTo(&window, QPoint(0, 0)), redownload->size());
        const qreal ratio = result.devicePixelRatio();
        const QColor inside
            = result.pixelColor(QPointF(QPointF(button.left() + 6, button.top() + 6) * ratio).toPoint());
        const QColor around
            = result.pixelColor(QPointF(QPointF(button.left() + 6, button.top() - 8) * ratio).toPoint());
        // The sum of the three channel differences, from 0 to 765. White against a grey of 225
        // gives 3 * 30 = 90, which just passes.
        const int distance = qAbs(inside.red() - around.red()) + qAbs(inside.green() - around.green())
            + qAbs(inside.blue() - around.blue());
        seen = QStringLiteral("button %1, page %2: %3").arg(inside.name(), around.name()).arg(distance);
        return distance >= 90;
    };
    // Grabs again on each try, since the first pictures may be taken before the page has its final
    // layout.
    QTRY_VERIFY2(standsOut(), qPrintable(seen));

    auto *close = page->findChild<HxTitleBar *>()->findChild<QPushButton *>(QStringLiteral("closeBtn"));
    // The close button belongs to the progress page, so that page must be in front again before
    // the click.
    window.slotShowPage(0);
    QTest::mouseClick(close, Qt::LeftButton);
    HxGiveUpPage *dialog = nullptr;
    // dialog can be used only after the lambda has returned true; until then it may be null or
    // point to a hidden dialog.
    QTRY_VERIFY([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<HxGiveUpPage *>(top)) && top->isVisible())
                return true;
        return false;
    }());
    // Its close button shows on the white: dark pixels in the button's square,
    // once the dialog is laid out.
    auto *dialogClose = dialog->findChild<HxTitleBar *>()->findChild<QPushButton *>(QStringLiteral("closeBtn"));
    QVERIFY(dialogClose->isVisible());
    int dark = 0;
    // Counts the pixels darker than middle grey within the button, in device pixels: a 20 by 20
    // button at a ratio of 2 is scanned as 40 by 40. QRect's bottom() and right() are the last row
    // and column inside, hence <= in the loops.
    const auto darkPixels = [&] {
        const QImage giveUp = dialog->grab().toImage();
        if (qEnvironmentVariableIsSet("HX_DUMP"))
            giveUp.save(QStringLiteral("/tmp/instexp/giveup.png"));
        const qreal dialogRatio = giveUp.devicePixelRatio();
        const QRect square(QPointF(QPointF(dialogClose->mapTo(dialog, QPoint(0, 0))) * dialogRatio).toPoint(),
                           dialogClose->size() * dialogRatio);
        // Start again on each try, or the counts of several tries would add up to 10.
        dark = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                dark += qGray(giveUp.pixel(x, y)) < 128;
        return dark;
    };
    QTRY_VERIFY2(darkPixels() >= 10, qPrintable(QString::number(dark)));
    dialog->close();
}

// Makes a full QApplication, which widgets need; a display or an offscreen platform must be there.
QTEST_MAIN(tst_HxSetupWizard)
#include "tst_hxsetupwizard.moc"
