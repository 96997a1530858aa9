// The proxy model itself: registration, the container interfaces, its own
// filter and sort properties, role numbering, the QML-facing lookups, change
// propagation from the source and the inert state before completion.

#include "sfpmfixture.h"

#include <sfpm/anyoffilter.h>
#include <sfpm/filter.h>
#include <sfpm/joinrole.h>
#include <sfpm/proxyrole.h>
#include <sfpm/rolesorter.h>
#include <sfpm/sorter.h>
#include <sfpm/valuefilter.h>

#include <QQmlExpression>
#include <QSignalSpy>

using namespace hxsfpm;

// Drives HxSortFilterProxyModel together with its filters, sorters and proxy roles, mostly through
// short QML snippets, and compares the rows, role numbers and signals that come out. A typical
// test fills the fixture's people list from "name:age" strings, builds a proxy over it, changes
// the source or an attached object, and reads the proxied names back. QtTest calls init() and
// cleanup() around each test function, and around each row of a data table, so list contents and
// proxies do not carry over between cases. A slot ending in _data fills the table that the slot of
// the same name reads with QFETCH.
class tst_SfpmModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void registrationOrder();
    void creatableTypes_data();
    void creatableTypes();
    void containerInterfaces_data();
    void containerInterfaces();
    void inertUntilComponentComplete();
    void ownFilterAndSortProperties_data();
    void ownFilterAndSortProperties();
    void proxyRolesAreNumberedAfterTheSourceRoles();
    void lookupsFromQml();
    void rowMappings();
    void sourceDataChangeRefiltersAndResorts();
    void dataChangedIsRepeatedForProxyRoles_data();
    void dataChangedIsRepeatedForProxyRoles();
    void proxyRoleInvalidationSignalsEveryRow();
    void sourceWithoutRolesReadsThemOnFirstRows();
    void listsChangedAfterCompletionApplyAtOnce();

private:
    // Holds a fixture only between init() and cleanup(). QtTest runs the _data slots before
    // init(), when this pointer is null, so they must describe their cases as plain text and
    // values and leave the fixture alone.
    std::unique_ptr<SfpmFixture> f;
};

void tst_SfpmModel::init()
{
    f.reset(new SfpmFixture);
}

void tst_SfpmModel::cleanup()
{
    // QtTest gets here even after a failed check has returned early from the test, so the proxy
    // and its source go away before the next case starts.
    f.reset();
}

void tst_SfpmModel::registrationOrder()
{
    // Type ids grow in registration order.
    const char *const names[] = {
        "Filter",           "ValueFilter",    "IndexFilter",  "RegExpFilter",     "RangeFilter",
        "ExpressionFilter", "AnyOf",          "AllOf",        "ProxyRole",        "JoinRole",
        "SwitchRole",       "ExpressionRole", "RegExpRole",   "FilterRole",       "Sorter",
        "RoleSorter",       "StringSorter",   "FilterSorter", "ExpressionSorter", "HxSortFilterProxyModel"};
    // qmlTypeId() gives -1 for a name it does not know. Starting from -1 with a strict comparison
    // therefore makes the first name prove that it is registered, and each later one that it is
    // registered after its predecessor.
    int previous = -1;
    for (const char *name : names) {
        const int id = qmlTypeId(SfpmTestUri, 1, 0, name);
        QVERIFY2(id > previous, name);
        previous = id;
    }
    // These three names must stay unknown to QML, so the expected id is exactly -1.
    QCOMPARE(qmlTypeId(SfpmTestUri, 1, 0, "RoleFilter"), -1);
    QCOMPARE(qmlTypeId(SfpmTestUri, 1, 0, "SingleRole"), -1);
    QCOMPARE(qmlTypeId(SfpmTestUri, 1, 0, "FilterContainerFilter"), -1);
}

