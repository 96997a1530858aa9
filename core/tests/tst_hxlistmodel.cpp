/*
 * Drives HxListModel<Person> through its C++ interface and compares what a view would be told with
 * what the model then holds. Model signals and the destruction of items are written as text lines
 * into one log, so a test can check their order against each other. person() makes the items and
 * keeps a guarded pointer to each, which lets cleanup() delete those the model has not deleted.
 * The operations table covers the changing calls one at a time, and the last test puts the model
 * under a real QML ListView.
 */
#include <hxlistmodel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

// The smallest item the model can hold. The name is CONSTANT because it has no setter, and it
// spares QML the warning about binding to a property without a notify signal.
class Person : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    explicit Person(const QString &name, QObject *parent = nullptr)
        : QObject(parent)
        , m_name(name)
    {
    }
    QString name() const { return m_name; }

private:
    QString m_name;
};

using PersonModel = HxListModel<Person>;

// One object serves all the tests, so m_log and m_people outlive a single one. QTest calls init()
// and cleanup() around each table row as well, and that keeps the rows independent.
class tst_HxListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void roles();
    void countStaysZeroWhileDisabled();
    void enablingCountWaitsForTheNextChange();
    void operations_data();
    void operations();
    void nullItemsHaveNoIndex();
    void destroyingTheModelKeepsItems();
    void listViewShowsRows();

private:
    Person *person(const QString &name);
    QList<Person *> people(const QStringList &names);
    QString names(const PersonModel &model) const;
    void recordSignals(PersonModel *model);

    QList<QPointer<Person>> m_people; // every item made, deleted at cleanup unless the model did
    // Signals and destructions share this list, so a row can demand that items die between
    // "aboutToReset" and "reset".
    QStringList m_log;
};

// Clearing here is needed even though cleanup() ran before: deleting the left-over items there
// adds "destroyed" lines of its own.
void tst_HxListModel::init()
{
    m_log.clear();
}

// The models are locals of the test functions and are gone by now, so no model is left holding
// these items. The QPointer of an item that a model deleted is null, and deleting null does
// nothing.
void tst_HxListModel::cleanup()
{
    for (const QPointer<Person> &p : qAsConst(m_people))
        delete p.data();
    m_people.clear();
}

// The item gets no parent, so its lifetime is settled by the model or by cleanup(). The lambda
// holds a copy of the name because destroyed() is emitted from the QObject destructor, when the
// Person part with m_name no longer exists.
Person *tst_HxListModel::person(const QString &name)
{
    auto *p = new Person(name);
    connect(p, &QObject::destroyed, this, [this, name] { m_log << QStringLiteral("destroyed ") + name; });
    m_people << p;
    return p;
}

// Keeps the order of the names. An empty list gives an empty list, which the "append empty list"
// row relies on.
QList<Person *> tst_HxListModel::people(const QStringList &names)
{
    QList<Person *> list;
    for (const QString &name : names)
        list << person(name);
    return list;
}

// Joins the names without a separator, with "-" for a null item. As long as the names are single
// letters, one character stands for one row, and operations() can take the length of the expected
// text as the row count.
QString tst_HxListModel::names(const PersonModel &model) const
{
    QString text;
    for (int row = 0; row < model.size(); ++row)
        text += model.at(row) ? model.at(row)->name() : QStringLiteral("-");
    return text;
}

