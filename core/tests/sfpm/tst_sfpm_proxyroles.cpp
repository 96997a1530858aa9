// Proxy roles: the values each computes, how they reach filters and sorters,
// and when they tell the model that their values or names changed.

#include "sfpmfixture.h"

#include <sfpm/filter.h>
#include <sfpm/joinrole.h>
#include <sfpm/regexprole.h>
#include <sfpm/switchrole.h>

#include <QSignalSpy>

using namespace hxsfpm;

// Checks the roles a proxy model computes itself. A test builds a proxy from QML text over three
// people and reads the results through get(), through the row order or through model signals.
// values() runs the table from values_data(), where the cases differ only in the role under test;
// the other tests change a live role, filter or property and watch what the model reports. They
// share one fixture, which init() builds and cleanup() drops around each test function and each
// data row, so a changed person or role does not carry over.
class tst_SfpmProxyRoles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void values_data();
    void values();
    void rolesFeedFiltersAndSorters();
    void switchRoleWarnings();
    void switchRoleFollowsItsFilters();
    void expressionRoleErrorsGiveTrue();
    void expressionRoleTracksOutsideValues();
    void namesChangeAroundAReset();
    void regExpRolePatternChangesItsRoles();

private:
    // Owns the QML engine, the people and the proxies. Tests work with plain pointers taken from
    // it, so these must not be used once cleanup() has run.
    std::unique_ptr<SfpmFixture> f;
};

void tst_SfpmProxyRoles::init()
{
    // The expected lists in values_data() follow this order: Ann is row 0, Bob row 1 and Cid row
    // 2. Adding or moving a person shifts the index-based cases as well.
    f.reset(new SfpmFixture);
    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    added.at(0)->setUserType(QStringLiteral("teacher"));
    // A null user type gives Bob the empty text that the join and regular expression cases need
    // for their edge results.
    added.at(1)->setUserType(QString());
    added.at(2)->setUserType(QStringLiteral("student"));
}

void tst_SfpmProxyRoles::cleanup()
{
    f.reset();
}

// Each case names its roles "name" (the person's name), "type" (the user
// type) and "value", the role under test.
static const QByteArray plainRoles = R"qml(
    ExpressionRole { name: "name"; expression: modelData.userName },
    ExpressionRole { name: "type"; expression: modelData.userType },
)qml";

