/*
 * Loads one QML component at a time into the fixture's view, finds its parts by object name,
 * clicks or types, and compares signals, web requests and visible state. Much of it checks one
 * rule: a control only asks, by signal or PUT request, and changes when its owner or a broker
 * message says so. The fixture is started once and shared by all cases, while the view is dropped
 * after each case and each data row. Students enter through addStudents into the kernel's list,
 * and gridOrder and openMenuOn work on what the board then shows.
 */
#include "chatqmlfixture.h"

#include <QQmlProperty>
#include <QTranslator>

// The small chat controls and the student board, offscreen, with the
// module's kernel against the broker and the web API.
class tst_ChatControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { f.view.reset(); }

    void checkBoxAndSpinBoxOnlyAsk();
    void faceDialogPages_data();
    void faceDialogPages();
    void atDialogFiltersAndKeys();
    void contextMenuEntries();
    void banDialogFollowsTheServer();

    void studentOrderFollowsHandsAndCalls();
    void studentSearch_data();
    void studentSearch();
    void countLineAndEmptyTip();
    void callEntryOnlyForPhones_data();
    void callEntryOnlyForPhones();
    void menuActionsReachTheServer();
    void menuActsOnTheChosenStudentOnly();
    void textsTranslated_data();
    void textsTranslated();

private:
    // Looked up on each call and not stored, so no test holds on to a handler of an earlier
    // kernel.
    QObject *students() const { return f.kernelPart("studentListViewHandler"); }
    void addStudents(const QVariantList &records);
    // The system defaults to a phone because the call entry is enabled only for phones;
    // menuActionsReachTheServer relies on this when it clicks that entry.
    static QVariantMap student(const QString &id, const QString &name, const QString &system = "Android");
    QStringList gridOrder() const;
    QObject *openMenuOn(const QString &userID);

    ChatQmlFixture f;
};

void tst_ChatControls::initTestCase()
{
    // Without the stage directory the run ends here, since no test function runs after a failed
    // initTestCase.
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
    QVERIFY(f.start());
}

QVariantMap tst_ChatControls::student(const QString &id, const QString &name, const QString &system)
{
    return {{"userID", id}, {"userName", name}, {"systemType", system}, {"messageID", 1}};
}

void tst_ChatControls::addStudents(const QVariantList &records)
{
    // The slot is found by name and exact argument type, and a mismatch makes invokeMethod return
    // false. A failed QVERIFY leaves only this helper; the calling test goes on.
    QVERIFY(QMetaObject::invokeMethod(students(), "slotAppendData", Q_ARG(QVariantList, records)));
}

void tst_ChatControls::checkBoxAndSpinBoxOnlyAsk()
{
    QVERIFY(f.load("HxCheckBox.qml", {{"text", "ban all"}, {"checked", true}}));
    // The signals are declared in QML and have no C++ member to point at, so the spies use the
    // string form.
    QSignalSpy asked(f.board(), SIGNAL(signalCheckedChanged(bool)));
    f.click(f.board());
    QCOMPARE(asked.size(), 1);
    // The signal carries the wanted state, the opposite of the one shown, while the box itself
    // stays checked until its owner changes the property.
    QCOMPARE(asked.first().first().toBool(), false);
    QVERIFY(f.board()->property("checked").toBool());

    QVERIFY(f.load("HxSpinBox.qml", {{"value", 60}, {"enabled", true}}));
    // Fetched after the second load, because f.board() now stands for the spin box and no longer
    // for the check box.
    QQuickItem *spin = f.board();
    QSignalSpy add(spin, SIGNAL(signalAdd(int)));
    QSignalSpy minus(spin, SIGNAL(signalMinus(int)));
    f.click(f.find("upButton"));
    QCOMPARE(add.size(), 0); // 60 is the top
    f.click(f.find("downButton"));
    QCOMPARE(minus.size(), 1);
    // One step is 5: from 60 the control asks for 55, and further down from 5 it asks for 10. Its
    // own value does not move in either case.
    QCOMPARE(minus.first().first().toInt(), 55);
    QCOMPARE(spin->property("value").toInt(), 60);
    // The test plays the owner here and moves the value to the lower end.
    spin->setProperty("value", 5);
    f.click(f.find("downButton"));
    QCOMPARE(minus.size(), 1); // 5 is the bottom
    f.click(f.find("upButton"));
    QCOMPARE(add.size(), 1);
    QCOMPARE(add.first().first().toInt(), 10);
    QCOMPARE(spin->property("value").toInt(), 5);
}