void tst_SfpmModel::creatableTypes_data()
{
    QTest::addColumn<QByteArray>("type");
    // Text that the creation error must contain; an empty string means that creation must succeed.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("Filter") << QByteArray("Filter") << "Filter is an abstract class";
    QTest::newRow("ProxyRole") << QByteArray("ProxyRole") << "ProxyRole is an abstract class";
    QTest::newRow("Sorter") << QByteArray("Sorter") << "Sorter is an abstract class";
    for (const char *type :
         {"ValueFilter", "IndexFilter", "RegExpFilter", "RangeFilter", "ExpressionFilter", "AnyOf", "AllOf",
          "JoinRole", "SwitchRole", "ExpressionRole", "RegExpRole", "FilterRole", "RoleSorter",
          "StringSorter", "FilterSorter", "ExpressionSorter", "HxSortFilterProxyModel"})
        QTest::newRow(type) << QByteArray(type) << QString();
}

void tst_SfpmModel::creatableTypes()
{
    QFETCH(QByteArray, type);
    QFETCH(QString, refusal);

    QQmlComponent component(&f->engine);
    // The source is compiled from memory, so the URL serves as the base address and as the file
    // name in error messages; nothing is loaded from it.
    component.setData("import HxTest.SortFilter 1.0\n" + type + " {}\n", QUrl("qrc:/sfpm/create.qml"));
    std::unique_ptr<QObject> object(component.create());
    // The refused types must fail for the stated reason. Checking just for a null object would
    // also accept a typing error in the snippet or a missing import.
    if (refusal.isEmpty()) {
        QVERIFY2(object, qPrintable(component.errorString()));
    } else {
        QVERIFY(!object);
        QVERIFY2(component.errorString().contains(refusal), qPrintable(component.errorString()));
    }
}

void tst_SfpmModel::containerInterfaces_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<int>("filters"); // -1: not a filter container
    QTest::addColumn<int>("sorters"); // -1: not a sorter container
    QTest::addColumn<int>("proxyRoles"); // -1: not a proxy-role container

    // The three lists have different sizes, 2, 1 and 3, so an interface that returned the wrong
    // list would show up in the counts.
    QTest::newRow("model") << QByteArray(
        "HxSortFilterProxyModel {\n filters: [ValueFilter {}, IndexFilter {}]\n"
        " sorters: RoleSorter {}\n proxyRoles: [JoinRole {}, FilterRole {}, "
        "RegExpRole {}]\n}")
                           << 2 << 1 << 3;
    // The children stand directly inside the braces, so this row and the similar ones below also
    // show that the default property collects them into the filter list.
    QTest::newRow("AnyOf") << QByteArray("AnyOf { ValueFilter {} ValueFilter {} }") << 2 << -1 << -1;
    QTest::newRow("AllOf") << QByteArray("AllOf { ValueFilter {} }") << 1 << -1 << -1;
    QTest::newRow("FilterSorter") << QByteArray("FilterSorter { ValueFilter {} }") << 1 << -1 << -1;
    QTest::newRow("SwitchRole") << QByteArray("SwitchRole { ValueFilter {} ValueFilter {} }") << 2 << -1
                                << -1;
    QTest::newRow("FilterRole") << QByteArray("FilterRole { ValueFilter {} }") << 1 << -1 << -1;
    QTest::newRow("ValueFilter") << QByteArray("ValueFilter {}") << -1 << -1 << -1;
    QTest::newRow("RoleSorter") << QByteArray("RoleSorter {}") << -1 << -1 << -1;
    QTest::newRow("JoinRole") << QByteArray("JoinRole {}") << -1 << -1 << -1;
}