void tst_SfpmProxyRoles::values_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QVariantList>("expected");

    // The default separator is one space, and it is written even when the next part is empty,
    // hence the trailing space in "Bob ".
    QTest::newRow("JoinRole") << QByteArray("JoinRole { name: \"value\"; roleNames: [\"name\", \"type\"] }")
                              << QVariantList({"Ann teacher", "Bob ", "Cid student"});
    QTest::newRow("JoinRole with an empty separator")
        << QByteArray("JoinRole { name: \"value\"; roleNames: [\"name\", \"type\"]; separator: \"\" }")
        << QVariantList({"Annteacher", "Bob", "Cidstudent"});
    QTest::newRow("JoinRole without role names")
        << QByteArray("JoinRole { name: \"value\" }") << QVariantList({"", "", ""});
    // A dotted entry is looked up as a role name only. No role is called "modelData.userName", so
    // the part is empty, but the separator stays: row 1 gives "" + "#" + "1".
    QTest::newRow("JoinRole does not walk paths")
        << QByteArray("JoinRole { name: \"value\"; roleNames: [\"modelData.userName\", \"indexData\"]; "
                      "separator: \"#\" }")
        << QVariantList({"#0", "#1", "#2"});

    // Ann matches both filters, being a teacher with a name in A or C, and gets "T" because that
    // filter stands first. Cid passes just the second, and Bob neither, so he gets the default.
    QTest::newRow("SwitchRole takes the first accepting filter")
        << QByteArray("SwitchRole { name: \"value\"; defaultValue: \"other\"\n"
                      "  ValueFilter { roleName: \"type\"; value: \"teacher\"; SwitchRole.value: \"T\" }\n"
                      "  RegExpFilter { roleName: \"name\"; pattern: \"^[AC]\"; SwitchRole.value: \"AC\" } }")
        << QVariantList({"T", "other", "AC"});
    // The disabled filter would accept rows 0 and 1 and give 1. Since it is passed over, row 0
    // falls to the default 0, and row 1 goes on to the second filter for 2.
    QTest::newRow("SwitchRole skips a disabled filter")
        << QByteArray("SwitchRole { name: \"value\"; defaultValue: 0\n"
                      "  IndexFilter { maximumIndex: 1; enabled: false; SwitchRole.value: 1 }\n"
                      "  IndexFilter { minimumIndex: 1; SwitchRole.value: 2 } }")
        << QVariantList({0, 2, 2});
    // With both defaults set, the role named by defaultRoleName wins over defaultValue. Rows 0 and
    // 1 are below minimumIndex 2, so they show their names.
    QTest::newRow("SwitchRole falls back to the default role")
        << QByteArray("SwitchRole { name: \"value\"; defaultRoleName: \"name\"; defaultValue: \"unused\"\n"
                      "  IndexFilter { minimumIndex: 2; SwitchRole.value: \"last\" } }")
        << QVariantList({"Ann", "Bob", "last"});
    QTest::newRow("SwitchRole without filters")
        << QByteArray("SwitchRole { name: \"value\"; defaultValue: 7 }") << QVariantList({7, 7, 7});

    QTest::newRow("ExpressionRole by index")
        << QByteArray("ExpressionRole { name: \"value\"; expression: index % 2 }") << QVariantList({0, 1, 0});
    // Other proxy roles can be reached both through "model" and as bare names; the expression uses
    // one of each.
    QTest::newRow("ExpressionRole reads other proxy roles")
        << QByteArray("ExpressionRole { name: \"value\"; expression: model.name + \":\" + type }")
        << QVariantList({"Ann:teacher", "Bob:", "Cid:student"});
    // A role that reads its own name sees undefined instead of starting its own computation again,
    // so the comparison is true in each row.
    QTest::newRow("ExpressionRole reading itself gets nothing")
        << QByteArray("ExpressionRole { name: \"value\"; expression: value === undefined }")
        << QVariantList({true, true, true});
    // Without an expression the value is an invalid QVariant, not an empty text or false.
    QTest::newRow("ExpressionRole empty") << QByteArray("ExpressionRole { name: \"value\" }")
                                          << QVariantList({QVariant(), QVariant(), QVariant()});

    // The filters are joined with "and". Ann passes both; Bob fails on age, 10 against 20; Cid
    // passes on age but is at row 2, past maximumIndex 1.
    QTest::newRow("FilterRole") << QByteArray(
        "FilterRole { name: \"value\"\n"
        "  RangeFilter { roleName: \"modelData.age\"; minimumValue: 20 }\n"
        "  IndexFilter { maximumIndex: 1 } }")
                                << QVariantList({true, false, false});
    // An empty set of filters accepts a row, so the role is true.
    QTest::newRow("FilterRole without filters")
        << QByteArray("FilterRole { name: \"value\" }") << QVariantList({true, true, true});

    // The group name becomes the role name. The first vowel is "e" in "teacher" and "u" in
    // "student"; Bob's empty type does not match at all, which gives an invalid QVariant.
    QTest::newRow("RegExpRole") << QByteArray(
        "RegExpRole { roleName: \"type\"; pattern: \"(?<value>[aeiou])\" }")
                                << QVariantList({"e", QVariant(), "u"});
    // Here the pattern matches all three names, but the optional group captures only the "A" of
    // Ann. A match whose group took no part gives a null string, unlike the invalid value of a
    // failed match.
    QTest::newRow("RegExpRole with a group that takes no part")
        << QByteArray("RegExpRole { roleName: \"name\"; pattern: \"^(?<value>A)?.(?<unused>x)?\" }")
        << QVariantList({"A", QString(), QString()});
}

void tst_SfpmProxyRoles::values()
{
    QFETCH(QByteArray, role);
    QFETCH(QVariantList, expected);

    // plainRoles ends with a comma, so the tested role can be appended directly as the last list
    // element.
    HxSortFilterProxyModel *proxy = f->createProxy("proxyRoles: [" + plainRoles + role + "]");
    QVERIFY(proxy);
    QVariantList values;
    for (int row = 0; row < proxy->rowCount(); ++row)
        values.append(proxy->get(row, QStringLiteral("value")));
    // Comparing whole lists also catches a missing or extra row. There is no sorter or filter, so
    // values come in source order.
    QCOMPARE(values, expected);
}

