/*
 * Loads a QML page into a fresh QQuickView for each test and drives the staff list in it with
 * mouse clicks and with property writes on the page's kernel object. init() makes t1 both the
 * current user and the active pusher, fill() then adds four rows through the list handler, and the
 * tests look up rows and their parts by user ID and object name. The helpers reach everything
 * through m_view, so they work only between init() and cleanup().
 */
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The staff list of the administration board, as the module shows it:
// mentions from a head click, the exchange button of the active pusher's client.
class tst_ChatTeacherView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Destroys the window and its engine, so kernel properties written by one test do not reach
    // the next.
    void cleanup() { m_view.reset(); }

    void headClickMentionsOthersOnly();
    void exchangeButtonShowsInThePushersClientOnly_data();
    void exchangeButtonShowsInThePushersClientOnly();
    void exchangeClickWaitsUntilTheKernelResets();
    void pusherOnTopWithTheMicrophoneMark();

private:
    QObject *kernel() const { return m_view->rootObject()->property("kernel").value<QObject *>(); }
    QObject *handler() const { return kernel()->property("teacherListViewHandler").value<QObject *>(); }
    QQuickItem *teacherView() const { return m_view->rootObject()->property("view").value<QQuickItem *>(); }
    QQuickItem *row(const QString &userID) const;
    QQuickItem *part(const QString &userID, const char *name) const;
    void click(QQuickItem *item);
    void fill();

    // Declared before m_view and so destroyed after it; the folder is still there while a view
    // closes.
    QTemporaryDir m_data;
    std::unique_ptr<QQuickView> m_view;
};

void tst_ChatTeacherView::initTestCase()
{
    // A failure here skips all tests; without the variable the import path in init() would be just
    // "/imports".
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
    qputenv("HX_DATA_PATH", m_data.path().toUtf8());
}

void tst_ChatTeacherView::init()
{
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(320, 200);
    // The module's files come with its plugin, so the module is imported first.
    m_view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/teacherview.qml")));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().value(0).toString()));
    QVERIFY(teacherView());
    m_view->show();
    // Mouse clicks are sent to the window, so it has to be on screen before a test starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Tests that need another pusher overwrite activePusher after fill().
    kernel()->setProperty("userID", "t1");
    kernel()->setProperty("activePusher", "t1");
}

void tst_ChatTeacherView::fill()
{
    const auto teacher = [](const QString &id, const QString &type) {
        return QVariantMap {{"userID", id}, {"userName", "N" + id}, {"userType", type}, {"messageID", 1}};
    };
    // The slot is looked up by name at run time; a wrong name or argument type makes invokeMethod
    // return false.
    QVERIFY(
        QMetaObject::invokeMethod(handler(), "slotAppendData",
                                  Q_ARG(QVariantList,
                                        (QVariantList {teacher("t2", "teacher"), teacher("t1", "teacher"),
                                                       teacher("t3", "assistant"), teacher("t4", "host")}))));
    // t4 is the last record handed over. Four rows of 44 would take 176, but the height has to
    // settle at 132.
    QTRY_VERIFY(row("t4"));
    // Three rows high at most, once its growth has run.
    QTRY_COMPARE(teacherView()->height(), 3 * 44.0);
}

QQuickItem *tst_ChatTeacherView::row(const QString &userID) const
{
    auto *list = teacherView()->findChild<QQuickItem *>("teacherListView");
    // A list view parents its rows to its contentItem. A child without chatUserID yields an empty
    // string and matches no user.
    const QList<QQuickItem *> items = list->property("contentItem").value<QQuickItem *>()->childItems();
    for (QQuickItem *item : items) {
        if (item->property("chatUserID").toString() == userID)
            return item;
    }
    return nullptr;
}

QQuickItem *tst_ChatTeacherView::part(const QString &userID, const char *name) const
{
    QQuickItem *item = row(userID);
    return item ? item->findChild<QQuickItem *>(name) : nullptr;
}