void tst_ChatControls::faceDialogPages_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<QList<int>>("faces");
    // 48 faces fill one page of 28 and leave 20 for the second.
    QTest::newRow("48 in pages of 28") << 48 << 28 << QList<int> {28, 20};
    // A total that divides evenly must not add an empty last page.
    QTest::newRow("equal counts") << 28 << 28 << QList<int> {28};
}

void tst_ChatControls::faceDialogPages()
{
    QFETCH(int, total);
    QFETCH(int, perPage);
    QFETCH(QList<int>, faces);
    QVERIFY(f.load("HxFaceDialog.qml", {{"totallCount", total}, {"onePageCount", perPage}}));
    QObject *dialog = f.boardObject();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // A popup shows its content in the window's overlay, outside the loaded item, so the searches
    // below start from the content item.
    QQuickItem *content = dialog->property("contentItem").value<QQuickItem *>();
    QList<int> got;
    // Looks for one page more than any row expects, so a surplus page would add a count and fail
    // the comparison.
    for (int page = 0; page < 3; ++page) {
        if (auto *grid = f.find(QStringLiteral("facePage%1").arg(page), content))
            got << grid->property("count").toInt();
    }
    QCOMPARE(got, faces);
    // The last face of the last page, and a click on it inserts its path.
    const int last = total - 1;
    QQuickItem *face = nullptr;
    QTRY_VERIFY((face = f.find(QStringLiteral("face_%1").arg(last), content)));
    QVERIFY(face);
    QSignalSpy inserted(dialog, SIGNAL(signalInsertFace(QString)));
    f.find("facePages", content)->setProperty("currentIndex", faces.size() - 1);
    QTRY_VERIFY(face->isVisible() && face->mapToScene(QPointF(0, 0)).x() >= 0);
    QTest::qWait(400); // the swipe settles
    f.click(face);
    QTRY_COMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().first().toString(),
             QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/icons/emoji/face_%1.png").arg(last));
    // Choosing a face also closes the dialog.
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_ChatControls::atDialogFiltersAndKeys()
{
    QVERIFY(f.load("HxAtDialog.qml", {{"inputText", ""}}));
    QObject *dialog = f.boardObject();
    QCOMPARE(dialog->property("visible").toBool(), false); // no rows yet
    QVariantList records;
    for (const char *name : {"zoe", "zhang wei", "anna", "bob", "carl", "dora", "eve", "fay"})
        records << student(QString("id_") + name, QString::fromUtf8(name));
    records << student("id_zs", QString::fromUtf8("张三"));
    addStudents(records);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QCOMPARE(dialog->property("count").toInt(), 9);
    // Each row is 44 high and the list stops growing at six rows: nine students give 264, two
    // matches further down give 88.
    QCOMPARE(dialog->property("height").toDouble(), 6 * 44.0);

    // Reads the names from the rows as shown, not from the model. A row the list has not created
    // yet gives "?", so the comparison is retried instead of reading through a null pointer.
    const auto names = [dialog] {
        auto *list = dialog->property("contentItem").value<QQuickItem *>();
        QStringList out;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            out << (row ? row->property("userName").toString() : QString("?"));
        }
        return out;
    };
    dialog->setProperty("inputText", "ZH"); // name or pinyin, any case
    QTRY_COMPARE(dialog->property("count").toInt(), 2);
    QCOMPARE(dialog->property("height").toDouble(), 2 * 44.0);
    QTRY_COMPARE(names(), (QStringList {"zhang wei", QString::fromUtf8("张三")}));
    // Typed text may match in the middle of the pinyin: "san" is found in zhangsan and in none of
    // the other names.
    dialog->setProperty("inputText", "san");
    QTRY_COMPARE(names(), QStringList {QString::fromUtf8("张三")});
    // With no match the dialog hides instead of showing an empty list.
    dialog->setProperty("inputText", "nobody");
    QTRY_COMPARE(dialog->property("visible").toBool(), false);

    dialog->setProperty("inputText", "a"); // anna, carl, dora, fay, zhang wei, 张三 (zhangsan)
    QTRY_COMPARE(dialog->property("count").toInt(), 6);
    QTRY_VERIFY(dialog->property("visible").toBool());
    QTRY_COMPARE(names().size(), 6); // shown
    QSignalSpy chosen(dialog, SIGNAL(signalItemClicked(QString, QString)));
    // The highlight starts on the first row, anna: down to carl, down to dora, up to carl. The
    // keys are passed in as function calls, so the dialog needs no keyboard focus for them.
    QMetaObject::invokeMethod(dialog, "keyDownPressed");
    QMetaObject::invokeMethod(dialog, "keyDownPressed");
    QMetaObject::invokeMethod(dialog, "keyUpPressed");
    QMetaObject::invokeMethod(dialog, "keyEnterOrReturnPressed");
    QCOMPARE(chosen.size(), 1);
    // The signal gives the name first and the id second.
    QCOMPARE(chosen.first(), (QList<QVariant> {"carl", "id_carl"}));
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

void tst_ChatControls::contextMenuEntries()
{
    QVERIFY(f.load("HxContextMenu.qml", {{"isCallMenuVisible", true}, {"isAtMenuVisible", true}}));
    QObject *menu = f.boardObject();
    QTRY_VERIFY(menu->property("opened").toBool());
    const auto item = [menu](const char *name) { return menu->findChild<QQuickItem *>(name); };
    // Hidden entries stay in the menu with height 0, so the height tells shown from hidden. Call
    // and @ are switched on by the properties given at load; ban and oust show without being asked
    // for.
    const QList<QPair<const char *, bool>> shown {
        {"callMenuItem", true},    {"atMenuItem", true},    {"banMenuItem", true},  {"oustMenuItem", true},
        {"deleteMenuItem", false}, {"copyMenuItem", false}, {"cutMenuItem", false}, {"pasteMenuItem", false}};
    for (const auto &entry : shown) {
        // Stops at a missing entry, and names it, before its height is read.
        QVERIFY2(item(entry.first), entry.first);
        QCOMPARE(item(entry.first)->height(), entry.second ? 33.0 : 0.0);
    }
    QCOMPARE(item("callMenuItem")->property("text").toString(), QString("call"));
    QCOMPARE(item("atMenuItem")->property("text").toString(), QString("@Ta"));
    QVERIFY(!item("callMenuItem")->isEnabled()); // its enable flag is off by default
    QVERIFY(item("banMenuItem")->isEnabled());
    QSignalSpy ban(menu, SIGNAL(signalBanMenuClicked()));
    QSignalSpy call(menu, SIGNAL(signalCallMenuClicked()));
    // A click on a disabled entry neither emits nor closes the menu, so the ban entry can still be
    // clicked next.
    f.click(item("callMenuItem"));
    QCOMPARE(call.size(), 0);
    f.click(item("banMenuItem"));
    QTRY_COMPARE(ban.size(), 1);
    QTRY_VERIFY(!menu->property("visible").toBool());
}

void tst_ChatControls::banDialogFollowsTheServer()
{
    // The routes come before the load because the dialog asks for both values as soon as it is
    // created, before it is opened.
    f.m_web.addRoute("GET", "/api/v1/banned_status",
                     ChatQmlFixture::envelope(QJsonObject {{"is_banned", 0}}));
    f.m_web.addRoute("GET", "/api/v1/banned_time",
                     ChatQmlFixture::envelope(QJsonObject {{"banned_time", 15}}));
    QVERIFY(f.load("HxBanDialog.qml"));
    QObject *dialog = f.boardObject();
    QTRY_COMPARE(f.m_web.requestCount("GET", "/api/v1/banned_status"), 1);
    QTRY_COMPARE(f.m_web.requestCount("GET", "/api/v1/banned_time"), 1);
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *content = dialog->property("contentItem").value<QQuickItem *>();
    QQuickItem *interval = content->findChild<QQuickItem *>("speakIntervalBox");
    QQuickItem *spin = content->findChild<QQuickItem *>("speakIntervalSpin");
    QQuickItem *banAll = content->findChild<QQuickItem *>("banAllBox");
    // An interval above zero ticks the box and enables the spin box: the 15 from the web API gives
    // checked and value 15.
    QTRY_VERIFY(interval->property("checked").toBool());
    QCOMPARE(spin->property("value").toInt(), 15);
    QVERIFY(spin->isEnabled());
    QVERIFY(!banAll->property("checked").toBool());

    QSignalSpy banSignal(dialog, SIGNAL(signalBanAll(int)));
    QSignalSpy intervalSignal(dialog, SIGNAL(signalSpeakInterval(int)));
    f.click(banAll);
    QTRY_COMPARE(f.bodies("PUT", "/api/v1/banned_status"), (QList<QJsonObject> {{{"is_banned", 1}}}));
    // Leaves time for a wrong early change to show; comparing right after the request could miss
    // it.
    QTest::qWait(100);
    QVERIFY(!banAll->property("checked").toBool()); // not before the server says so
    // The test speaks for the server here; this message is what ticks the box, not the reply to
    // the PUT.
    QVERIFY(f.publish("chat_r1", "chat/ban_all_update", QJsonObject {{"is_banned", 1}}));
    QTRY_VERIFY(banAll->property("checked").toBool());
    // Counted after the server's message, so a second signal caused by the update would be noticed
    // as well.
    QCOMPARE(banSignal.size(), 1);
    QCOMPARE(banSignal.first().first().toInt(), 1);

    f.click(spin->findChild<QQuickItem *>("upButton"));
    // One step up from 15 asks for 20. No update for it is published, so the value below is still
    // 15.
    QTRY_COMPARE(f.bodies("PUT", "/api/v1/banned_time"), (QList<QJsonObject> {{{"banned_time", 20}}}));
    QCOMPARE(spin->property("value").toInt(), 15);
    f.click(interval);
    // The list still holds the request for 20, so switching the interval off makes two, and the
    // last one asks for 0.
    QTRY_COMPARE(f.bodies("PUT", "/api/v1/banned_time").size(), 2);
    QCOMPARE(f.bodies("PUT", "/api/v1/banned_time").last(), (QJsonObject {{"banned_time", 0}}));
    QVERIFY(interval->property("checked").toBool());
    QVERIFY(f.publish("chat_r1", "chat/speak_interval_update", QJsonObject {{"banned_time", 0}}));
    QTRY_VERIFY(!interval->property("checked").toBool());
    QVERIFY(!spin->isEnabled());
    // A single signal in all, carrying 0: the unconfirmed request for 20 raised none.
    QCOMPARE(intervalSignal.size(), 1);
    QCOMPARE(intervalSignal.first().first().toInt(), 0);
}

// Reads the ids in the order the grid shows them. A cell not created yet gives "?", which lets
// QTRY_COMPARE try again while the grid is still filling. The student board must be loaded first.
QStringList tst_ChatControls::gridOrder() const
{
    QQuickItem *grid = f.find("studentGrid");
    QStringList ids;
    for (int i = 0; i < grid->property("count").toInt(); ++i) {
        QQuickItem *cell = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, cell), Q_ARG(int, i));
        ids << (cell ? cell->property("chatUserID").toString() : QString("?"));
    }
    return ids;
}