void tst_SfpmProxyRoles::rolesFeedFiltersAndSorters()
{
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        proxyRoles: [
            ExpressionRole { name: "decade"; expression: Math.floor(modelData.age / 10) },
            FilterRole { name: "adult"; RangeFilter { roleName: "modelData.age"; minimumValue: 18 } }
        ]
        filters: ValueFilter { roleName: "adult"; value: true }
        sorters: RoleSorter { roleName: "decade"; sortOrder: Qt.DescendingOrder })qml");
    QVERIFY(proxy);
    // Bob, aged 10, is filtered out by "adult". The rest sort by decade descending: Cid has 5 and
    // Ann 3. Both steps therefore need the proxy roles computed before they run.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann"}));
    QCOMPARE(proxy->get(1).value("decade"), QVariant(3));
}

void tst_SfpmProxyRoles::switchRoleWarnings()
{
    // The expectation has to be in place before the proxy exists, as the warning may come as soon
    // as the role is set up. Qt Test fails the function if an expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("No SwitchRole.value provided for this filter.*IndexFilter.*"));
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        proxyRoles: SwitchRole {
            name: "value"; defaultValue: "default"
            IndexFilter { maximumIndex: 0 }
            IndexFilter { maximumIndex: 0; SwitchRole.value: "second" }
        })qml");
    QVERIFY(proxy);
    // Row 0 is accepted by both filters, but the first has no value to give and is passed over, so
    // the second decides rather than the default.
    QCOMPARE(proxy->get(0, QStringLiteral("value")), QVariant("second"));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*SwitchRole must be attached to a Filter"));
    QQmlComponent component(&f->engine);
    component.setData("import HxTest.SortFilter 1.0\nRoleSorter { SwitchRole.value: 1 }",
                      QUrl("qrc:/sfpm/attach.qml"));
    std::unique_ptr<QObject> sorter(component.create());
    // Attaching to something that is not a filter only warns; the sorter is still created.
    QVERIFY2(sorter, qPrintable(component.errorString()));
}

void tst_SfpmProxyRoles::switchRoleFollowsItsFilters()
{
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        proxyRoles: SwitchRole {
            name: "value"; defaultValue: "-"
            IndexFilter { id: first; maximumIndex: 0; SwitchRole.value: "first" }
        })qml");
    QVERIFY(proxy);
    auto *role = qobject_cast<SwitchRole *>(proxy->proxyRoleList().value(0));
    Filter *filter = role->filterList().value(0);
    // Passing false asks for the attached object that the QML already made and does not create
    // one, so a null result would mean the value was never attached.
    auto *attached
        = qobject_cast<SwitchRoleAttached *>(qmlAttachedPropertiesObject<SwitchRole>(filter, false));
    QVERIFY(attached);
    QCOMPARE(attached->parent(), filter);
    QSignalSpy changes(proxy, &QAbstractItemModel::dataChanged);

    attached->setValue(QStringLiteral("head"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(proxy->get(0, QStringLiteral("value")), QVariant("head"));

    // Widening the filter from row 0 to rows 0 and 1 moves row 1 from the default "-" to "head".
    // The spy count is cumulative, so 2 means one more signal.
    filter->setProperty("maximumIndex", 1);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(proxy->get(1, QStringLiteral("value")), QVariant("head"));
    // The third argument of dataChanged lists the affected roles. 259 is the number of the first
    // proxy role here, so the signal names just the switch role.
    QCOMPARE(changes.last().at(2).value<QVector<int>>(), QVector<int>({259}));
}

void tst_SfpmProxyRoles::expressionRoleErrorsGiveTrue()
{
    HxSortFilterProxyModel *proxy = f->createProxy(
        "proxyRoles: ExpressionRole { name: \"value\"; expression: { throw new Error(\"nope\") } }");
    QVERIFY(proxy);
    // Set after creation because the get() below evaluates the expression and has to produce this
    // message. The failed evaluation then yields true, not an invalid value.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*Error: nope"));
    QCOMPARE(proxy->get(0, QStringLiteral("value")), QVariant(true));
}

void tst_SfpmProxyRoles::expressionRoleTracksOutsideValues()
{
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        id: root
        property int bonus: 1
        proxyRoles: ExpressionRole { name: "value"; expression: root.bonus + modelData.age }
        sorters: RoleSorter { roleName: "value" })qml");
    QVERIFY(proxy);
    // Sorted by value, row 0 is Bob: 1 + 10 = 11. With a bonus of 5 he stays first with 15.
    QCOMPARE(proxy->get(0, QStringLiteral("value")), QVariant(11));
    QSignalSpy changes(proxy, &QAbstractItemModel::dataChanged);
    proxy->setProperty("bonus", 5);
    // The role notices the property used inside its expression and reports one change, with no
    // call on the role or the model.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(proxy->get(0, QStringLiteral("value")), QVariant(15));
}