void tst_SfpmModel::containerInterfaces()
{
    QFETCH(QByteArray, qml);
    QFETCH(int, filters);
    QFETCH(int, sorters);
    QFETCH(int, proxyRoles);

    QQmlComponent component(&f->engine);
    component.setData("import HxTest.SortFilter 1.0\n" + qml, QUrl("qrc:/sfpm/containers.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    // The cast goes through the interface id declared for the class, not through C++ inheritance
    // alone, so it works on a plain QObject pointer and gives null for a type that does not
    // declare the interface.
    auto *filterContainer = qobject_cast<FilterContainer *>(object.get());
    // Turns the -1 marker into "no interface"; a container with an empty list would be 0 and still
    // count as one.
    QCOMPARE(filterContainer != nullptr, filters >= 0);
    // The id string and the bare class name must both lead to the same address as the cast. An
    // interface base can sit at another address than the QObject itself, so the comparison is with
    // the cast result and not with the object. For a type that is no container both sides are
    // null.
    QCOMPARE(object->qt_metacast("com.mivon.HxSortFilterProxyModel.FilterContainer"),
             static_cast<void *>(filterContainer));
    QCOMPARE(object->qt_metacast("FilterContainer"), static_cast<void *>(filterContainer));
    if (filterContainer)
        QCOMPARE(filterContainer->filterList().size(), filters);

    auto *sorterContainer = qobject_cast<SorterContainer *>(object.get());
    QCOMPARE(sorterContainer != nullptr, sorters >= 0);
    QCOMPARE(object->qt_metacast("com.mivon.HxSortFilterProxyModel.SorterContainer"),
             static_cast<void *>(sorterContainer));
    QCOMPARE(object->qt_metacast("SorterContainer"), static_cast<void *>(sorterContainer));
    if (sorterContainer)
        QCOMPARE(sorterContainer->sorterList().size(), sorters);

    auto *proxyRoleContainer = qobject_cast<ProxyRoleContainer *>(object.get());
    QCOMPARE(proxyRoleContainer != nullptr, proxyRoles >= 0);
    QCOMPARE(object->qt_metacast("com.mivon.HxSortFilterProxyModel.ProxyRoleContainer"),
             static_cast<void *>(proxyRoleContainer));
    QCOMPARE(object->qt_metacast("ProxyRoleContainer"), static_cast<void *>(proxyRoleContainer));
    if (proxyRoleContainer)
        QCOMPARE(proxyRoleContainer->proxyRoleList().size(), proxyRoles);

    // Applies to the "model" row alone. QQmlParserStatus is the interface through which the QML
    // engine reports that an object is complete, which is when the model starts to filter and
    // sort.
    if (qobject_cast<HxSortFilterProxyModel *>(object.get())) {
        auto *parserStatus = qobject_cast<QQmlParserStatus *>(object.get());
        QVERIFY(parserStatus);
        QCOMPARE(object->qt_metacast("QQmlParserStatus"), static_cast<void *>(parserStatus));
        QCOMPARE(object->qt_metacast("org.qt-project.Qt.QQmlParserStatus"),
                 static_cast<void *>(parserStatus));
    }
}

void tst_SfpmModel::inertUntilComponentComplete()
{
    f->addPeople({"Ann:30", "Bob:40", "Cid:30", "Dan:20"});

    // Made outside QML: nothing completes it but the caller.
    HxSortFilterProxyModel proxy;
    proxy.setSourceModel(&f->people);
    ValueFilter filter;
    filter.setRoleName(QStringLiteral("modelData.age"));
    filter.setValue(30);
    RoleSorter sorter;
    sorter.setRoleName(QStringLiteral("modelData.userName"));
    sorter.setSortOrder(Qt::DescendingOrder);
    // A QQmlListProperty carries its append function as a pointer and takes itself as the first
    // argument. This is the path the QML engine uses for list properties, here called by hand.
    QQmlListProperty<Filter> filters = proxy.filtersListProperty();
    filters.append(&filters, &filter);
    QQmlListProperty<Sorter> sorters = proxy.sortersListProperty();
    sorters.append(&sorters, &sorter);
    proxy.setFilterValue(30); // the model's own filter waits too

    QCOMPARE(SfpmFixture::names(&proxy), QStringList({"Ann", "Bob", "Cid", "Dan"}));
    // An active filter would now leave Bob alone. The unchanged list shows that a change in an
    // attached filter is held back as well, not just the act of attaching it.
    filter.setValue(40);
    QCOMPARE(SfpmFixture::names(&proxy), QStringList({"Ann", "Bob", "Cid", "Dan"}));
    filter.setValue(30);

    // An invalid QVariant switches the model's own value filter off again, so that after
    // completion the result depends on the attached filter and sorter alone.
    proxy.setFilterValue(QVariant());
    // Completion applies what was set up before: age 30 keeps Ann and Cid, and descending names
    // put Cid first.
    proxy.componentComplete();
    QCOMPARE(SfpmFixture::names(&proxy), QStringList({"Cid", "Ann"}));
}

void tst_SfpmModel::ownFilterAndSortProperties_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");

    // indexData holds each row's source row number.
    QTest::newRow("filterValue on an int role")
        << QByteArray("filterRoleName: \"indexData\"; filterValue: 3") << QStringList({"D"});
    QTest::newRow("no filterValue filters nothing")
        << QByteArray("filterRoleName: \"indexData\"") << QStringList({"A", "B", "C", "D", "E"});
    // The integer role is matched as text: rows 1 and 3 fit the pattern, which are B and D.
    QTest::newRow("filterPattern") << QByteArray("filterRoleName: \"indexData\"; filterPattern: \"^[13]$\"")
                                   << QStringList({"B", "D"});
    QTest::newRow("filterPattern as wildcard")
        << QByteArray("filterRoleName: \"indexData\"; filterPattern: \"[24]\"; "
                      "filterPatternSyntax: HxSortFilterProxyModel.Wildcard")
        << QStringList({"C", "E"});
    QTest::newRow("sortRoleName descending")
        << QByteArray("sortRoleName: \"indexData\"; ascendingSortOrder: false")
        << QStringList({"E", "D", "C", "B", "A"});
    // The sorter alone would give A to E. Since the row numbers are all different, the model's own
    // descending sort decides each pair and the sorter has no tie to break.
    QTest::newRow("sortRoleName comes before the sorters")
        << QByteArray("sortRoleName: \"indexData\"; ascendingSortOrder: false; "
                      "sorters: RoleSorter { roleName: \"modelData.userName\" }")
        << QStringList({"E", "D", "C", "B", "A"});
    QTest::newRow("sortRoleName that names no role")
        << QByteArray("sortRoleName: \"nothing\"; ascendingSortOrder: false")
        << QStringList({"A", "B", "C", "D", "E"});
    // The model's own role names are taken literally. "modelData.userName" is no role of the
    // source, so the order stays as it was, while a RoleSorter follows the same dotted path into
    // the object.
    QTest::newRow("sortRoleName stays plain")
        << QByteArray("sortRoleName: \"modelData.userName\"; ascendingSortOrder: false")
        << QStringList({"A", "B", "C", "D", "E"});
    // Each person in the test has age 3, so following the path would let all five rows through.
    // The empty result shows that the text is looked up as a role name, finds none and matches
    // nothing.
    QTest::newRow("filterRoleName stays plain")
        << QByteArray("filterRoleName: \"modelData.age\"; filterValue: 3") << QStringList();
}

void tst_SfpmModel::ownFilterAndSortProperties()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);

    f->addPeople({"A:3", "B:3", "C:3", "D:3", "E:3"});
    HxSortFilterProxyModel *proxy = f->createProxy(body);
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), expected);
    QCOMPARE(proxy->count(), expected.size());
}