void tst_ChatControls::studentOrderFollowsHandsAndCalls()
{
    QVERIFY(f.load("HxStudentBoard.qml"));
    addStudents({student("s1", "dan"), student("s2", "amy"), student("s3", "cal"), student("s4", "bea")});
    // With no hands up the order is by name: amy, bea, cal, dan.
    QTRY_COMPARE(gridOrder(), (QStringList {"s2", "s4", "s3", "s1"}));
    // Hands raised by the students, earliest first; then the call comes up.
    QVERIFY(f.publish("chat_r1", "call/apply", QJsonObject {{"fid", "s3"}}));
    QTRY_COMPARE(gridOrder(), (QStringList {"s3", "s2", "s4", "s1"}));
    QTest::qWait(20); // a distinct hands-up time
    QVERIFY(f.publish("chat_r1", "call/apply", QJsonObject {{"fid", "s1"}}));
    // A later hand goes behind an earlier one, though both stand before the students without a
    // raised hand.
    QTRY_COMPARE(gridOrder(), (QStringList {"s3", "s1", "s2", "s4"}));
    f.kernel()->setProperty("callerID", "s4");
    f.kernel()->setProperty("callerName", "bea");
    // The status is set last, so that by the time it changes the caller's id and name are already
    // in place.
    f.kernel()->setProperty("callStatus", "call_connecting");
    QVERIFY(f.publish("chat_r1", "call/apply", QJsonObject {{"fid", "s4"}}));
    // The student in the call comes first, although s4 raised its hand after s3 and s1.
    QTRY_COMPARE(gridOrder(), (QStringList {"s4", "s3", "s1", "s2"}));
    QVERIFY(f.publish("chat_r1", "call/hands_down", QJsonObject {{"fid", "s3"}}));
    // With the hand down, cal falls back to the place its name gives, behind amy.
    QTRY_COMPARE(gridOrder(), (QStringList {"s4", "s1", "s2", "s3"}));
    QQuickItem *cell = f.find(QStringLiteral("student_s1"));
    QVERIFY(f.find("statusIcon", cell)->isVisible());
    QCOMPARE(f.find("statusIcon", cell)->property("source").toUrl().fileName(), QString("HandsUp.svg"));
    // For the student being called the microphone replaces the raised hand, even though s4 has
    // also applied.
    QCOMPARE(f.find("statusIcon", f.find("student_s4"))->property("source").toUrl().fileName(),
             QString("Microphone.svg"));
}

