// Sorters: chains, role paths, collation, expressions over two rows, and the
// people list of a live room as a whole.

#include "sfpmfixture.h"

#include <sfpm/expressionsorter.h>
#include <sfpm/rolesorter.h>
#include <sfpm/stringsorter.h>

#include <QSignalSpy>
#include <QStandardItemModel>

using namespace hxsfpm;

// Checks how sorters order the rows of a proxy model. A test fills the fixture's people list,
// builds a proxy from QML text and compares the resulting names with the expected order, which
// lets one comparison stand for many pairwise decisions. order() covers fixed cases from a table;
// the other tests then change people, sorter settings or outside properties and look at the order
// again. Where a person is changed directly, the list must be told through replace() or the sort
// invalidated before the new order is read. The last test runs a complete list component with
// search.
class tst_SfpmSorters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void order_data();
    void order();
    void brokenPathComparesEqual();
    void sortOrderAndInvalidation();
    void everySortReadsTheRowsAfresh();
    void expressionReadsOutsideValues();
    void expressionSeesEverySortAfresh();
    void expressionPathBrokenOnOneSideLeavesBothOut();
    void expressionForms_data();
    void expressionForms();
    void expressionRoleNamesChangedAfterwards();
    void expressionErrorsCompareEqual();
    void peopleOfALiveRoom();

private:
    // Rebuilt for each test function and data row, so people added in one case are not present in
    // the next.
    std::unique_ptr<SfpmFixture> f;
};

void tst_SfpmSorters::init()
{
    f.reset(new SfpmFixture);
}

void tst_SfpmSorters::cleanup()
{
    f.reset();
}