// One log line per model signal, in the order they come, so a table row can
// state the whole conversation a view sees.
void tst_HxListModel::recordSignals(PersonModel *model)
{
    // Makes a slot for one of the four signals that carry a row range. The returned lambda copies
    // the pointer to the label, which is a string literal, so it stays valid after range itself is
    // gone.
    auto range = [this](const char *what) {
        return [this, what](const QModelIndex &, int first, int last) {
            m_log << QStringLiteral("%1 %2 %3").arg(QLatin1String(what)).arg(first).arg(last);
        };
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, range("aboutToInsert"));
    connect(model, &QAbstractItemModel::rowsInserted, this, range("inserted"));
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, range("aboutToRemove"));
    connect(model, &QAbstractItemModel::rowsRemoved, this, range("removed"));
    // The destination is given the way Qt counts it: the row in front of which the moved rows are
    // put, numbered as before the move.
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                m_log << QStringLiteral("moved %1 %2 %3").arg(first).arg(last).arg(destination);
            });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_log << "aboutToReset"; });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_log << "reset"; });
    // Written as first row, last row and the changed roles in braces, such as "changed 1 5 {257}".
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                QStringList roleText;
                for (int role : roles)
                    roleText << QString::number(role);
                m_log << QStringLiteral("changed %1 %2 {%3}")
                             .arg(topLeft.row())
                             .arg(bottomRight.row())
                             .arg(roleText.join(','));
            });
    // The property is read while the signal is being delivered, so the line also proves that the
    // new count is in place before countChanged goes out.
    connect(model, &Internals::HxListModel::countChanged, this,
            [this, model] { m_log << QStringLiteral("count %1").arg(model->property("count").toInt()); });
}

// Fixes the role numbers and names that delegates depend on, and what data() answers for valid,
// invalid and foreign indexes.
void tst_HxListModel::roles()
{
    PersonModel model;
    // A class template cannot carry Q_OBJECT, so the meta-object is that of the non-template base
    // class.
    QCOMPARE(model.metaObject()->className(), "Internals::HxListModel");
    // Qt::UserRole is 256, so these are the first two numbers after it.
    const QHash<int, QByteArray> expected = {{257, "indexData"}, {258, "modelData"}};
    QCOMPARE(model.roleNames(), expected);

    Person *anna = person("anna");
    model.append(anna);
    const QVariant item = model.data(model.index(0), 258);
    QCOMPARE(QMetaType::typeName(item.userType()), "Person*");
    QCOMPARE(item.value<Person *>(), anna);
    QCOMPARE(item.value<QObject *>(), anna); // what QML sees
    QCOMPARE(model.data(model.index(0), 257), QVariant(0));
    // Without a valid index the row role still answers, with -1, while the item role gives an
    // invalid QVariant.
    QCOMPARE(model.data(QModelIndex(), 257), QVariant(-1));
    QVERIFY(!model.data(QModelIndex(), 258).isValid());
    QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
    QVERIFY(!model.index(1).isValid());
    // The list is flat: a row has no children.
    QCOMPARE(model.rowCount(model.index(0)), 0);

    PersonModel other;
    other.append(person("otto"));
    // Row 0 exists in both models, so looking at the row number alone would return anna here. The
    // index has to be rejected because it belongs to another model.
    QVERIFY(!model.data(other.index(0), 258).isValid());
}

// With counting off, neither changes nor an explicit updateCount() move the count property away
// from 0, whereas size() follows the rows.
void tst_HxListModel::countStaysZeroWhileDisabled()
{
    PersonModel model;
    QSignalSpy countSpy(&model, &Internals::HxListModel::countChanged);
    model.append(people({"a", "b", "c"}));
    model.remove(0);
    model.updateCount();
    QCOMPARE(model.property("count").toInt(), 0);
    QCOMPARE(model.size(), 2);
    QCOMPARE(countSpy.count(), 0);
}