void tst_ChatControls::studentSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // Results keep the order by name, regardless of case and with pinyin for Chinese names: Amy,
    // bob, zhangsan.
    QTest::newRow("empty shows all") << "" << QStringList {"s2", "s1", "s3"};
    QTest::newRow("name, any case") << "AMY" << QStringList {"s2"};
    QTest::newRow("pinyin part") << "san" << QStringList {"s3"};
    QTest::newRow("pinyin mixed case") << "ZhangS" << QStringList {"s3"};
    // The text works as a regular expression: the anchor keeps bob and drops names that do not
    // begin with b.
    QTest::newRow("pattern meaning kept") << "^b" << QStringList {"s1"};
    QTest::newRow("no match") << "zz" << QStringList {};
    // A pattern that cannot be compiled matches nobody; it must not fall back to showing everyone.
    QTest::newRow("invalid pattern") << "(" << QStringList {};
}

void tst_ChatControls::studentSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QVERIFY(f.load("HxStudentBoard.qml"));
    addStudents({student("s1", "bob"), student("s2", "Amy"), student("s3", QString::fromUtf8("张三"))});
    QTRY_COMPARE(gridOrder().size(), 3);
    auto *field = f.find("searchField");
    // Real key events go to the item with focus, so the field needs it before the first character.
    // The rows type Latin letters and signs only, which is why toLatin1 is enough.
    field->forceActiveFocus();
    for (const QChar c : typed)
        QTest::keyClick(f.view.get(), c.toLatin1());
    QTRY_COMPARE(field->property("displayText").toString(), typed);
    QTRY_COMPARE(gridOrder(), shown);
    // The tip shows exactly when the search leaves nobody, also while the class itself is not
    // empty.
    QTRY_COMPARE(f.find("emptyTip")->isVisible(), shown.isEmpty());
    QVERIFY(f.find("searchBox")->isVisible()); // the students are still there
}

