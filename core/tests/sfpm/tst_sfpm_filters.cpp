// Filters: what each accepts, how role paths are read, and when they ask
// their owner to filter again.

#include "sfpmfixture.h"

#include <sfpm/expressionfilter.h>
#include <sfpm/filtercontainerfilter.h>
#include <sfpm/valuefilter.h>

#include <QSignalSpy>
#include <QStandardItemModel>

using namespace hxsfpm;

// Most tests write a filter as QML text, let the fixture build a proxy with it, and compare the
// names of the rows that remain. Qt Test calls init and cleanup around each test function and each
// of its data rows, so a test may change people freely.
class tst_SfpmFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void accepts_data();
    void accepts();
    void threePartPaths();
    void brokenPathFallsBackToTheWholeName_data();
    void brokenPathFallsBackToTheWholeName();
    void invalidation();
    void expressionReadsOutsideValues();
    void expressionWarnings_data();
    void expressionWarnings();
    void expressionOutsideQmlAcceptsEveryRow();

private:
    // Set only between init and cleanup.
    std::unique_ptr<SfpmFixture> f;
};

// Rows 0 to 4 are Ann (30, Teacher), bob (10, student), Cid (50, assistant teacher), Dan (40,
// student) and Eve (11, guest); bob and Dan have a hand up. The expected lists in this file rest
// on these values, including the capital T of Ann's type.
void tst_SfpmFilters::init()
{
    f.reset(new SfpmFixture);
    const QList<Person *> added = f->addPeople({"Ann:30", "bob:10", "Cid:50", "Dan:40", "Eve:11"});
    added.at(0)->setUserType(QStringLiteral("Teacher"));
    added.at(1)->setUserType(QStringLiteral("student"));
    added.at(2)->setUserType(QStringLiteral("assistant teacher"));
    added.at(3)->setUserType(QStringLiteral("student"));
    added.at(4)->setUserType(QStringLiteral("guest"));
    added.at(1)->setIsHandsup(1);
    added.at(3)->setIsHandsup(1);
}

void tst_SfpmFilters::cleanup()
{
    f.reset();
}

