// The student board's order and search over a room of 5,000: the board's
// own proxy as its QML declares it (called first, raised hands next, the
// earliest hand first by an expression, then the name; shown when the name
// or the pinyin matches the search) beside a QSortFilterProxyModel with the
// same order and filter written in C++, both over the same student list.
// A hand change must be re-sorted within a 60 Hz frame (16 ms), a search
// keystroke re-filtered and re-sorted within 100 ms.
#include "hxsortfilterproxymodel.h"
#include "hxstudentlistviewdata.h"
#include "hxstudentlistviewhandler.h"
#include "ratioreporter.h"

#include <QCollator>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegExp>
#include <QSortFilterProxyModel>

#include <memory>

namespace {

constexpr int students = 5000;

QString nameOf(int i)
{
    static const QString family = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    static const QString given = QStringLiteral("伟芳娜秀敏静丽强磊军洋勇艳杰娟涛明超兰霞");
    QString name = family.mid(i % family.size(), 1) + given.mid((i / 7) % given.size(), 1);
    if (i % 3 == 0)
        name += given.mid((i / 13) % given.size(), 1);
    return name;
}

QString idOf(int i)
{
    return QStringLiteral("uuid-%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The room: every tenth student with a raised hand, one on the call.
std::unique_ptr<HxStudentListViewHandler> makeRoom()
{
    // The caller owns the room. The benchmarks declare it before the proxy, so the proxy is
    // destroyed first and does not outlive its source model.
    auto handler = std::make_unique<HxStudentListViewHandler>();
    QVariantList records;
    // Student 4321 is on the call with no hand raised, as 4321 % 10 is 1. Since 7919 and 5000
    // share no factor, the 5,000 hand times all differ and do not follow the row order: student 10
    // gets 1004190 and student 20 gets 1003380, so 20 comes first. The largest product, 4999 *
    // 7919, is about 39.6 million and fits an int.
    for (int n = 0; n < students; ++n) {
        records.append(QVariantMap {{"userName", nameOf(n)},
                                    {"userID", idOf(n)},
                                    {"systemType", "Android"},
                                    {"messageID", n},
                                    {"isCall", n == 4321 ? 1 : 0},
                                    {"isHandsup", n % 10 == 0 ? 1 : 0},
                                    {"handsupTime", 1000000 + (n * 7919) % students}});
    }
    handler->slotAppendData(records);
    return handler;
}

// Descending order on the two flags puts 1 before 0. The expression is true only when both hands
// are raised and the left one is earlier; for other pairs it is false both ways round, which
// leaves the decision to the name. Both patterns are bound to search, so setting that one property
// changes both filters. ReferenceProxy has to mirror any change made here, or sameOrder() fails.
const char *const boardProxyQml = R"(
import QtQml 2.12
import HxBench 1.0
HxSortFilterProxyModel {
    property string search: ""
    sorters: [
        RoleSorter { roleName: "modelData.isCall"; ascendingOrder: false },
        RoleSorter { roleName: "modelData.isHandsup"; ascendingOrder: false },
        ExpressionSorter {
            roleNames: ["modelData.isHandsup", "modelData.handsupTime"]
            expression: modelLeft.isHandsup === 1 && modelRight.isHandsup === 1
                        && modelLeft.handsupTime < modelRight.handsupTime
        },
        StringSorter { roleName: "modelData.userName" }
    ]
    filters: AnyOf {
        RegExpFilter { roleName: "modelData.userName"; pattern: ".*" + search + ".*"; caseSensitivity: Qt.CaseInsensitive }
        RegExpFilter { roleName: "modelData.pinYin"; pattern: ".*" + search + ".*"; caseSensitivity: Qt.CaseInsensitive }
    }
}
)";

// The same order and filter in C++.
class ReferenceProxy : public QSortFilterProxyModel
{
public:
    explicit ReferenceProxy(QAbstractItemModel *source)
    {
        // The role number is looked up by name and set before the source model, because the filter
        // and the comparison read each student through it.
        m_role = source->roleNames().key("modelData");
        m_collator.setNumericMode(false);
        setSourceModel(source);
        // A hand change reaches the proxy only as a change in the source model. Dynamic sorting is
        // what moves the row then, as handChanges() never calls sort() itself.
        setDynamicSortFilter(true);
        setSearch(QString());
        // Without a sort column the proxy would keep the source order and lessThan() would not be
        // used.
        sort(0);
    }
    void setSearch(const QString &text)
    {
        // The text goes in as part of a regular expression, as in the QML: "wa" gives ".*wa.*",
        // and an empty text gives ".*.*", which matches every name.
        m_pattern = QRegExp(QStringLiteral(".*") + text + QStringLiteral(".*"), Qt::CaseInsensitive);
        // Discards the current mapping, so both the filter and the order are worked out again,
        // also when the new pattern lets the same rows through.
        invalidate();
    }

protected:
    HxStudentListViewData *student(int row) const
    {
        // The row is a row of the source model, not of the proxy; the filter and the comparison
        // are both given source positions.
        return sourceModel()->index(row, 0).data(m_role).value<HxStudentListViewData *>();
    }
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        const HxStudentListViewData *s = student(row);
        // The pinyin is tried only when the name does not match, so typed Latin letters usually
        // cost two matches per student.
        return m_pattern.indexIn(s->userName()) != -1 || m_pattern.indexIn(s->pinYin()) != -1;
    }
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const HxStudentListViewData *a = student(left.row());
        const HxStudentListViewData *b = student(right.row());
        // Greater counts as less here: the sort is ascending, and a flag of 1 has to come before
        // 0.
        if (a->isCall() != b->isCall())
            return a->isCall() > b->isCall();
        if (a->isHandsup() != b->isHandsup())
            return a->isHandsup() > b->isHandsup();
        // Times count only between two raised hands, so an old time left on a lowered hand has no
        // influence. Equal times fall through to the name.
        if (a->isHandsup() == 1 && b->isHandsup() == 1 && a->handsupTime() != b->handsupTime())
            return a->handsupTime() < b->handsupTime();
        // Equal names are less in neither direction. The proxy's sort is stable, so such students
        // keep their source order.
        return m_collator.compare(a->userName(), b->userName()) < 0;
    }

private:
    int m_role = 0;
    QRegExp m_pattern;
    QCollator m_collator;
};