void tst_SfpmSorters::order_data()
{
    QTest::addColumn<QStringList>("people"); // "name:age", in source order
    QTest::addColumn<QByteArray>("sorters");
    QTest::addColumn<QStringList>("expected");

    // Ann and Bob share the age 30 and Ann comes first in the source. This one tie is what the
    // cases about ties and later sorters rely on.
    const QStringList ages {"Dan:40", "Ann:30", "Eve:20", "Bob:30", "Cid:50"};

    QTest::newRow("RoleSorter on a dotted path")
        << ages << QByteArray("RoleSorter { roleName: \"modelData.age\" }")
        << QStringList({"Eve", "Ann", "Bob", "Dan", "Cid"});
    // Descending order swaps the compared values, not the finished list: Ann stays before Bob at
    // age 30. Reversing an ascending result would have put Bob first.
    QTest::newRow("RoleSorter descending keeps ties in source order")
        << ages << QByteArray("RoleSorter { roleName: \"modelData.age\"; sortOrder: Qt.DescendingOrder }")
        << QStringList({"Cid", "Dan", "Ann", "Bob", "Eve"});
    // ascendingOrder set to false has the same effect as sortOrder set to descending.
    QTest::newRow("RoleSorter with ascendingOrder false")
        << ages << QByteArray("RoleSorter { roleName: \"modelData.userName\"; ascendingOrder: false }")
        << QStringList({"Eve", "Dan", "Cid", "Bob", "Ann"});
    // The role holds the source row, so descending order gives rows 4, 3, 2, 1, 0.
    QTest::newRow("RoleSorter on a plain role")
        << ages << QByteArray("RoleSorter { roleName: \"indexData\"; sortOrder: Qt.DescendingOrder }")
        << QStringList({"Cid", "Bob", "Eve", "Ann", "Dan"});
    // A path that leads nowhere makes the rows equal instead of dropping them, and equal rows keep
    // their source order.
    QTest::newRow("RoleSorter on an unknown role keeps the source order")
        << ages << QByteArray("RoleSorter { roleName: \"modelData.nothing\" }")
        << QStringList({"Dan", "Ann", "Eve", "Bob", "Cid"});
    // Age puts Cid and Dan first and Eve last. For the tie at 30 the second sorter decides with
    // its own direction, so Bob comes before Ann.
    QTest::newRow("a later sorter breaks ties")
        << ages
        << QByteArray("[RoleSorter { roleName: \"modelData.age\"; sortOrder: Qt.DescendingOrder }, "
                      "RoleSorter { roleName: \"modelData.userName\"; sortOrder: Qt.DescendingOrder }]")
        << QStringList({"Cid", "Dan", "Bob", "Ann", "Eve"});
    // The names are all different, so the age sorter has no tie to settle and leaves no trace in
    // the result.
    QTest::newRow("the first sorter that orders two rows decides")
        << ages
        << QByteArray("[RoleSorter { roleName: \"modelData.userName\" }, RoleSorter { roleName: "
                      "\"modelData.age\" }]")
        << QStringList({"Ann", "Bob", "Cid", "Dan", "Eve"});
    // If the disabled sorter still counted, the result would begin with Cid, the oldest.
    QTest::newRow("a disabled sorter is skipped with its order")
        << ages
        << QByteArray(
               "[RoleSorter { roleName: \"modelData.age\"; enabled: false; sortOrder: Qt.DescendingOrder }, "
               "RoleSorter { roleName: \"modelData.userName\" }]")
        << QStringList({"Ann", "Bob", "Cid", "Dan", "Eve"});

    // Compared as text, "item10" comes before "item2" because "1" is less than "2". Numeric mode
    // compares 10 with 2 as numbers.
    const QStringList numbered {"item10:0", "item2:0", "item1:0"};
    // The collation cases name a locale so that the result does not depend on the settings of the
    // machine that runs them.
    QTest::newRow("StringSorter numeric mode")
        << numbered
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; numericMode: true ; locale: "
                      "Qt.locale(\"en_US\") }")
        << QStringList({"item1", "item2", "item10"});
    QTest::newRow("StringSorter without numeric mode")
        << numbered
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; numericMode: false ; locale: "
                      "Qt.locale(\"en_US\") }")
        << QStringList({"item1", "item10", "item2"});
    // "B" stands before "b" in the source. Called equal, they keep that order; when case counts,
    // the collation puts the small letter first, so they swap.
    const QStringList cased {"B:0", "b:0", "a:0"};
    QTest::newRow("StringSorter case-insensitive calls b and B equal")
        << cased
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; caseSensitivity: Qt.CaseInsensitive; "
                      "locale: Qt.locale(\"en_US\") }")
        << QStringList({"a", "B", "b"});
    QTest::newRow("StringSorter case-sensitive")
        << cased
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; caseSensitivity: Qt.CaseSensitive; "
                      "locale: Qt.locale(\"en_US\") }")
        << QStringList({"a", "b", "B"});
    // With the hyphen ignored, "a-c" compares like "ac" and follows "ab". With the hyphen counted,
    // it sorts before the letter b, so "a-c" leads.
    const QStringList punctuated {"a-c:0", "ab:0"};
    QTest::newRow("StringSorter ignoring punctuation")
        << punctuated
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; ignorePunctation: true ; locale: "
                      "Qt.locale(\"en_US\") }")
        << QStringList({"ab", "a-c"});
    QTest::newRow("StringSorter minding punctuation")
        << punctuated
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; ignorePunctation: false ; locale: "
                      "Qt.locale(\"en_US\") }")
        << QStringList({"a-c", "ab"});
    // The bytes are the UTF-8 form of a with an umlaut. The hex escape ends at the "p", which is
    // not a hex digit.
    const QStringList umlauts {QString::fromUtf8("\xc3\xa4pple:0"), "zeta:0", "alpha:0"};
    // German sorts the umlaut with plain a, so the second letter decides: l before p puts "alpha"
    // first. Swedish treats it as a letter of its own after z, which moves the word to the end.
    QTest::newRow("StringSorter in German")
        << umlauts
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; locale: Qt.locale(\"de_DE\") }")
        << QStringList({"alpha", QString::fromUtf8("\xc3\xa4pple"), "zeta"});
    QTest::newRow("StringSorter in Swedish")
        << umlauts
        << QByteArray("StringSorter { roleName: \"modelData.userName\"; locale: Qt.locale(\"sv_SE\") }")
        << QStringList({"alpha", "zeta", QString::fromUtf8("\xc3\xa4pple")});

    // Without roleNames both maps carry the model's roles, so the expression can walk through
    // modelData itself. A true result means that the left row comes first.
    QTest::newRow("ExpressionSorter over every role")
        << ages
        << QByteArray("ExpressionSorter { expression: modelLeft.modelData.age < modelRight.modelData.age }")
        << QStringList({"Eve", "Ann", "Bob", "Dan", "Cid"});
    // A chosen path is stored under its last part: "modelData.age" is read as modelLeft.age. The
    // expression sets the direction itself, here descending by age and then by name.
    QTest::newRow("ExpressionSorter over chosen paths")
        << ages
        << QByteArray("ExpressionSorter { roleNames: [\"modelData.age\", \"modelData.userName\"]; "
                      "expression: modelLeft.age > modelRight.age "
                      "|| (modelLeft.age === modelRight.age && modelLeft.userName > modelRight.userName) }")
        << QStringList({"Cid", "Dan", "Bob", "Ann", "Eve"});
    // If either entry had been added, the key list would differ from "index", the expression would
    // be false for each pair and the source order would remain. The reversed order shows that only
    // the index is there.
    QTest::newRow("ExpressionSorter entries without a dot add nothing")
        << ages
        << QByteArray("ExpressionSorter { roleNames: [\"indexData\", \"modelData\"]; "
                      "expression: Object.keys(modelLeft).join() === \"index\" && modelLeft.index > "
                      "modelRight.index }")
        << QStringList({"Cid", "Bob", "Eve", "Ann", "Dan"});
    QTest::newRow("ExpressionSorter that is empty leaves it to the next")
        << ages << QByteArray("[ExpressionSorter {}, RoleSorter { roleName: \"modelData.userName\" }]")
        << QStringList({"Ann", "Bob", "Cid", "Dan", "Eve"});
    // No row has index -5, so the expression is false with the rows either way round. Neither goes
    // before the other, which counts as equal and passes the pair on.
    QTest::newRow("ExpressionSorter that calls rows equal leaves it to the next")
        << ages
        << QByteArray("[ExpressionSorter { expression: modelLeft.index === -5 }, "
                      "RoleSorter { roleName: \"modelData.userName\" }]")
        << QStringList({"Ann", "Bob", "Cid", "Dan", "Eve"});

    // The sorter compares just accepted against not accepted. Ann and Bob lead, and within both
    // groups the source order stays: Dan, Eve, Cid.
    QTest::newRow("FilterSorter puts accepted rows first")
        << ages << QByteArray("FilterSorter { ValueFilter { roleName: \"modelData.age\"; value: 30 } }")
        << QStringList({"Ann", "Bob", "Dan", "Eve", "Cid"});
    // Ann, Eve and Bob are at most 30 and go last, still in source order.
    QTest::newRow("FilterSorter descending puts them last")
        << ages
        << QByteArray("FilterSorter { sortOrder: Qt.DescendingOrder; "
                      "RangeFilter { roleName: \"modelData.age\"; maximumValue: 30 } }")
        << QStringList({"Dan", "Cid", "Ann", "Eve", "Bob"});
    // With no filter there is nothing to tell two rows apart, so the age sorter decides alone.
    QTest::newRow("FilterSorter without filters calls rows equal")
        << ages << QByteArray("[FilterSorter {}, RoleSorter { roleName: \"modelData.age\" }]")
        << QStringList({"Eve", "Ann", "Bob", "Dan", "Cid"});
}