// Each row gives the text that follows "filters: " in the proxy and the names that should remain.
// No sorter is set, so the names are expected in source order.
void tst_SfpmFilters::accepts_data()
{
    QTest::addColumn<QByteArray>("filters");
    QTest::addColumn<QStringList>("expected");

    const QStringList everyone {"Ann", "bob", "Cid", "Dan", "Eve"};

    // The first part of the path names the role, the rest a property of the object held there.
    QTest::newRow("ValueFilter on a dotted path")
        << QByteArray("ValueFilter { roleName: \"modelData.isHandsup\"; value: 1 }")
        << QStringList({"bob", "Dan"});
    // The text "30" has to match the int 30.
    QTest::newRow("ValueFilter converts as QVariant does")
        << QByteArray("ValueFilter { roleName: \"modelData.age\"; value: \"30\" }") << QStringList({"Ann"});
    // indexData is the row number here, so 2 is Cid.
    QTest::newRow("ValueFilter on a plain role")
        << QByteArray("ValueFilter { roleName: \"indexData\"; value: 2 }") << QStringList({"Cid"});
    // With no value set, the filter lets everything through instead of looking for an empty value.
    QTest::newRow("ValueFilter without a value")
        << QByteArray("ValueFilter { roleName: \"modelData.age\" }") << everyone;
    QTest::newRow("inverted") << QByteArray("ValueFilter { roleName: \"modelData.isHandsup\"; value: 1; "
                                            "inverted: true }")
                              << QStringList({"Ann", "Cid", "Eve"});
    // A disabled filter accepts every row; enabled, this one would keep only bob and Dan.
    QTest::newRow("disabled") << QByteArray("ValueFilter { roleName: \"modelData.isHandsup\"; value: 1; "
                                            "enabled: false }")
                              << everyone;
    // The first filter keeps bob and Dan, and the age limit of 20 then drops Dan, who is 40.
    QTest::newRow("filters of the model all have to accept")
        << QByteArray("[ValueFilter { roleName: \"modelData.isHandsup\"; value: 1 }, "
                      "RangeFilter { roleName: \"modelData.age\"; maximumValue: 20 }]")
        << QStringList({"bob"});

    // Negative bounds count from the end: with five rows -1 is row 4, so rows 2 to 4 remain.
    QTest::newRow("IndexFilter 2 .. -1") << QByteArray("IndexFilter { minimumIndex: 2; maximumIndex: -1 }")
                                         << QStringList({"Cid", "Dan", "Eve"});
    QTest::newRow("IndexFilter 0 .. -1")
        << QByteArray("IndexFilter { minimumIndex: 0; maximumIndex: -1 }") << everyone;
    // -2 is row 3, the last but one, and the missing minimum leaves the start open.
    QTest::newRow("IndexFilter drops the last row")
        << QByteArray("IndexFilter { maximumIndex: -2 }") << QStringList({"Ann", "bob", "Cid", "Dan"});
    // A bound that is no number counts as no bound, so only the maximum of 1 takes effect.
    QTest::newRow("IndexFilter with a bound that is no number")
        << QByteArray("IndexFilter { minimumIndex: \"x\"; maximumIndex: 1 }") << QStringList({"Ann", "bob"});

    QTest::newRow("RegExpFilter case-insensitive anywhere")
        << QByteArray("RegExpFilter { roleName: \"modelData.userType\"; pattern: \"teacher\"; "
                      "caseSensitivity: Qt.CaseInsensitive }")
        << QStringList({"Ann", "Cid"});
    // Ann's "Teacher" fails on its capital, while "assistant teacher" contains the pattern.
    QTest::newRow("RegExpFilter case-sensitive")
        << QByteArray("RegExpFilter { roleName: \"modelData.userType\"; pattern: \"teacher\" }")
        << QStringList({"Cid"});
    // The anchors shut out "assistant teacher", which the unanchored pattern accepts.
    QTest::newRow("RegExpFilter anchored")
        << QByteArray("RegExpFilter { roleName: \"modelData.userType\"; "
                      "pattern: \"^teacher$\"; caseSensitivity: Qt.CaseInsensitive }")
        << QStringList({"Ann"});
    // The pattern becomes ".*.*", as when a search field's empty text is put between two
    // wildcards.
    QTest::newRow("RegExpFilter for an empty search text")
        << QByteArray("RegExpFilter { roleName: \"modelData.userName\"; pattern: \".*\" + \"\" + \".*\" }")
        << everyone;
    // Each question mark stands for exactly one character, and only Dan has a small "a" with a
    // letter on both sides.
    QTest::newRow("RegExpFilter wildcard") << QByteArray("RegExpFilter { roleName: \"modelData.userName\"; "
                                                         "pattern: \"?a?\"; syntax: RegExpFilter.Wildcard }")
                                           << QStringList({"Dan"});
    // As a regular expression "b.b" would match bob; as a fixed string the dot is only a dot.
    QTest::newRow("RegExpFilter fixed string")
        << QByteArray("RegExpFilter { roleName: \"modelData.userName\"; pattern: \"b.b\"; "
                      "syntax: RegExpFilter.FixedString }")
        << QStringList();

    // bob sits exactly on the bound of 10, so he is the one who drops out.
    QTest::newRow("RangeFilter exclusive minimum") << QByteArray(
        "RangeFilter { roleName: \"modelData.age\"; minimumValue: 10; minimumInclusive: false }")
                                                   << QStringList({"Ann", "Cid", "Dan", "Eve"});
    // Eve (11) and Dan (40) lie on the bounds and stay; bob (10) and Cid (50) are just outside or
    // beyond.
    QTest::newRow("RangeFilter inclusive bounds")
        << QByteArray("RangeFilter { roleName: \"modelData.age\"; minimumValue: 11; maximumValue: 40 }")
        << QStringList({"Ann", "Dan", "Eve"});
    QTest::newRow("RangeFilter exclusive maximum") << QByteArray(
        "RangeFilter { roleName: \"modelData.age\"; maximumValue: 30; maximumInclusive: false }")
                                                   << QStringList({"bob", "Eve"});
    QTest::newRow("RangeFilter unbounded")
        << QByteArray("RangeFilter { roleName: \"modelData.age\" }") << everyone;

    // The age test leaves Ann, Cid and Dan; the index test then removes Dan in row 3.
    QTest::newRow("ExpressionFilter on roles")
        << QByteArray("ExpressionFilter { expression: modelData.age > 20 && index !== 3 }")
        << QStringList({"Ann", "Cid"});
    QTest::newRow("ExpressionFilter reads model.index")
        << QByteArray("ExpressionFilter { expression: model.index % 2 === 0 }")
        << QStringList({"Ann", "Cid", "Eve"});
    // Roles can be read through model as well as by bare name, and both have to give the same
    // number, since === does not convert.
    QTest::newRow("ExpressionFilter reads model.modelData")
        << QByteArray("ExpressionFilter { expression: model.modelData.userName.length === 3 && "
                      "model.indexData === index }")
        << everyone;
    QTest::newRow("ExpressionFilter empty") << QByteArray("ExpressionFilter {}") << everyone;

    QTest::newRow("AnyOf") << QByteArray(
        "AnyOf { RegExpFilter { roleName: \"modelData.userType\"; pattern: \"teacher\" } "
        "RegExpFilter { roleName: \"modelData.userType\"; pattern: \"guest\" } }")
                           << QStringList({"Cid", "Eve"});
    // A disabled child is left out rather than counted as accepting. AnyOf then has nobody to say
    // yes and refuses every row, just as when it is empty.
    QTest::newRow("AnyOf with its only child disabled")
        << QByteArray("AnyOf { ValueFilter { enabled: false } }") << QStringList();
    QTest::newRow("AnyOf empty") << QByteArray("AnyOf {}") << QStringList();
    QTest::newRow("AllOf") << QByteArray(
        "AllOf { ValueFilter { roleName: \"modelData.userType\"; value: \"student\" } "
        "RangeFilter { roleName: \"modelData.age\"; minimumValue: 20 } }")
                           << QStringList({"Dan"});
    // Enabled, the child would refuse all five rows, as none has index 99. Left out, it leaves
    // AllOf with nothing to object.
    QTest::newRow("AllOf with its only child disabled")
        << QByteArray("AllOf { ValueFilter { roleName: \"indexData\"; value: 99; enabled: false } }")
        << everyone;
    QTest::newRow("AllOf empty") << QByteArray("AllOf {}") << everyone;
    // The children match rows 0 and 4; the inversion applies to their combined answer, so rows 1
    // to 3 remain.
    QTest::newRow("inverted AnyOf") << QByteArray(
        "AnyOf { inverted: true; ValueFilter { roleName: \"indexData\"; value: 0 } "
        "ValueFilter { roleName: \"indexData\"; value: 4 } }")
                                    << QStringList({"bob", "Cid", "Dan"});
}