void tst_SfpmModel::proxyRolesAreNumberedAfterTheSourceRoles()
{
    f->addPeople({"Ann:30", "Bob:41"});
    // RegExpRole reads "label", which is itself a proxy role, so values are computed through a
    // chain inside the same proxy. Each named group becomes a role, while the unnamed (\d) adds
    // none. The backslashes are doubled because the raw C++ string reaches QML unchanged and the
    // QML string literal unescapes them once.
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        proxyRoles: [
            ExpressionRole { name: "label"; expression: modelData.userName + "/" + modelData.age },
            RegExpRole { roleName: "label"; pattern: "(?<initial>\\w)\\w*/(\\d)(?<last>\\d)" }
        ])qml");
    QVERIFY(proxy);

    // Source roles keep their numbers, and proxy roles continue after the highest in list order.
    // The RegExpRole takes two numbers, 260 and 261, for its two groups.
    const QHash<int, QByteArray> expectedRoles {
        {257, "indexData"}, {258, "modelData"}, {259, "label"}, {260, "initial"}, {261, "last"}};
    QCOMPARE(proxy->roleNames(), expectedRoles);
    QCOMPARE(proxy->roleForName("label"), 259);
    QCOMPARE(proxy->roleForName("last"), 261);
    QCOMPARE(proxy->roleForName("nothing"), -1);

    const QVariantMap row = proxy->get(1);
    // QVariantMap sorts its keys, so the expected names are alphabetical and not in role order.
    QCOMPARE(row.keys(), QStringList({"indexData", "initial", "label", "last", "modelData"}));
    // For "Bob/41" the pattern captures B as initial, passes over the 4 in the unnamed group, and
    // captures 1 as last.
    QCOMPARE(row.value("label"), QVariant("Bob/41"));
    QCOMPARE(row.value("initial"), QVariant("B"));
    QCOMPARE(row.value("last"), QVariant("1"));
    QCOMPARE(proxy->get(0, "label"), QVariant("Ann/30"));

    // A role added later renumbers through a reset.
    QSignalSpy resets(proxy, &QAbstractItemModel::modelReset);
    // Name and source roles are set before the object joins the list, so the append is the one
    // change the spy can count.
    JoinRole joined;
    joined.setName(QStringLiteral("joined"));
    joined.setRoleNames({QStringLiteral("label"), QStringLiteral("initial")});
    QQmlListProperty<ProxyRole> roles = proxy->proxyRolesListProperty();
    roles.append(&roles, &joined);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(proxy->roleForName("joined"), 262);
    // No separator was set, so the two values "Ann/30" and "A" are joined by the default, a space.
    QCOMPARE(proxy->get(0, "joined"), QVariant("Ann/30 A"));

    // So does a renamed role; its number stays with its place in the list.
    joined.setName(QStringLiteral("both"));
    QCOMPARE(resets.count(), 2);
    QCOMPARE(proxy->roleForName("both"), 262);
    QCOMPARE(proxy->roleForName("joined"), -1);
    // joined is a local object, while the proxy is not destroyed here. Clearing the list takes the
    // role out before it goes out of scope.
    roles.clear(&roles);
}