void tst_ChatControls::countLineAndEmptyTip()
{
    QVERIFY(f.load("HxStudentBoard.qml"));
    QVERIFY(!f.find("countLine")->isVisible());
    QVERIFY(!f.find("searchBox")->isVisible());
    // Without students the search box gives up its space as well as being hidden.
    QCOMPARE(f.find("searchBox")->height(), 0.0);
    QVERIFY(f.find("emptyTip")->isVisible());
    QCOMPARE(f.find("emptyTip")->property("text").toString(), QString("no student"));
    addStudents({student("s1", "bob"), student("s2", "amy")});
    QTRY_VERIFY(f.find("countLine")->isVisible());
    // No translator is installed here, so the source text is shown with the count directly in
    // front of it.
    QCOMPARE(f.find("countText")->property("text").toString(), QString("2person to listen"));
    QCOMPARE(f.find("searchBox")->height(), 30.0);
    QTRY_VERIFY(!f.find("emptyTip")->isVisible());
}

// Right-clicks the student's cell and waits for the menu to be open. Returns null if the cell
// never appears; callers should check the result before using it.
QObject *tst_ChatControls::openMenuOn(const QString &userID)
{
    QQuickItem *cell = nullptr;
    // QTRY_VERIFY returns without a value on failure, which a function returning a pointer does
    // not allow, hence the lambda. The failure is recorded, but only the lambda ends, so the null
    // check after it is needed.
    [&] { QTRY_VERIFY((cell = f.find(QStringLiteral("student_") + userID))); }();
    if (!cell)
        return nullptr;
    f.click(cell, Qt::RightButton);
    QObject *menu = nullptr;
    [&] {
        // Searched for anew each time, because the board drops the menu after it closes and
        // creates another for the next click.
        QTRY_VERIFY((menu = f.board()->findChild<QObject *>("studentMenu")));
        QTRY_VERIFY(menu->property("opened").toBool());
    }();
    return menu;
}