QQmlEngine &engine()
{
    // Made on first use, which has to come after main() has created the application object. The
    // proxies share this one engine, so its start-up is not repeated for each of them.
    static QQmlEngine instance;
    return instance;
}

std::unique_ptr<QObject> makeBoardProxy(QAbstractItemModel *source)
{
    QQmlComponent component(&engine());
    // The text comes from the string above; the URL only serves as its base address and as the
    // name in error messages. No file has to exist there.
    component.setData(boardProxyQml, QUrl::fromLocalFile(QStringLiteral("/bench/proxy.qml")));
    // create() returns null when the QML has an error. The run then aborts with the first message,
    // as there would be nothing to measure.
    std::unique_ptr<QObject> proxy(component.create());
    if (!proxy)
        qFatal("%s", qPrintable(component.errors().value(0).toString()));
    // Set by property name because the proxy is held as a plain QObject. The rows arrive only now,
    // after the sorters and filters are in place.
    proxy->setProperty("sourceModel", QVariant::fromValue(source));
    return proxy;
}

QString firstId(QAbstractItemModel *proxy)
{
    const int role = proxy->roleNames().key("modelData");
    // The proxy must show at least one row: on an empty one the pointer would be null.
    return proxy->index(0, 0).data(role).value<HxStudentListViewData *>()->userID();
}

// The rows and the first one, as a view asks for them after a change.
void shown(QAbstractItemModel *proxy)
{
    // A proxy may put off its work until it is asked. Reading the count and the first row inside
    // the timed loop makes that work count.
    benchmark::DoNotOptimize(proxy->rowCount());
    benchmark::DoNotOptimize(proxy->index(0, 0).data(Qt::UserRole + 2)); // modelData
}

// One raised hand, earliest of all, then lowered again: two re-sorts.
template<typename Check>
void handChanges(benchmark::State &state, HxStudentListViewHandler &room, Check check)
{
    for (auto _ : state) {
        // Student 7 starts with the hand down, since 7 % 10 is not 0, and ends each iteration with
        // it down, so both changes are real ones every time.
        room.slotChangeIsHandsupAtUserID(idOf(7), 1);
        check(false);
        room.slotChangeIsHandsupAtUserID(idOf(7), 0);
        check(true);
    }
    // Two items per iteration, so the reported rate is per hand change and not per pair.
    state.SetItemsProcessed(state.iterations() * 2);
}

const QStringList &keystrokes()
{
    // Typed up to "wan" and deleted again. Neighbouring entries differ, also from the last back to
    // the first, so no step sets the value that is already there and triggers nothing.
    static const QStringList typed {QStringLiteral("w"),  QStringLiteral("wa"), QStringLiteral("wan"),
                                    QStringLiteral("wa"), QStringLiteral("w"),  QString()};
    return typed;
}

void BM_Board_HandChange(benchmark::State &state)
{
    auto room = makeRoom();
    auto proxy = makeBoardProxy(room->studentDatas());
    auto *model = qobject_cast<QAbstractItemModel *>(proxy.get());
    handChanges(state, *room, [&](bool lowered) {
        shown(model);
        // With an empty search all students must be shown whatever their hands do. A changed count
        // marks the benchmark as failed instead of giving a time for wrong work.
        if (!lowered && model->rowCount() != students)
            state.SkipWithError("rows lost");
    });
}