void tst_SfpmModel::lookupsFromQml()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50", "Dan:40"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        filters: RangeFilter { roleName: "modelData.age"; minimumValue: 20 }
        sorters: RoleSorter { roleName: "modelData.age"; ascendingOrder: false })qml");
    QVERIFY(proxy);
    // Bob falls below the minimum of 20, and descending ages 50, 40, 30 give the source rows 2, 3,
    // 0. The numbers expected below follow from this order.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Dan", "Ann"}));

    const auto evaluate = [&](const QString &text) {
        // With the proxy as scope object, bare names such as count and get resolve to its members
        // as they would inside its own QML block. qmlContext() has a context to return because the
        // proxy was made by the QML engine.
        QQmlExpression expression(qmlContext(proxy), proxy, text);
        const QVariant value = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return value;
    };
    QCOMPARE(evaluate("count").toInt(), 3);
    QCOMPARE(evaluate("get(0).modelData.userName").toString(), QString("Cid"));
    QCOMPARE(evaluate("get(1, 'indexData')").toInt(), 3);
    QCOMPARE(evaluate("roleForName('modelData')").toInt(), 258);
    QCOMPARE(evaluate("mapToSource(2)").toInt(), 0);
    QCOMPARE(evaluate("mapFromSource(3)").toInt(), 1);
    // Source row 1 is Bob, who was filtered out and so has no proxy row.
    QCOMPARE(evaluate("mapFromSource(1)").toInt(), -1);
}

void tst_SfpmModel::rowMappings()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        filters: RangeFilter { roleName: "modelData.age"; minimumValue: 20 }
        sorters: RoleSorter { roleName: "modelData.age"; sortOrder: Qt.DescendingOrder })qml");
    QVERIFY(proxy);

    // Ages 50 and 30 pass the filter, so proxy rows 0 and 1 stand for source rows 2 and 0. Proxy
    // row 2 is already past the end.
    QCOMPARE(proxy->mapToSource(0), 2);
    QCOMPARE(proxy->mapToSource(1), 0);
    QCOMPARE(proxy->mapToSource(2), -1);
    QCOMPARE(proxy->mapToSource(-1), -1);
    QCOMPARE(proxy->mapFromSource(2), 0);
    QCOMPARE(proxy->mapFromSource(0), 1);
    QCOMPARE(proxy->mapFromSource(1), -1); // filtered out
    QCOMPARE(proxy->mapFromSource(7), -1);
    // The QModelIndex overloads of the base class must remain callable beside the ones that take
    // row numbers, and agree with them.
    QCOMPARE(proxy->mapToSource(proxy->index(1, 0)), f->people.index(0, 0));
    QCOMPARE(proxy->mapFromSource(f->people.index(2, 0)), proxy->index(0, 0));

    // Without a source model the lookups answer with -1 or an empty map instead of reaching into a
    // null model.
    HxSortFilterProxyModel unsourced;
    QCOMPARE(unsourced.mapFromSource(5), -1);
    QCOMPARE(unsourced.mapToSource(0), -1);
    QCOMPARE(unsourced.get(0), QVariantMap());
}