void tst_SfpmFilters::accepts()
{
    QFETCH(QByteArray, filters);
    QFETCH(QStringList, expected);

    HxSortFilterProxyModel *proxy = f->createProxy("filters: " + filters);
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), expected);
}

// bob's partner is Ann (30) and Dan's is Cid (50), so with a minimum of 40 only Dan passes. The
// ages compared are the partners' own, not those of the rows.
void tst_SfpmFilters::threePartPaths()
{
    Person *ann = f->people.at(0);
    Person *cid = f->people.at(2);
    f->people.at(1)->setPartner(ann);
    f->people.at(3)->setPartner(cid);

    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        filters: RangeFilter { roleName: "modelData.partner.age"; minimumValue: 40 })qml");
    QVERIFY(proxy);
    // Rows without a partner break the path: no role has the whole name, so
    // they read nothing, which is below any minimum.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Dan"}));
}

// Every case looks for the value "keep", and the rows that pass show which source the filter read:
// a property on the path, a role with the whole name, or the display role.
void tst_SfpmFilters::brokenPathFallsBackToTheWholeName_data()
{
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<QStringList>("expected");

    // Rows 0 and 2 hold an object in "modelData", rows 1 and 3 a text. The
    // model also has a role whose name is the whole dotted text.
    QTest::newRow("path through an object or the role of that name")
        << "modelData.objectName" << QStringList({"row0", "row2", "row3"});
    // Only row 1 has "keep" in the role with this exact name. Skipping the empty part would have
    // reached the objects in rows 0 and 2 instead.
    QTest::newRow("two dots in a row never reach a property")
        << "modelData..objectName" << QStringList({"row1"});
    QTest::newRow("an unknown name reads the display role") << "nothing.at.all" << QStringList({"row1"});
}