// Switching counting on does not read the rows that are already there: the count stays 0 with five
// rows in the model and jumps to 6 with the next append.
void tst_HxListModel::enablingCountWaitsForTheNextChange()
{
    PersonModel model;
    // The tester listens to the model's signals, checks after them that the model is consistent,
    // and reports a violation as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy countSpy(&model, &Internals::HxListModel::countChanged);
    QSignalSpy enabledSpy(&model, &Internals::HxListModel::countEnabledChanged);
    model.append(people({"a", "b", "c", "d", "e"}));

    QVERIFY(model.setProperty("countEnabled", true));
    QVERIFY(model.isCountEnabled());
    QCOMPARE(enabledSpy.count(), 1);
    // Setting the value it already has must not emit the signal again.
    model.setCountEnabled(true);
    QCOMPARE(enabledSpy.count(), 1);
    QCOMPARE(model.property("count").toInt(), 0);
    QCOMPARE(countSpy.count(), 0);

    model.append(person("f"));
    QCOMPARE(model.property("count").toInt(), 6);
    QCOMPARE(countSpy.count(), 1);

    model.replace(0, person("g")); // same number of rows: no count change
    model.move(5, 0);
    QCOMPARE(countSpy.count(), 1);
}

// An operation is a verb and its arguments, separated by spaces; operations() takes it apart. In
// the expected log the row signals come first, then "changed" with role 257 for the rows whose
// number has shifted, then the count. A refused call leaves an empty log and the names as they
// were.
void tst_HxListModel::operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<QString>("expectedNames");

    // The model starts as "abcde" with counting on and count 5.
    QTest::newRow("append") << "append f" << QStringList {"aboutToInsert 5 5", "inserted 5 5", "count 6"}
                            << "abcdef";
    QTest::newRow("append list") << "appendList f g"
                                 << QStringList {"aboutToInsert 5 6", "inserted 5 6", "count 7"} << "abcdefg";
    QTest::newRow("append empty list") << "appendList" << QStringList {} << "abcde";
    // The new item takes row 0 and the five old ones move to rows 1 to 5. Those five are announced
    // as renumbered; the new row is not among them.
    QTest::newRow("insert at 0") << "insert 0 f"
                                 << QStringList {"aboutToInsert 0 0", "inserted 0 0", "changed 1 5 {257}",
                                                 "count 6"}
                                 << "fabcde";
    QTest::newRow("insert at size appends")
        << "insert 5 f" << QStringList {"aboutToInsert 5 5", "inserted 5 5", "count 6"} << "abcdef";
    // The empty log also shows that a refused insert does not delete the item it was given.
    QTest::newRow("insert before 0") << "insert -1 f" << QStringList {} << "abcde";
    QTest::newRow("insert past size") << "insert 6 f" << QStringList {} << "abcde";
    // Four rows remain, 0 to 3, and all of them have a new number. "destroyed a" is expected in a
    // log compared right after the call, with no event loop in between, so the item has to be
    // deleted before remove() returns.
    QTest::newRow("remove deletes last")
        << "remove 0"
        << QStringList {"aboutToRemove 0 0", "removed 0 0", "changed 0 3 {257}", "count 4", "destroyed a"}
        << "bcde";
    QTest::newRow("remove past end") << "remove 5" << QStringList {} << "abcde";
    QTest::newRow("remove before 0") << "remove -1" << QStringList {} << "abcde";
    // After c has left row 2, d and e sit in rows 2 and 3. No "destroyed" line follows: the item
    // now belongs to the caller.
    QTest::newRow("take keeps item") << "take 2"
                                     << QStringList {"aboutToRemove 2 2", "removed 2 2", "changed 2 3 {257}",
                                                     "count 4"}
                                     << "abde";
    QTest::newRow("remove last renumbers nothing")
        << "remove 4" << QStringList {"aboutToRemove 4 4", "removed 4 4", "count 4", "destroyed e"} << "abcd";
    QTest::newRow("take past end") << "take 5" << QStringList {} << "abcde";
    QTest::newRow("removeOne keeps item")
        << "removeOne c" << QStringList {"aboutToRemove 2 2", "removed 2 2", "changed 2 3 {257}", "count 4"}
        << "abde";
    QTest::newRow("removeOne stranger") << "removeOne z" << QStringList {} << "abcde";
    // The row keeps its number, so role 258 alone has changed. The replaced item b is not
    // destroyed.
    QTest::newRow("replace") << "replace 1 f" << QStringList {"changed 1 1 {258}"} << "afcde";
    QTest::newRow("replace past end") << "replace 5 f" << QStringList {} << "abcde";
    QTest::newRow("move up to 0") << "move 4 0" << QStringList {"moved 4 4 0", "changed 0 4 {257}"}
                                  << "eabcd";
    // The second argument of move() is the row where the item ends up, here 4. Qt's signal counts
    // before the item is taken out, so it names 5, one past the end.
    QTest::newRow("move down to end")
        << "move 0 4" << QStringList {"moved 0 0 5", "changed 0 4 {257}"} << "bcdea";
    // Only the rows between source and target get new numbers, here 1 and 2. Moving down again
    // adds one to the destination in the signal.
    QTest::newRow("move down one") << "move 1 2" << QStringList {"moved 1 1 3", "changed 1 2 {257}"}
                                   << "acbde";
    QTest::newRow("move onto itself") << "move 2 2" << QStringList {} << "abcde";
    QTest::newRow("move past end") << "move 0 5" << QStringList {} << "abcde";
    // The items die in row order inside the reset, after views have been warned and before they
    // read the model again.
    QTest::newRow("clear deletes items")
        << "clear" << QStringList {"aboutToReset", "destroyed a", "destroyed b", "destroyed c",
                                   "destroyed d",  "destroyed e", "reset",       "count 0"}
        << "";
    // Unlike clear(), reset() leaves the five old items alive, hence no "destroyed" lines.
    QTest::newRow("reset keeps old items")
        << "reset f g" << QStringList {"aboutToReset", "reset", "count 2"} << "fg";
}