void tst_SfpmModel::sourceDataChangeRefiltersAndResorts()
{
    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10", "Cid:50", "Dan:40"});
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        filters: ValueFilter { roleName: "modelData.isHandsup"; value: 0 }
        sorters: StringSorter { roleName: "modelData.userName" })qml");
    QVERIFY(proxy);
    QSignalSpy counts(proxy, &HxSortFilterProxyModel::countChanged);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Bob", "Cid", "Dan"}));

    // The list reports a changed item through dataChanged of its row.
    added.at(2)->setIsHandsup(1);
    // Replacing the item with itself changes nothing in the list but makes it report the row,
    // which is what prompts the proxy to filter and sort it again.
    f->people.replace(2, added.at(2));
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Bob", "Dan"}));
    // The removal of Cid is announced once. The spy was created after the proxy was filled, so the
    // initial rows are not counted.
    QCOMPARE(counts.count(), 1);

    added.at(0)->setUserName(QStringLiteral("Zoe"));
    f->people.replace(0, added.at(0));
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Dan", "Zoe"}));

    // Both changes reach the proxy in a single report: the row has to be let in again and also
    // placed by its new name, ahead of Bob.
    added.at(2)->setIsHandsup(0);
    added.at(2)->setUserName(QStringLiteral("Aaron"));
    f->people.replace(2, added.at(2));
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Aaron", "Bob", "Dan", "Zoe"}));
    QCOMPARE(proxy->count(), 4);
}

void tst_SfpmModel::dataChangedIsRepeatedForProxyRoles_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVector<int>>("proxyRoles");

    // Even without proxy roles the signal is sent twice. The repeat then carries an empty role
    // list, which by Qt's convention means that any role may have changed.
    QTest::newRow("no proxy roles") << QByteArray() << QVector<int>();
    QTest::newRow("two proxy roles") << QByteArray(
        "proxyRoles: [JoinRole { name: \"a\" }, FilterRole { name: \"b\" }]")
                                     << QVector<int>({259, 260});
}

void tst_SfpmModel::dataChangedIsRepeatedForProxyRoles()
{
    QFETCH(QByteArray, body);
    QFETCH(QVector<int>, proxyRoles);

    const QList<Person *> added = f->addPeople({"Ann:30", "Bob:10"});
    HxSortFilterProxyModel *proxy = f->createProxy(body);
    QVERIFY(proxy);
    QSignalSpy changes(proxy, &QAbstractItemModel::dataChanged);

    f->people.replace(1, added.at(1));
    // One emission passes on the source's change, the other names the proxy roles, whose values
    // may depend on the changed data. Both cover just the replaced row.
    QCOMPARE(changes.count(), 2);
    QList<QVector<int>> roles;
    for (const QList<QVariant> &change : qAsConst(changes)) {
        QCOMPARE(change.at(0).toModelIndex(), proxy->index(1, 0));
        QCOMPARE(change.at(1).toModelIndex(), proxy->index(1, 0));
        roles.append(change.at(2).value<QVector<int>>());
    }
    // The repeat is sent from the model's own slot for the first emission,
    // so listeners connected after the model was made hear it first.
    QCOMPARE(roles, QList<QVector<int>>({proxyRoles, {Internals::HxListModel::ModelDataRole}}));
}