void tst_SfpmSorters::order()
{
    QFETCH(QStringList, people);
    QFETCH(QByteArray, sorters);
    QFETCH(QStringList, expected);

    // The people are in place before the proxy is made, so the result comes from its first sort
    // and not from later insertions.
    f->addPeople(people);
    HxSortFilterProxyModel *proxy = f->createProxy("sorters: " + sorters);
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), expected);
}

void tst_SfpmSorters::brokenPathComparesEqual()
{
    // Rows 1 and 2 hold a text instead of an object; a role of the whole
    // dotted name exists, but a sorter only falls back to it as a role name.
    QObject late;
    late.setObjectName(QStringLiteral("b"));
    QObject early;
    early.setObjectName(QStringLiteral("a"));
    const int objectRole = Qt::UserRole + 2;
    const int wholeNameRole = Qt::UserRole + 10;
    const int orderRole = Qt::UserRole + 11;
    QStandardItemModel source;
    source.setItemRoleNames(
        {{objectRole, "modelData"}, {wholeNameRole, "modelData.objectName"}, {orderRole, "order"}});
    const QVariant heads[]
        = {QVariant::fromValue(&late), QVariant("x"), QVariant("y"), QVariant::fromValue(&early)};
    // These values agree with the object names, as row 3 precedes row 0 in both. Mixed pairs
    // therefore do not contradict object pairs, and one order satisfies them all: "1", "2", "3",
    // "4" is rows 2, 1, 3, 0.
    const char *const wholeNames[] = {"4", "2", "1", "3"};
    for (int row = 0; row < 4; ++row) {
        // The item's text is what the rows are recognised by later. appendRow() hands the item to
        // the model, so it is not deleted here.
        auto *item = new QStandardItem(QStringLiteral("row%1").arg(row));
        item->setData(heads[row], objectRole);
        item->setData(QString::fromLatin1(wholeNames[row]), wholeNameRole);
        // Negative values make ascending order the reverse of the source order, so a result
        // decided by this role cannot be mistaken for untouched rows.
        item->setData(-row, orderRole);
        source.appendRow(item);
    }
    // Makes the local model visible to QML by name; the last argument of the createProxy() calls
    // below picks it in place of the people list.
    f->engine.rootContext()->setContextProperty(QStringLiteral("source"), &source);

    // These rows hold no Person in most cases, so the display text is read instead of using the
    // fixture's names().
    const auto rows = [](const QAbstractItemModel *proxy) {
        QStringList result;
        for (int row = 0; row < proxy->rowCount(); ++row)
            result.append(proxy->index(row, 0).data(Qt::DisplayRole).toString());
        return result;
    };

    // Where both rows hold objects their names decide (row3 "a" before row0
    // "b"); a pair with a text in it compares the whole-name role ("1" to "4").
    HxSortFilterProxyModel *proxy = f->createProxy(
        "sorters: [RoleSorter { roleName: \"modelData.objectName\" }, RoleSorter { roleName: \"order\" }]",
        "source");
    QVERIFY(proxy);
    const QStringList pathOrder = rows(proxy);

    // A broken path that names no role calls the pair equal: "order" decides.
    proxy = f->createProxy(
        "sorters: [RoleSorter { roleName: \"modelData..objectName\" }, RoleSorter { roleName: \"order\" }]",
        "source");
    QVERIFY(proxy);
    const QStringList brokenOrder = rows(proxy);
    QCOMPARE(pathOrder, QStringList({"row2", "row1", "row3", "row0"}));
    f->proxies.clear(); // before the source they show
    QCOMPARE(brokenOrder, QStringList({"row3", "row2", "row1", "row0"}));
}