// Fills a model with a to e, carries out the operation of the row, then compares the log, the
// names, both counts and the number each row reports for itself.
void tst_HxListModel::operations()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expectedLog);
    QFETCH(QString, expectedNames);

    PersonModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<Person *> initial = people({"a", "b", "c", "d", "e"});
    model.append(initial);
    model.setCountEnabled(true);
    // Needed because switching counting on leaves the count at 0; without this call the starting
    // count of 5 would not hold.
    model.updateCount();
    QCOMPARE(model.property("count").toInt(), 5);
    // Connected after the filling, so the signals of the set-up do not show up in the expected
    // log.
    recordSignals(&model);
    m_log.clear();

    QStringList words = operation.split(' ');
    const QString verb = words.takeFirst();
    // Finds one of the five items in the model by its name. A name not among them, "z" in the
    // table, gets a new Person that the model has never seen.
    auto byName = [&](const QString &name) -> Person * {
        for (Person *p : qAsConst(initial))
            if (p->name() == name)
                return p;
        return person(name);
    };
    if (verb == "append")
        model.append(person(words.at(0)));
    else if (verb == "appendList")
        model.append(people(words));
    else if (verb == "insert")
        model.insert(words.at(0).toInt(), person(words.at(1)));
    else if (verb == "remove")
        model.remove(words.at(0).toInt());
    else if (verb == "take") {
        const int row = words.at(0).toInt();
        // value() gives nullptr for a row outside the list, which is what take() must return for
        // row 5.
        QCOMPARE(model.take(row), initial.value(row));
    } else if (verb == "removeOne")
        QCOMPARE(model.removeOne(byName(words.at(0))), words.at(0) != "z");
    else if (verb == "replace")
        model.replace(words.at(0).toInt(), person(words.at(1)));
    else if (verb == "move")
        model.move(words.at(0).toInt(), words.at(1).toInt());
    else if (verb == "clear")
        model.clear();
    else if (verb == "reset")
        model.reset(people(words));
    else
        QFAIL("unknown operation");

    QCOMPARE(m_log, expectedLog);
    QCOMPARE(names(model), expectedNames);
    QCOMPARE(model.rowCount(), expectedNames.size());
    QCOMPARE(model.property("count").toInt(), expectedNames.size());
    for (int row = 0; row < model.size(); ++row)
        QCOMPARE(model.data(model.index(row), 257), QVariant(row));
}