void tst_ChatTeacherView::click(QQuickItem *item)
{
    QVERIFY(item);
    // Scene coordinates are the window's coordinates, which mouseClick expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void tst_ChatTeacherView::headClickMentionsOthersOnly()
{
    fill();
    // QQuickItem itself has no such signal, so the spy connects by its string signature.
    QSignalSpy mention(teacherView(), SIGNAL(signalAtTheTeacher(QString, QString)));
    click(part("t2", "headImage"));
    QTRY_COMPARE(mention.size(), 1);
    QCOMPARE(mention.first(), (QList<QVariant> {"Nt2", "t2"}));
    click(part("t1", "headImage")); // this user
    // A signal that must not come cannot be awaited, so a wrong one gets 50 ms to show up.
    QTest::qWait(50);
    QCOMPARE(mention.size(), 1);
    QCOMPARE(teacherView()->property("count").toInt(), 4);
}

void tst_ChatTeacherView::exchangeButtonShowsInThePushersClientOnly_data()
{
    QTest::addColumn<QString>("pusher");
    // The digits follow the ID order, not the order on screen: "0101" means t2 and t4 have the
    // button, while t1, the pusher itself, and t3, the assistant, do not.
    QTest::addColumn<QString>("shown"); // the rows t1..t4 with a visible button
    QTest::newRow("this user pushes") << "t1"
                                      << "0101";
    QTest::newRow("another pushes") << "t2"
                                    << "0000";
    QTest::newRow("nobody pushes") << ""
                                   << "0000";
}

void tst_ChatTeacherView::exchangeButtonShowsInThePushersClientOnly()
{
    QFETCH(QString, pusher);
    QFETCH(QString, shown);
    fill();
    // Written after fill(), so rows that already exist have to follow the change from t1.
    kernel()->setProperty("activePusher", pusher);
    QString got;
    for (const char *id : {"t1", "t2", "t3", "t4"})
        got += part(id, "exchangeButton")->isVisible() ? '1' : '0';
    QCOMPARE(got, shown);
}

void tst_ChatTeacherView::exchangeClickWaitsUntilTheKernelResets()
{
    fill();
    QSignalSpy exchange(teacherView(), SIGNAL(signalExchangeMicrophone(QString, QString, QString)));
    QQuickItem *button = part("t2", "exchangeButton");
    // The leading ">" matters: it keeps this text from also matching "wait to exchange".
    QVERIFY(button->property("text").toString().contains(">exchange</a>"));
    click(button);
    QTRY_COMPARE(exchange.size(), 1);
    QCOMPARE(exchange.first(), (QList<QVariant> {"Nt2", "t2", "teacher"}));
    QTRY_VERIFY(button->property("text").toString().contains(">wait to exchange</a>"));
    // Only the clicked row changes its text.
    QVERIFY(part("t4", "exchangeButton")->property("text").toString().contains(">exchange</a>"));
    // While the exchange runs the buttons are off; its end resets every text.
    kernel()->setProperty("isExchangingMicrophone", true);
    // Read without waiting: the button has to follow the kernel's property at once.
    QVERIFY(!button->isEnabled());
    QVERIFY(button->property("text").toString().contains("color:#484d5c"));
    kernel()->setProperty("isExchangingMicrophone", false);
    QTRY_VERIFY(button->property("text").toString().contains(">exchange</a>"));
    QVERIFY(button->isEnabled());
}

void tst_ChatTeacherView::pusherOnTopWithTheMicrophoneMark()
{
    fill();
    // fill() adds t2 first, so t1 is on top only because it is the pusher.
    QCOMPARE(row("t1")->y(), 0.0); // moved up from row 1
    QVERIFY(row("t2")->y() > 0);
    QVERIFY(part("t1", "microphoneMark")->isVisible());
    QVERIFY(!part("t2", "microphoneMark")->isVisible());
    // Changing the pusher in a filled list brings the last row to the top and moves the mark with
    // it.
    kernel()->setProperty("activePusher", "t4");
    QTRY_COMPARE(row("t4")->y(), 0.0);
    QVERIFY(part("t4", "microphoneMark")->isVisible());
    QVERIFY(!part("t1", "microphoneMark")->isVisible());
}

// QQuickView needs a GUI application, which this macro creates.
QTEST_MAIN(tst_ChatTeacherView)
#include "tst_chatteacherview.moc"