void tst_SfpmSorters::sortOrderAndInvalidation()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy("sorters: RoleSorter { roleName: \"modelData.age\" }");
    QVERIFY(proxy);
    auto *sorter = qobject_cast<RoleSorter *>(proxy->sorterList().value(0));
    QVERIFY(sorter);
    // Two separate signals: one tells that the setting changed, the other that the rows must be
    // sorted again. Both counts are cumulative through the test.
    QSignalSpy orderChanged(sorter, &Sorter::sortOrderChanged);
    QSignalSpy invalidated(sorter, &Sorter::invalidated);

    sorter->setAscendingOrder(false);
    QCOMPARE(orderChanged.count(), 1);
    QCOMPARE(invalidated.count(), 1);
    QCOMPARE(sorter->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann", "Bob"}));

    // The order is already descending through the other setter, so nothing is reported. The two
    // setters act on the same state.
    sorter->setSortOrder(Qt::DescendingOrder);
    QCOMPARE(orderChanged.count(), 1);

    // Disabling is itself a reason to sort again, and with no sorter left the rows return to
    // source order.
    sorter->setEnabled(false);
    QCOMPARE(invalidated.count(), 2);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Bob", "Cid"}));
    sorter->setRoleName(QStringLiteral("modelData.userName"));
    QCOMPARE(invalidated.count(), 2); // quiet while disabled
    sorter->setEnabled(true);
    QCOMPARE(invalidated.count(), 3);
    // The role name set while disabled takes effect now, together with the descending order kept
    // from before.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Bob", "Ann"}));
}