void BM_Reference_HandChange(benchmark::State &state)
{
    auto room = makeRoom();
    ReferenceProxy proxy(room->studentDatas());
    handChanges(state, *room, [&](bool lowered) {
        shown(&proxy);
        if (!lowered && proxy.rowCount() != students)
            state.SkipWithError("rows lost");
    });
}

void BM_Board_SearchKeystroke(benchmark::State &state)
{
    auto room = makeRoom();
    auto proxy = makeBoardProxy(room->studentDatas());
    int i = 0;
    auto *model = qobject_cast<QAbstractItemModel *>(proxy.get());
    for (auto _ : state) {
        // The remainder walks round the six entries: iteration 6 starts again with "w". Setting
        // the property runs the two pattern bindings.
        proxy->setProperty("search", keystrokes().at(i++ % keystrokes().size()));
        shown(model); // what a view reads next, so that no side defers the work
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Reference_SearchKeystroke(benchmark::State &state)
{
    auto room = makeRoom();
    ReferenceProxy proxy(room->studentDatas());
    int i = 0;
    for (auto _ : state) {
        proxy.setSearch(keystrokes().at(i++ % keystrokes().size()));
        shown(&proxy);
    }
    state.SetItemsProcessed(state.iterations());
}

// Both proxies must agree before either is timed.
bool sameOrder()
{
    auto room = makeRoom();
    auto board = makeBoardProxy(room->studentDatas());
    ReferenceProxy reference(room->studentDatas());
    auto *model = qobject_cast<QAbstractItemModel *>(board.get());
    room->slotChangeIsHandsupAtUserID(idOf(7), 1);
    // Student 7 has just raised a hand, yet the call mark sorts before hands, so 4321 must still
    // be first.
    if (firstId(model) != idOf(4321)) // the called student leads
        return false;
    board->setProperty("search", QStringLiteral("wa"));
    reference.setSearch(QStringLiteral("wa"));
    // Two empty results would agree without proving anything, so zero rows fail as well.
    if (model->rowCount() != reference.rowCount() || model->rowCount() == 0) {
        std::fprintf(stderr, "rows: %d and %d\n", model->rowCount(), reference.rowCount());
        return false;
    }
    const int role = model->roleNames().key("modelData");
    for (int row = 0; row < model->rowCount(); ++row) {
        // Both proxies sit on the same room, so a row agrees only when it holds the same student.
        // Two students of one name in swapped places count as a disagreement.
        if (model->index(row, 0).data(role) != reference.index(row, 0).data(role)) {
            const auto *a = model->index(row, 0).data(role).value<HxStudentListViewData *>();
            const auto *b = reference.index(row, 0).data(role).value<HxStudentListViewData *>();
            std::fprintf(stderr, "row %d of %d: %s %s %d/%lld, %s %s %d/%lld\n", row, model->rowCount(),
                         qPrintable(a->userID()), qPrintable(a->userName()), a->isHandsup(), a->handsupTime(),
                         qPrintable(b->userID()), qPrintable(b->userName()), b->isHandsup(),
                         b->handsupTime());
            return false;
        }
    }
    return true;
}

} // namespace

// The repetition count becomes part of the reported name as "/repeats:3", and main() looks results
// up by that full name. Change the number in both places.
BENCHMARK(BM_Board_HandChange)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Reference_HandChange)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Board_SearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Reference_SearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        // QtDebugMsg is 0 and QtWarningMsg is 1, so only debug lines are dropped. QtInfoMsg has
        // the highest number and is printed too. Errors in the QML stay visible as warnings.
        if (type >= QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Has to come before sameOrder(), which creates the first proxy: the QML imports HxBench and
    // cannot be compiled until it is registered.
    hxsfpm::HxSortFilterProxyModel::qmlRegisterTypes("HxBench");
    if (!sameOrder()) {
        std::fprintf(stderr, "the board's proxy and the reference disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Per iteration: two hand changes, one keystroke.
    const double hand = reporter.seconds("BM_Board_HandChange/repeats:3") / 2 * 1e3;
    const double search = reporter.seconds("BM_Board_SearchKeystroke/repeats:3") * 1e3;
    // An iteration of 24 ms holds two changes and is printed as 12 ms, which meets the frame
    // target.
    std::printf("hand change re-sorted in %.2f ms (target 16 ms: %s)\n", hand, hand <= 16 ? "met" : "MISSED");
    std::printf("search keystroke in %.2f ms (target 100 ms: %s)\n", search,
                search <= 100 ? "met" : "MISSED");
    reporter.printRatio("BM_Board_HandChange/repeats:3", "BM_Reference_HandChange/repeats:3", 0);
    reporter.printRatio("BM_Board_SearchKeystroke/repeats:3", "BM_Reference_SearchKeystroke/repeats:3", 0);
    // A missed target does not change the exit status; only a disagreement between the proxies
    // returns 1.
    return 0;
}