void tst_SfpmFilters::brokenPathFallsBackToTheWholeName()
{
    QFETCH(QString, roleName);
    QFETCH(QStringList, expected);

    // The model holds only pointers to this object. It is declared before the model and so
    // outlives it.
    QObject keep;
    keep.setObjectName(QStringLiteral("keep"));

    const int objectRole = Qt::UserRole + 2;
    const int wholeNameRole = Qt::UserRole + 10;
    QStandardItemModel source;
    source.setItemRoleNames({{Qt::DisplayRole, "display"},
                             {objectRole, "modelData"},
                             {wholeNameRole, "modelData.objectName"},
                             {Qt::UserRole + 11, "modelData..objectName"}});
    // The first column goes into "modelData", the second into the role named by the whole dotted
    // text. Row 1 says "drop" there and row 3 "keep", so the fallback accepts one and refuses the
    // other.
    const QVariant values[4][2] = {{QVariant::fromValue(&keep), QVariant()},
                                   {QVariant("text"), QVariant("drop")},
                                   {QVariant::fromValue(&keep), QVariant()},
                                   {QVariant("text"), QVariant("keep")}};
    for (int row = 0; row < 4; ++row) {
        auto *item = new QStandardItem(QStringLiteral("row%1").arg(row));
        item->setData(row == 1 ? QStringLiteral("keep") : QStringLiteral("other"), Qt::DisplayRole);
        item->setData(values[row][0], objectRole);
        item->setData(values[row][1], wholeNameRole);
        item->setData(row == 1 ? QStringLiteral("keep") : QString(), Qt::UserRole + 11);
        // A label under a role without a name, which no filter here reads; it tells which rows
        // passed.
        item->setData(QStringLiteral("row%1").arg(row), Qt::UserRole + 20);
        source.appendRow(item);
    }

    f->engine.rootContext()->setContextProperty(QStringLiteral("source"), &source);
    HxSortFilterProxyModel *proxy = f->createProxy(
        "filters: ValueFilter { roleName: \"" + roleName.toUtf8() + "\"; value: \"keep\" }", "source");
    QVERIFY(proxy);
    // The labels are copied out first, because a failing QCOMPARE returns at once and would skip a
    // clear placed after it.
    QStringList rows;
    for (int row = 0; row < proxy->rowCount(); ++row)
        rows.append(proxy->index(row, 0).data(Qt::UserRole + 20).toString());
    f->proxies.clear(); // before the source they show
    QCOMPARE(rows, expected);
}

// Counts the invalidated signals of a child filter and of its container through a series of
// changes, and checks the proxy's rows along the way. The counts add up from step to step, so the
// order of the steps matters.
void tst_SfpmFilters::invalidation()
{
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        filters: AllOf { ValueFilter { roleName: "modelData.isHandsup"; value: 1 } })qml");
    QVERIFY(proxy);
    auto *allOf = qobject_cast<FilterContainerFilter *>(proxy->filterList().value(0));
    QVERIFY(allOf);
    auto *child = qobject_cast<ValueFilter *>(allOf->filterList().value(0));
    QVERIFY(child);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"bob", "Dan"}));

    // The spies start after the proxy is built, so signals sent during its creation are not
    // counted.
    QSignalSpy childInvalidated(child, &Filter::invalidated);
    QSignalSpy containerInvalidated(allOf, &Filter::invalidated);
    QSignalSpy inverted(child, &Filter::invertedChanged);

    // A child's change reaches the model through its container.
    child->setValue(0);
    QCOMPARE(childInvalidated.count(), 1);
    QCOMPARE(containerInvalidated.count(), 1);
    // The child now asks for hands that are down, which gives the other three rows.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Cid", "Eve"}));

    // Disabling announces itself, and the filter then accepts every row.
    child->setEnabled(false);
    QCOMPARE(childInvalidated.count(), 2);
    QCOMPARE(SfpmFixture::names(proxy).size(), 5);

    // A disabled filter's other changes make no noise.
    child->setInverted(true);
    // The property still reports its own change; only the request to filter again is held back.
    QCOMPARE(inverted.count(), 1);
    QCOMPARE(childInvalidated.count(), 2);
    child->setValue(1);
    QCOMPARE(childInvalidated.count(), 2);

    child->setEnabled(true);
    QCOMPARE(childInvalidated.count(), 3);
    // Both changes made while disabled take effect now: value 1, inverted, keeps those without a
    // hand up. The names equal those for value 0 above, but come from another setting.
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Cid", "Eve"}));

    // Setting an equal value is not a change.
    child->setValue(1);
    child->setInverted(true);
    QCOMPARE(childInvalidated.count(), 3);
}