void tst_ChatControls::callEntryOnlyForPhones_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Android") << "Android" << true;
    QTest::newRow("iOS") << "iOS" << true;
    QTest::newRow("Windows") << "Windows 10" << false;
    QTest::newRow("macOS") << "macOS" << false;
    // A student whose system is not known counts as one that cannot be called.
    QTest::newRow("unknown") << "" << false;
}

void tst_ChatControls::callEntryOnlyForPhones()
{
    QFETCH(QString, system);
    QFETCH(bool, enabled);
    QVERIFY(f.load("HxStudentBoard.qml"));
    addStudents({student("s1", "bob", system)});
    QObject *menu = openMenuOn("s1");
    QVERIFY(menu);
    QQuickItem *call = menu->findChild<QQuickItem *>("callMenuItem");
    // The entry keeps its full height for every system; only its enabled state differs.
    QCOMPARE(call->height(), 33.0);
    QCOMPARE(call->isEnabled(), enabled);
    QCOMPARE(call->property("text").toString(), QString("call"));
}

void tst_ChatControls::menuActionsReachTheServer()
{
    QVERIFY(f.load("HxStudentBoard.qml"));
    addStudents({student("s1", "bob"), student("s2", "amy")});
    QObject *menu = openMenuOn("s1");
    QVERIFY(menu);
    QCOMPARE(menu->findChild<QQuickItem *>("banMenuItem")->property("text").toString(), QString("ban"));
    f.click(menu->findChild<QQuickItem *>("banMenuItem"));
    // Asks for the opposite of the state held: banned.
    QTRY_COMPARE(f.bodies("PUT", "/api/v1/users/s1"), (QList<QJsonObject> {{{"speaking_status", 1}}}));
    // The request alone changes nothing on the board; the icon and the text "no ban" follow from
    // this message.
    QVERIFY(f.publish("chat_r1", "chat/ban_one_update", QJsonObject {{"uuid", "s1"}, {"status", 1}}));
    QTRY_VERIFY(f.find("banIcon", f.find("student_s1"))->isVisible());
    // The closing menu must be gone first, or openMenuOn could find it instead of the new one.
    QTRY_VERIFY(!f.board()->findChild<QObject *>("studentMenu"));
    menu = openMenuOn("s1");
    QCOMPARE(menu->findChild<QQuickItem *>("banMenuItem")->property("text").toString(), QString("no ban"));

    // Oust asks first, with the name in the title.
    f.click(menu->findChild<QQuickItem *>("oustMenuItem"));
    auto *oust = f.board()->findChild<QWindow *>("oustDialog");
    QTRY_VERIFY(oust->isVisible());
    QCOMPARE(oust->property("titleText").toString(), QString("are you sure to kick\"bob\"out the classroom"));
    // Calls the dialog's function directly in place of a click on its button. Untyped parameters
    // of QML functions are QVariant, so the bool has to be passed as one.
    QMetaObject::invokeMethod(oust, "answer", Q_ARG(QVariant, true));
    // The second request for s1; the first was the ban above.
    QTRY_COMPARE(f.bodies("PUT", "/api/v1/users/s1").size(), 2);
    QVERIFY(f.bodies("PUT", "/api/v1/users/s1").last().contains("enabled"));

    // The call: "apply" on the student's topic, then the hang-up dialog.
    QTRY_VERIFY(!f.board()->findChild<QObject *>("studentMenu"));
    menu = openMenuOn("s2");
    f.click(menu->findChild<QQuickItem *>("callMenuItem"));
    QTRY_VERIFY(!f.m_peer.messages("s2_r1").isEmpty());
    QVERIFY(f.m_peer.messages("s2_r1").first().payload.contains("\"path\":\"call/apply\""));
    QCOMPARE(f.kernel()->property("callStatus").toString(), QString("call_connecting"));
    QCOMPARE(f.kernel()->property("callerID").toString(), QString("s2"));
    QTRY_COMPARE(f.find("student_s2")->property("chatIsCall").toInt(), 1);
    QTRY_VERIFY(!f.board()->findChild<QObject *>("studentMenu"));
    menu = openMenuOn("s2");
    QCOMPARE(menu->findChild<QQuickItem *>("callMenuItem")->property("text").toString(), QString("no call"));
    // Drops the "apply" message, so that the first message found below is the one sent by the
    // hang-up.
    f.m_peer.clearMessages();
    f.click(menu->findChild<QQuickItem *>("callMenuItem"));
    auto *hangUp = f.board()->findChild<QWindow *>("hangUpDialog");
    QTRY_VERIFY(hangUp->isVisible());
    QMetaObject::invokeMethod(hangUp, "answer", Q_ARG(QVariant, true));
    QTRY_VERIFY(!f.m_peer.messages("s2_r1").isEmpty());
    QVERIFY(f.m_peer.messages("s2_r1").first().payload.contains("\"path\":\"call/over\""));
    QTRY_COMPARE(f.kernel()->property("callStatus").toString(), QString("call_hangup"));
}