// A null item takes up a row and is counted, but index() gives no valid index for it. at() returns
// nullptr for such a row and also for rows outside the model, so its result alone does not tell
// the two apart.
void tst_HxListModel::nullItemsHaveNoIndex()
{
    PersonModel model;
    model.append(static_cast<Person *>(nullptr));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.index(0).isValid());
    QCOMPARE(model.at(0), nullptr);
    model.replace(0, person("a")); // refused: the row has no valid index
    QCOMPARE(model.at(0), nullptr);
    QCOMPARE(model.at(-1), nullptr);
    QCOMPARE(model.at(1), nullptr);
}

// The inner block ends the model's life before the checks. An empty log and two guarded pointers
// that are still set show that the destructor leaves the items to their owner.
void tst_HxListModel::destroyingTheModelKeepsItems()
{
    QList<Person *> items = people({"a", "b"});
    {
        PersonModel model;
        model.append(items);
    }
    QVERIFY(m_log.isEmpty());
    QVERIFY(m_people.at(0) && m_people.at(1));
}

// Checks with a real view that the signals are enough for it: the delegates must show the right
// names and row numbers after each change, and a binding to people.count must follow.
void tst_HxListModel::listViewShowsRows()
{
    PersonModel model;
    // Switched on before the first append, so that this append already brings the count to 2.
    model.setCountEnabled(true);
    model.append(people({"anna", "bert"}));

    // Declared after the model and therefore destroyed before it, so the view never outlives the
    // model it reads.
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty("people", &model);
    engine.loadData(R"(
        import QtQuick 2.15
        import QtQuick.Window 2.15
        Window {
            visible: true
            width: 200; height: 300
            property alias list: list
            property int shownCount: people.count
            ListView {
                id: list
                anchors.fill: parent
                model: people
                delegate: Text { height: 20; text: indexData + ":" + modelData.name }
            }
        })");
    // If the QML failed to load there would be no root object, and first() below needs one.
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject *window = engine.rootObjects().first();
    auto *list = window->property("list").value<QQuickItem *>();
    QVERIFY(list);

    // Collects the texts of the delegates, asking the view through its meta-object. A row whose
    // delegate does not exist yet gives an empty string, so a comparison that is retried goes on
    // waiting for it.
    auto rowTexts = [list] {
        QStringList texts;
        const int rows = list->property("count").toInt();
        for (int row = 0; row < rows; ++row) {
            QQuickItem *delegate = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate),
                                      Q_ARG(int, row));
            texts << (delegate ? delegate->property("text").toString() : QString());
        }
        return texts;
    };

    // Retried because the view creates and updates delegates while events are processed, not
    // inside the model's calls.
    QTRY_COMPARE(rowTexts(), (QStringList {"0:anna", "1:bert"}));
    QCOMPARE(window->property("shownCount").toInt(), 2);

    // Carl goes in at row 2 and moves to 0. Anna and bert keep their delegates' names but must
    // show 1 and 2, which depends on the change signal for the row role.
    model.append(person("carl"));
    model.move(2, 0);
    QTRY_COMPARE(rowTexts(), (QStringList {"0:carl", "1:anna", "2:bert"}));
    QCOMPARE(window->property("shownCount").toInt(), 3);

    // The removed anna is deleted by the model; carl, who is replaced, lives on until cleanup().
    model.remove(1);
    model.replace(0, person("dora"));
    QTRY_COMPARE(rowTexts(), (QStringList {"0:dora", "1:bert"}));
    QCOMPARE(window->property("shownCount").toInt(), 2);

    model.clear();
    QTRY_COMPARE(list->property("count").toInt(), 0);
    QCOMPARE(window->property("shownCount").toInt(), 0);
}

// The version with a GUI application, which the window in the last test needs.
QTEST_MAIN(tst_HxListModel)
#include "tst_hxlistmodel.moc"