void tst_SfpmSorters::everySortReadsTheRowsAfresh()
{
    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        sorters: [RoleSorter { roleName: "modelData.age" }, StringSorter { roleName: "modelData.userName" }])qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));

    // Changed behind the list's back: only a new sort can notice.
    added.at(1)->setAge(60);
    added.at(2)->setAge(30);
    // The cast reaches QSortFilterProxyModel's own invalidate(), so this sort is started by the
    // base class and must still see the new ages.
    static_cast<QSortFilterProxyModel *>(proxy)->invalidate();
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Cid", "Bob"}));

    // A change the list reports resorts that row against fresh values too.
    added.at(0)->setAge(70);
    added.at(2)->setUserName(QStringLiteral("Al"));
    // Replacing a person with itself makes the list report row 0 as changed. Ann, now 70, must be
    // placed against Bob at 60 and the renamed "Al" at 30; values remembered from the last sort
    // would misplace her.
    f->people.replace(0, added.at(0));
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Al", "Bob", "Ann"}));
}

void tst_SfpmSorters::expressionReadsOutsideValues()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        id: root
        property bool youngFirst: true
        sorters: ExpressionSorter {
            roleNames: ["modelData.age"]
            expression: root.youngFirst ? modelLeft.age < modelRight.age : modelLeft.age > modelRight.age
        })qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));
    // Nothing tells the sorter directly: it has to notice that its expression read this property,
    // and the rows have to turn round without an explicit invalidation.
    proxy->setProperty("youngFirst", false);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann", "Bob"}));
}

void tst_SfpmSorters::expressionSeesEverySortAfresh()
{
    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        sorters: ExpressionSorter {
            roleNames: ["modelData.age"]
            expression: modelLeft.age < modelRight.age
        })qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));

    // Changed behind the list's back: a new sort reads the rows again.
    added.at(1)->setAge(60);
    added.at(2)->setAge(20);
    static_cast<QSortFilterProxyModel *>(proxy)->invalidate();
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann", "Bob"}));

    // A change the list reports places that row by its new value.
    added.at(0)->setAge(70);
    // Ann at 70 moves behind Bob at 60. Cid and Bob already stand in the right order.
    f->people.replace(0, added.at(0));
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Bob", "Ann"}));
}

void tst_SfpmSorters::expressionPathBrokenOnOneSideLeavesBothOut()
{
    // Bob has no partner, so "userName" is missing from both maps of every
    // pair with Bob in it; the others see their partners' names.
    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    added.at(0)->setPartner(added.at(1));
    added.at(2)->setPartner(added.at(0));
    // If the name were missing on one side only, the expression would put the person with a
    // partner first and Bob last. With both sides left out, each pair falls through to the age,
    // and Bob, aged 10, leads.
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        sorters: ExpressionSorter {
            roleNames: ["modelData.partner.userName", "modelData.age"]
            expression: ("userName" in modelLeft) !== ("userName" in modelRight)
                        ? ("userName" in modelLeft) : modelLeft.age < modelRight.age
        })qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));
    f->proxies.clear(); // before the partners go
}

void tst_SfpmSorters::expressionForms_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::newRow("an expression") << QByteArray("modelLeft.age < modelRight.age");
    QTest::newRow("a block with return")
        << QByteArray("{ var l = modelLeft.age; return l < modelRight.age }");
    // With no return statement, the block's result is the value of its last statement. The line
    // break separates the two statements.
    QTest::newRow("a block's last value") << QByteArray("{ var l = modelLeft.age\n l < modelRight.age }");
    QTest::newRow("a comment at the end") << QByteArray("modelLeft.age < modelRight.age // youngest first");
    // Sorters are enabled by default, so the first half is true and the age decides. Had "this"
    // been something without that property, the rows would all have compared equal.
    QTest::newRow("this is the sorter") << QByteArray("this.enabled && modelLeft.age < modelRight.age");
    QTest::newRow("own properties by name") << QByteArray("sortOrder === Qt.AscendingOrder && "
                                                          "modelLeft.age < modelRight.age");
}

void tst_SfpmSorters::expressionForms()
{
    QFETCH(QByteArray, expression);
    f->addPeople({"Ann:30", "Bob:10", "Cid:50", "Dan:20"});
    // The line break after the expression is needed by the case that ends in a comment: on the
    // same line, the closing brace would become part of the comment.
    HxSortFilterProxyModel *proxy = f->createProxy(
        "sorters: ExpressionSorter {\n roleNames: [\"modelData.age\"]\n expression: " + expression + "\n}");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Dan", "Ann", "Cid"}));
}