void tst_SfpmProxyRoles::namesChangeAroundAReset()
{
    HxSortFilterProxyModel *proxy = f->createProxy("proxyRoles: JoinRole { name: \"before\" }");
    QVERIFY(proxy);
    auto *role = qobject_cast<JoinRole *>(proxy->proxyRoleList().value(0));
    QStringList log;
    // Each handler logs what can be seen at that moment, so the log shows the order of the signals
    // as well as which name is in force.
    connect(role, &ProxyRole::namesAboutToBeChanged, this, [&] { log << "about:" + role->name(); });
    connect(role, &SingleRole::nameChanged, this, [&] { log << "name:" + role->name(); });
    connect(role, &ProxyRole::namesChanged, this, [&] { log << "names:" + role->name(); });
    connect(proxy, &QAbstractItemModel::modelAboutToBeReset, this,
            [&] { log << "reset:" + QString::number(proxy->roleForName("before")); });
    connect(proxy, &QAbstractItemModel::modelReset, this,
            [&] { log << "done:" + QString::number(proxy->roleForName("after")); });

    // The old name can still be looked up when the reset begins, and the new one when it ends. The
    // role keeps number 259 through the rename.
    role->setName(QStringLiteral("after"));
    // The model hears the role first, so its reset brackets the change.
    QCOMPARE(log, QStringList({"reset:259", "about:before", "name:after", "done:259", "names:after"}));
    // Setting the same name again sends nothing, so the log keeps its five entries.
    role->setName(QStringLiteral("after"));
    QCOMPARE(log.size(), 5);
}

void tst_SfpmProxyRoles::regExpRolePatternChangesItsRoles()
{
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        proxyRoles: [
            ExpressionRole { name: "name"; expression: modelData.userName },
            RegExpRole { roleName: "name"; pattern: "(?<first>.)(.)(?<third>.)" }
        ])qml");
    QVERIFY(proxy);
    auto *role = qobject_cast<RegExpRole *>(proxy->proxyRoleList().value(1));
    // The unnamed middle group provides no role. The named ones are numbered on from the role
    // before: "name" is 259, "first" 260 and "third" 261.
    QCOMPARE(role->providedNames(), QStringList({"first", "third"}));
    QCOMPARE(proxy->roleForName("third"), 261);
    QCOMPARE(proxy->get(2, "third"), QVariant("d"));

    QSignalSpy resets(proxy, &QAbstractItemModel::modelReset);
    // A new pattern can bring other role names, so the model has to reset. "third" is then
    // unknown, and "tail" takes the last letter of "Ann".
    role->setPattern(QStringLiteral("(?<tail>.)$"));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(proxy->roleForName("third"), -1);
    QCOMPARE(proxy->get(0, "tail"), QVariant("n"));

    // Case sensitivity shows at the next computation; it does not reset.
    role->setPattern(QStringLiteral("(?<hit>bo)"));
    // "bo" does not match "Bob" while case counts. After the switch to case-insensitive matching
    // the captured text is "Bo", as written in the name.
    QCOMPARE(proxy->get(1, "hit"), QVariant());
    role->setCaseSensitivity(Qt::CaseInsensitive);
    // The two resets belong to the two pattern changes; the change of case sensitivity adds none.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(proxy->get(1, "hit"), QVariant("Bo"));

    // The group is never closed, so the pattern is invalid. It provides no names, and the role of
    // the former pattern is gone as well.
    role->setPattern(QStringLiteral("(?<broken"));
    QCOMPARE(role->providedNames(), QStringList());
    QCOMPARE(proxy->roleForName("hit"), -1);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_SfpmProxyRoles)
#include "tst_sfpm_proxyroles.moc"