// Checks that a property outside the row, once changed, makes the expression filter again.
// JavaScript reads the left side of <= first, so root.minimumAge is seen before modelData.age;
// swapping the operands would break the test.
void tst_SfpmFilters::expressionReadsOutsideValues()
{
    // The tracking evaluation sees no row, so what it reads from outside has
    // to come before the first read of a row's value.
    HxSortFilterProxyModel *proxy = f->createProxy(R"qml(
        id: root
        property int minimumAge: 20
        filters: ExpressionFilter { expression: root.minimumAge <= modelData.age })qml");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Ann", "Cid", "Dan"}));

    auto *filter = qobject_cast<ExpressionFilter *>(proxy->filterList().value(0));
    QSignalSpy invalidated(filter, &Filter::invalidated);
    // Raising the limit from 20 to 35 drops Ann, who is 30, and has to cause exactly one new
    // filtering.
    proxy->setProperty("minimumAge", 35);
    QCOMPARE(invalidated.count(), 1);
    QCOMPARE(SfpmFixture::names(proxy), QStringList({"Cid", "Dan"}));
}

void tst_SfpmFilters::expressionWarnings_data()
{
    QTest::addColumn<QByteArray>("expression");
    QTest::addColumn<QString>("warning");

    // The pattern wants a line and a column in the message, so the warning has to point to a place
    // in the QML.
    QTest::newRow("a text is no truth value")
        << QByteArray("\"yes\"") << ".*:\\d+:\\d+ : Can't convert result to bool";
    // The property does not exist, so calling it throws when the expression runs.
    QTest::newRow("an error") << QByteArray("modelData.noSuchFunction()") << ".*TypeError.*";
}

// An expression that fails or gives no truth value has to warn and keep the row, not hide it. The
// messages are announced before the proxy is made, since filtering may already run then; an
// announced message that never comes fails the test.
void tst_SfpmFilters::expressionWarnings()
{
    QFETCH(QByteArray, expression);
    QFETCH(QString, warning);

    // Once for each row.
    for (int row = 0; row < 5; ++row)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    HxSortFilterProxyModel *proxy
        = f->createProxy("filters: ExpressionFilter { expression: " + expression + " }");
    QVERIFY(proxy);
    QCOMPARE(SfpmFixture::names(proxy).size(), 5); // every row is kept
}

void tst_SfpmFilters::expressionOutsideQmlAcceptsEveryRow()
{
    HxSortFilterProxyModel *qmlProxy = f->createProxy("filters: ExpressionFilter { expression: false }");
    QVERIFY(qmlProxy);
    auto *qmlFilter = qobject_cast<ExpressionFilter *>(qmlProxy->filterList().value(0));
    // First proves that the expression does refuse all rows inside QML, so that the five rows at
    // the end can only come from the lack of a context.
    QCOMPARE(SfpmFixture::names(qmlProxy), QStringList());

    // The same expression on a filter that no QML context holds: there is
    // nothing to evaluate it in, so it filters nothing.
    ExpressionFilter filter;
    filter.setExpression(qmlFilter->expression());
    // Declared after the filter, so it is destroyed first and never holds a dead filter.
    HxSortFilterProxyModel proxy;
    proxy.setSourceModel(&f->people);
    // Adds the filter through the list property, the way QML fills "filters".
    QQmlListProperty<Filter> filters = proxy.filtersListProperty();
    filters.append(&filters, &filter);
    // No QML engine creates this proxy, so the call that ends its setup is made by hand, after
    // source and filter are in place.
    proxy.componentComplete();
    QCOMPARE(SfpmFixture::names(&proxy).size(), 5);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_SfpmFilters)
#include "tst_sfpm_filters.moc"