void tst_SfpmModel::proxyRoleInvalidationSignalsEveryRow()
{
    HxSortFilterProxyModel *proxy = f->createProxy("proxyRoles: JoinRole { name: \"joined\" }");
    QVERIFY(proxy);
    // value(0) gives null for an empty list instead of asserting, so a missing role ends in the
    // check below.
    auto *joined = qobject_cast<JoinRole *>(proxy->proxyRoleList().value(0));
    QVERIFY(joined);
    QSignalSpy changes(proxy, &QAbstractItemModel::dataChanged);

    // No rows: there is no range to report.
    joined->setSeparator(QStringLiteral(","));
    QCOMPARE(changes.count(), 0);

    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    joined->setSeparator(QStringLiteral(";"));
    // The total is still 1 after adding three people and changing the separator: inserting rows
    // sends no dataChanged, and the new separator is reported as a single range over rows 0 to 2.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), proxy->index(0, 0));
    QCOMPARE(changes.at(0).at(1).toModelIndex(), proxy->index(2, 0));
    QCOMPARE(changes.at(0).at(2).value<QVector<int>>(), QVector<int>({259}));
}

void tst_SfpmModel::sourceWithoutRolesReadsThemOnFirstRows()
{
    QQmlComponent component(&f->engine);
    // An empty ListModel has no roles until its first element defines them, so both the sort role
    // and the sorter name a role that does not exist yet when the proxy completes. The list is a
    // property of the proxy so that the expression below can reach it by name.
    component.setData(R"qml(
        import QtQml.Models 2.15
        import HxTest.SortFilter 1.0
        HxSortFilterProxyModel {
            property ListModel list: ListModel {}
            sourceModel: list
            sortRoleName: "name"
            sorters: StringSorter { roleName: "name" }
        })qml",
                      QUrl("qrc:/sfpm/listmodel.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *proxy = qobject_cast<HxSortFilterProxyModel *>(object.get());

    QVERIFY(proxy->roleNames().isEmpty());
    QCOMPARE(proxy->roleForName("name"), -1);

    QQmlExpression append(qmlContext(proxy), proxy, "list.append({name: 'Bob'}); list.append({name: 'Ann'})");
    append.evaluate();
    QVERIFY(!append.hasError());
    // Appending Bob creates the role. The proxy has to read the role names again at that point,
    // since the ones it saw at completion were empty.
    QVERIFY(proxy->roleForName("name") >= 0);
    // The model's own sort role was given by name and is turned into a number once that name can
    // be found.
    QCOMPARE(proxy->sortRole(), proxy->roleForName("name"));
    // Bob was appended first, so finding Ann in row 0 shows that sorting works with the late role.
    QCOMPARE(proxy->get(0, "name"), QVariant("Ann"));
    QCOMPARE(proxy->get(1, "name"), QVariant("Bob"));
}

void tst_SfpmModel::listsChangedAfterCompletionApplyAtOnce()
{
    f->addPeople({"Ann:30", "Bob:10", "Cid:50"});
    HxSortFilterProxyModel *proxy = f->createProxy(QByteArray());
    QVERIFY(proxy);

    RoleSorter byAge;
    byAge.setRoleName(QStringLiteral("modelData.age"));
    QQmlListProperty<Sorter> sorters = proxy->sortersListProperty();
    sorters.append(&sorters, &byAge);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Bob", "Ann", "Cid"}));
    // The sorter is already attached, so changing its property must sort the proxy again without
    // any call on the proxy itself.
    byAge.setAscendingOrder(false);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann", "Bob"}));

    ValueFilter only30;
    only30.setRoleName(QStringLiteral("modelData.age"));
    only30.setValue(30);
    QQmlListProperty<Filter> filters = proxy->filtersListProperty();
    filters.append(&filters, &only30);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann"}));
    // A disabled filter lets rows through as if it were absent. The sorter stays active, so the
    // list returns in descending age and not in source order.
    only30.setEnabled(false);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Ann", "Bob"}));
    only30.setEnabled(true);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann"}));

    // Both objects are locals that end with this function, so they leave the proxy's lists here.
    // With the lists empty, the proxy falls back to the source order.
    filters.clear(&filters);
    sorters.clear(&sorters);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Bob", "Cid"}));
}

// Starts a QCoreApplication without any GUI, which is enough for the QML engine and the models.
// The include that follows brings in the generated meta-object code, needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_SfpmModel)
#include "tst_sfpm_model.moc"