void tst_ChatControls::menuActsOnTheChosenStudentOnly()
{
    QVERIFY(f.load("HxStudentBoard.qml"));
    addStudents({student("s1", "bob"), student("s2", "amy")});
    QObject *menu = openMenuOn("s1");
    f.click(menu->findChild<QQuickItem *>("oustMenuItem"));
    auto *oust = f.board()->findChild<QWindow *>("oustDialog");
    QTRY_VERIFY(oust->isVisible());
    // The student leaves while the dialog asks: the answer acts on nobody.
    QVERIFY(QMetaObject::invokeMethod(students(), "slotRemoveDataAtUserID", Q_ARG(QString, "s1")));
    QTRY_VERIFY(!f.find("student_s1"));
    QMetaObject::invokeMethod(oust, "answer", Q_ARG(QVariant, true));
    // Nothing is expected to happen, so there is nothing to wait for; the pause gives a wrong
    // request time to arrive.
    QTest::qWait(200);
    QCOMPARE(f.m_web.requestCount("PUT", "/api/v1/users/s1"), 0);
    // The remaining student is checked too: an answer that went by position in the list could
    // otherwise hit s2.
    QCOMPARE(f.m_web.requestCount("PUT", "/api/v1/users/s2"), 0);
}

void tst_ChatControls::textsTranslated_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("item"); // object name; empty for the file's root
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("chinese");
    // The file name also serves as the row's name, which works because each file appears once.
    const auto row = [](const char *file, const char *item, const char *property, const char *chinese) {
        QTest::newRow(file) << QString(file) << QString(item) << QByteArray(property)
                            << QString::fromUtf8(chinese);
    };
    row("HxToolBar.qml", "optionLabel", "text", "全部聊天");
    row("HxContextMenu.qml", "oustMenuItem", "text", "踢出");
    row("HxBanDialog.qml", "banAllBox", "text", "全体禁言");
    row("HxStudentBoard.qml", "emptyTip", "text", "教室里没有学员");
    row("HxAnnouncementView.qml", "emptyTip", "text", "还没有发布公告");
    row("HxAnnouncementBoard.qml", "boardEditor", "defaultText", "按回车键发布公告");
    row("HxQuestionBoard.qml", "banQuestionButton", "text", "允许提问");
    row("HxQuestionView.qml", "emptyTip", "text", "还没有学员提问");
    row("HxDiscussBoard.qml", "inputEditor", "defaultText", "按回车键发送");
    row("HxDiscussView.qml", "emptyTip", "text", "还没有人发言");
    row("HxAdministrationBoard.qml", "inputEditor", "defaultText", "单击头像可以@一个老师");
    row("HxAdministrationView.qml", "emptyTip", "text", "还没有老师发言");
}

void tst_ChatControls::textsTranslated()
{
    QFETCH(QString, file);
    QFETCH(QString, item);
    QFETCH(QByteArray, property);
    QFETCH(QString, chinese);
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxChatRoom_zh.qm"));
    // The translator must be in place before the load, since the texts are evaluated while the
    // component is created. They keep the Chinese text after the translator is removed.
    QCoreApplication::installTranslator(&translator);
    // The result is kept and checked only after the removal, so a failed load does not leave the
    // function with the translator still installed.
    const bool loaded = f.load(file);
    QCoreApplication::removeTranslator(&translator);
    QVERIFY(loaded);
    QObject *target = item.isEmpty() ? f.boardObject() : f.find<QObject>(item);
    // Parts of a popup are not found from the board itself, so the search is repeated from its
    // content item, for instance for the box in the ban dialog.
    if (!target && f.boardObject()->property("contentItem").isValid())
        target = f.find<QObject>(item, f.boardObject()->property("contentItem").value<QObject *>());
    QVERIFY2(target, qPrintable(item));
    QCOMPARE(target->property(property.constData()).toString(), chinese);
}

QTEST_MAIN(tst_ChatControls)
#include "tst_chatcontrols.moc"