void tst_SfpmSorters::expressionRoleNamesChangedAfterwards()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    // The expression works with either choice of role names: it sorts by age where age is present,
    // and otherwise by name descending. The result thus shows which map it was given.
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        sorters: ExpressionSorter {
            roleNames: ["modelData.age"]
            expression: modelLeft.age !== undefined ? modelLeft.age < modelRight.age
                                                    : modelLeft.userName > modelRight.userName
        })qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));
    auto *sorter = qobject_cast<ExpressionSorter *>(proxy->sorterList().value(0));
    QVERIFY(sorter);
    // The new maps hold the name but no age, so the second branch runs. The change must both
    // rebuild the maps and sort again on its own.
    sorter->setRoleNames({QStringLiteral("modelData.userName")});
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Bob", "Ann"}));
}

void tst_SfpmSorters::expressionErrorsCompareEqual()
{
    f->addPeople({"Ann:30", "Bob:10"});
    // Two evaluations for the one pair the sort compares; each reports.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*TypeError.*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*TypeError.*"));
    HxSortFilterProxyModel *proxy
        = f->createProxy("sorters: [ExpressionSorter { expression: modelLeft.nothing.at.all }, "
                         "RoleSorter { roleName: \"modelData.age\" }]");
    QVERIFY(proxy);
    // The failed comparison counts as a tie, so the age sorter places Bob at 10 before Ann at 30.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann"}));
}

void tst_SfpmSorters::peopleOfALiveRoom()
{
    // Names mix capitals and small letters so that the alphabetical part of the list shows whether
    // case is ignored: Carl, dave, Eve.
    const QList<Person *> room = f->addPeople({"dave:0", "Bob:0", "Zed:0", "amy:0", "Carl:0", "Eve:0"});
    Person *dave = room.at(0), *bob = room.at(1), *zed = room.at(2), *amy = room.at(3), *eve = room.at(5);
    // The three groups at the start are one caller, Zed; two raised hands, amy at 100 before Bob
    // at 300; and the rest by name.
    zed->setIsCall(1);
    bob->setIsHandsup(1);
    bob->setHandsupTime(300);
    amy->setIsHandsup(1);
    amy->setHandsupTime(100);

    QQmlComponent component(&f->engine, QUrl(QStringLiteral("qrc:/sfpm/peoplelist.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *list = qobject_cast<HxSortFilterProxyModel *>(object.get());
    QCOMPARE(SfpmFixture::names(list), QStringList({"Zed", "amy", "Bob", "Carl", "dave", "Eve"}));

    // "room" keeps the people in source order, so an index in it is also the row to report.
    // Replacing a person with itself announces the change; call it after the setters, as the order
    // is checked on the strength of that report.
    const auto changed = [&](Person *person) { f->people.replace(room.indexOf(person), person); };

    // Eve raises her hand, and Bob takes his down.
    eve->setIsHandsup(1);
    eve->setHandsupTime(400);
    changed(eve);
    // Bob keeps his hand time of 300 but sorts by name again, ahead of Carl. The time must count
    // only while the hand is up.
    bob->setIsHandsup(0);
    changed(bob);
    QCOMPARE(SfpmFixture::names(list), QStringList({"Zed", "amy", "Eve", "Bob", "Carl", "dave"}));

    // amy is called to the stage: callers first, a raised hand next.
    amy->setIsCall(1);
    changed(amy);
    QCOMPARE(SfpmFixture::names(list), QStringList({"amy", "Zed", "Eve", "Bob", "Carl", "dave"}));

    // Searching keeps the order among the people found.
    list->setProperty("searchText", QStringLiteral("A"));
    QCOMPARE(SfpmFixture::names(list), QStringList({"amy", "Carl", "dave"}));
    dave->setIsHandsup(1);
    // dave's time of 50 is the earliest, but he stays behind amy because a call ranks above any
    // raised hand.
    dave->setHandsupTime(50);
    changed(dave);
    QCOMPARE(SfpmFixture::names(list), QStringList({"amy", "dave", "Carl"}));
    // An empty search shows everyone again, and the change made during the search holds: dave at
    // 50 comes before Eve at 400.
    list->setProperty("searchText", QString());
    QCOMPARE(SfpmFixture::names(list), QStringList({"amy", "Zed", "dave", "Eve", "Bob", "Carl"}));
}

QTEST_GUILESS_MAIN(tst_SfpmSorters)
#include "tst_sfpm_sorters.moc"
