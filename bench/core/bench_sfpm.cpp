// 5,000 people of a live room behind the proxy model, against Qt's own
// QSortFilterProxyModel with the same rules written in C++ on the same list.
// Measured: a full filter and sort, and one row reporting dataChanged, for
// - a filter on a dotted path, a role sorter and a collated name (Hx*);
// - the chat room's student list (HxChat*): the one in a call first, then
//   raised hands, the earliest raised hand first, then the collated name;
//   half of the room has a hand up, so the time decides a large share of the
//   comparisons. The rows carry the room's key (handsupOrder: the time of the
//   raise while the hand is up, 0 when down) for a role sorter;
// - the chat room's raised hands (HxRaised*): only the rows with a hand up,
//   the one in a call first, then the earliest raise, then the name.
// The Expression* variants (everything in expressions) are for information,
// HxChatExpression* the student list's order as an ExpressionSorter on the
// raise's time, the form the room had before its rows carried one key.

#include <hxlistmodel.h>
#include <hxsortfilterproxymodel.h>

#include "benchinterleave.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int RowCount = 5000;

class BenchPerson : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(int isHandsup READ isHandsup NOTIFY changed)
    Q_PROPERTY(bool online READ online CONSTANT)
    Q_PROPERTY(int isCall READ isCall CONSTANT)
    Q_PROPERTY(qlonglong handsupTime READ handsupTime CONSTANT)
    Q_PROPERTY(qlonglong handsupOrder READ handsupOrder NOTIFY changed)

public:
    BenchPerson(const QString &userName, int isHandsup, bool online, int isCall, qlonglong handsupTime)
        : m_userName(userName)
        , m_isHandsup(isHandsup)
        , m_online(online)
        , m_isCall(isCall)
        , m_handsupTime(handsupTime)
    {
    }

    QString userName() const { return m_userName; }
    int isHandsup() const { return m_isHandsup; }
    void setIsHandsup(int value) { m_isHandsup = value, emit changed(); }
    bool online() const { return m_online; }
    int isCall() const { return m_isCall; }
    qlonglong handsupTime() const { return m_handsupTime; }
    qlonglong handsupOrder() const { return m_isHandsup == 1 ? m_handsupTime : 0; }

signals:
    void changed();

private:
    QString m_userName;
    int m_isHandsup;
    bool m_online;
    int m_isCall;
    qlonglong m_handsupTime;
};

using BenchModel = HxListModel<BenchPerson>;

BenchModel &people()
{
    static BenchModel *model = [] {
        auto *list = new BenchModel;
        QRandomGenerator random(2024);
        static const char *const given[] = {"li", "Wang", "zhang", "Liu", "chen", "Yang", "huang", "Zhao",
                                            "wu", "Zhou", "xu",    "Sun", "ma",   "Zhu",  "hu",    "Guo"};
        QList<BenchPerson *> rows;
        for (int i = 0; i < RowCount; ++i) {
            const QString name = QStringLiteral("%1 %2")
                                     .arg(QLatin1String(given[random.bounded(16)]))
                                     .arg(random.bounded(100000));
            const int isHandsup = random.bounded(2);
            const bool online = random.bounded(10) != 0;
            const int isCall = random.bounded(1000) == 0 ? 1 : 0;
            // Hands went up within the last hour of a lesson.
            const qlonglong handsupTime = Q_INT64_C(1700000000000) + random.bounded(3600000);
            rows.append(new BenchPerson(name, isHandsup, online, isCall, handsupTime));
        }
        list->append(rows);
        return list;
    }();
    return *model;
}

QQmlEngine &engine()
{
    static QQmlEngine *instance = [] {
        hxsfpm::HxSortFilterProxyModel::qmlRegisterTypes("Bench.SortFilter");
        auto *e = new QQmlEngine;
        e->rootContext()->setContextProperty(QStringLiteral("people"), &people());
        return e;
    }();
    return *instance;
}

std::unique_ptr<QAbstractItemModel> createProxy(const char *body)
{
    QQmlComponent component(&engine());
    component.setData(
        QByteArray("import Bench.SortFilter 1.0\nHxSortFilterProxyModel {\n sourceModel: people\n") + body
            + "\n}\n",
        QUrl(QStringLiteral("qrc:/bench/proxy.qml")));
    std::unique_ptr<QAbstractItemModel> proxy(qobject_cast<QAbstractItemModel *>(component.create()));
    if (!proxy)
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return proxy;
}

// What the list needs, written out in C++ as a developer would without the
// declarative types.
class ReferenceProxy : public QSortFilterProxyModel
{
public:
    ReferenceProxy()
    {
        m_collator.setLocale(QLocale(QStringLiteral("en_US")));
        setDynamicSortFilter(true);
        setSourceModel(&people());
        sort(0);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        const BenchPerson *person = personAt(sourceModel()->index(sourceRow, 0, sourceParent));
        return person && person->online();
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const BenchPerson *a = personAt(left);
        const BenchPerson *b = personAt(right);
        if (a->isHandsup() != b->isHandsup())
            return a->isHandsup() > b->isHandsup();
        const int order = m_collator.compare(a->userName(), b->userName());
        if (order != 0)
            return order < 0;
        return left.row() < right.row();
    }

    const QCollator &collator() const { return m_collator; }

    static const BenchPerson *personAt(const QModelIndex &index)
    {
        return qobject_cast<BenchPerson *>(
            index.data(Internals::HxListModel::ModelDataRole).value<QObject *>());
    }

private:
    QCollator m_collator;
};

// The chat room's order in C++, as a developer would write it beside Qt's
// own proxy model: the same filter and the same four rules in turn.
class ChatReferenceProxy : public ReferenceProxy
{
public:
    // The base sorted with its own rules while it was being made.
    ChatReferenceProxy() { invalidate(); }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const BenchPerson *a = personAt(left);
        const BenchPerson *b = personAt(right);
        if (a->isCall() != b->isCall())
            return a->isCall() > b->isCall();
        if (a->isHandsup() != b->isHandsup())
            return a->isHandsup() > b->isHandsup();
        const bool bothUp = a->isHandsup() == 1 && b->isHandsup() == 1;
        if (bothUp && a->handsupTime() != b->handsupTime())
            return a->handsupTime() < b->handsupTime();
        const int order = collator().compare(a->userName(), b->userName());
        if (order != 0)
            return order < 0;
        return left.row() < right.row();
    }
};

// The raised hands in C++: the rows with a hand up, then the same rules
// less the one on the hand, which every row here shares.
class RaisedReferenceProxy : public ReferenceProxy
{
public:
    RaisedReferenceProxy() { invalidate(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        const BenchPerson *person = personAt(sourceModel()->index(sourceRow, 0, sourceParent));
        return person && person->isHandsup() == 1;
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const BenchPerson *a = personAt(left);
        const BenchPerson *b = personAt(right);
        if (a->isCall() != b->isCall())
            return a->isCall() > b->isCall();
        if (a->handsupTime() != b->handsupTime())
            return a->handsupTime() < b->handsupTime();
        const int order = collator().compare(a->userName(), b->userName());
        if (order != 0)
            return order < 0;
        return left.row() < right.row();
    }
};

const char RoleRules[] = R"qml(
    filters: ValueFilter { roleName: "modelData.online"; value: true }
    sorters: [
        RoleSorter { roleName: "modelData.isHandsup"; sortOrder: Qt.DescendingOrder },
        StringSorter { roleName: "modelData.userName"; locale: Qt.locale("en_US") }
    ])qml";

const char ChatRules[] = R"qml(
    filters: ValueFilter { roleName: "modelData.online"; value: true }
    sorters: [
        RoleSorter { roleName: "modelData.isCall"; sortOrder: Qt.DescendingOrder },
        RoleSorter { roleName: "modelData.isHandsup"; sortOrder: Qt.DescendingOrder },
        RoleSorter { roleName: "modelData.handsupOrder" },
        StringSorter { roleName: "modelData.userName"; locale: Qt.locale("en_US") }
    ])qml";

const char RaisedRules[] = R"qml(
    filters: ValueFilter { roleName: "modelData.isHandsup"; value: 1 }
    sorters: [
        RoleSorter { roleName: "modelData.isCall"; sortOrder: Qt.DescendingOrder },
        RoleSorter { roleName: "modelData.handsupOrder" },
        StringSorter { roleName: "modelData.userName"; locale: Qt.locale("en_US") }
    ])qml";

const char ChatExpressionRules[] = R"qml(
    filters: ValueFilter { roleName: "modelData.online"; value: true }
    sorters: [
        RoleSorter { roleName: "modelData.isCall"; sortOrder: Qt.DescendingOrder },
        RoleSorter { roleName: "modelData.isHandsup"; sortOrder: Qt.DescendingOrder },
        ExpressionSorter {
            roleNames: ["modelData.isHandsup", "modelData.handsupTime"]
            expression: modelLeft.isHandsup === 1 && modelRight.isHandsup === 1
                        && modelLeft.handsupTime < modelRight.handsupTime
        },
        StringSorter { roleName: "modelData.userName"; locale: Qt.locale("en_US") }
    ])qml";

const char ExpressionRules[] = R"qml(
    filters: ExpressionFilter { expression: modelData.online }
    sorters: ExpressionSorter {
        roleNames: ["modelData.isHandsup", "modelData.userName"]
        expression: modelLeft.isHandsup > modelRight.isHandsup
                    || (modelLeft.isHandsup === modelRight.isHandsup
                        && modelLeft.userName.localeCompare(modelRight.userName) < 0)
    })qml";

void fullSort(benchmark::State &state, QAbstractItemModel *proxy)
{
    if (!proxy) {
        state.SkipWithError("no proxy");
        return;
    }
    auto *sortFilter = static_cast<QSortFilterProxyModel *>(proxy);
    for (auto _ : state) {
        sortFilter->invalidate(); // the mapping is rebuilt on the next access
        benchmark::DoNotOptimize(proxy->rowCount());
    }
    state.counters["rows"] = proxy->rowCount();
}

void rowChange(benchmark::State &state, QAbstractItemModel *proxy)
{
    if (!proxy) {
        state.SkipWithError("no proxy");
        return;
    }
    proxy->rowCount();
    const int row = RowCount / 2;
    BenchPerson *person = people().at(row);
    const int original = person->isHandsup();
    for (auto _ : state) {
        // A hand goes up and down: the row is re-filtered and moved each time.
        person->setIsHandsup(1 - person->isHandsup());
        people().replace(row, person);
        benchmark::DoNotOptimize(proxy->rowCount());
    }
    if (person->isHandsup() != original) {
        person->setIsHandsup(original);
        people().replace(row, person);
    }
}

void BM_HxFullSort(benchmark::State &state)
{
    auto proxy = createProxy(RoleRules);
    fullSort(state, proxy.get());
}
BENCHMARK(BM_HxFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QtFullSort(benchmark::State &state)
{
    ReferenceProxy proxy;
    fullSort(state, &proxy);
}
BENCHMARK(BM_QtFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HxRowChange(benchmark::State &state)
{
    auto proxy = createProxy(RoleRules);
    rowChange(state, proxy.get());
}
BENCHMARK(BM_HxRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_QtRowChange(benchmark::State &state)
{
    ReferenceProxy proxy;
    rowChange(state, &proxy);
}
BENCHMARK(BM_QtRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_HxChatFullSort(benchmark::State &state)
{
    auto proxy = createProxy(ChatRules);
    fullSort(state, proxy.get());
}
BENCHMARK(BM_HxChatFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QtChatFullSort(benchmark::State &state)
{
    ChatReferenceProxy proxy;
    fullSort(state, &proxy);
}
BENCHMARK(BM_QtChatFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HxChatRowChange(benchmark::State &state)
{
    auto proxy = createProxy(ChatRules);
    rowChange(state, proxy.get());
}
BENCHMARK(BM_HxChatRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_QtChatRowChange(benchmark::State &state)
{
    ChatReferenceProxy proxy;
    rowChange(state, &proxy);
}
BENCHMARK(BM_QtChatRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_HxRaisedFullSort(benchmark::State &state)
{
    auto proxy = createProxy(RaisedRules);
    fullSort(state, proxy.get());
}
BENCHMARK(BM_HxRaisedFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QtRaisedFullSort(benchmark::State &state)
{
    RaisedReferenceProxy proxy;
    fullSort(state, &proxy);
}
BENCHMARK(BM_QtRaisedFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HxRaisedRowChange(benchmark::State &state)
{
    auto proxy = createProxy(RaisedRules);
    rowChange(state, proxy.get());
}
BENCHMARK(BM_HxRaisedRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_QtRaisedRowChange(benchmark::State &state)
{
    RaisedReferenceProxy proxy;
    rowChange(state, &proxy);
}
BENCHMARK(BM_QtRaisedRowChange)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_HxChatExpressionFullSort(benchmark::State &state)
{
    auto proxy = createProxy(ChatExpressionRules);
    fullSort(state, proxy.get());
}
BENCHMARK(BM_HxChatExpressionFullSort)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HxExpressionFullSort(benchmark::State &state)
{
    auto proxy = createProxy(ExpressionRules);
    fullSort(state, proxy.get());
}
BENCHMARK(BM_HxExpressionFullSort)->Unit(benchmark::kMillisecond);

void BM_HxExpressionRowChange(benchmark::State &state)
{
    auto proxy = createProxy(ExpressionRules);
    rowChange(state, proxy.get());
}
BENCHMARK(BM_HxExpressionRowChange)->Unit(benchmark::kMicrosecond);

// Console output as usual, and the time per iteration by name for the
// ratios: the median of the repetitions where there are some, since other
// work on the machine makes single runs wander.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_times[name] = run.GetAdjustedRealTime();
                m_medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !m_medians.count(name)) {
                m_times[name] = run.GetAdjustedRealTime();
            }
        }
    }

    void printRatio(const std::string &ours, const std::string &reference, double target) const
    {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(reference);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0) {
            std::printf("ratio %s / %s: not measured\n", ours.c_str(), reference.c_str());
            return;
        }
        const double ratio = a->second / b->second;
        if (target > 0)
            std::printf("ratio %s / %s = %.2f (target <= %.1f: %s)\n", ours.c_str(), reference.c_str(), ratio,
                        target, ratio <= target ? "met" : "MISSED");
        else
            std::printf("ratio %s / %s = %.2f (no target)\n", ours.c_str(), reference.c_str(), ratio);
    }

private:
    std::map<std::string, double> m_times;
    std::set<std::string> m_medians;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    hxbench::initializeInterleaved(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_HxFullSort", "BM_QtFullSort", 1.2);
    reporter.printRatio("BM_HxRowChange", "BM_QtRowChange", 2.0);
    reporter.printRatio("BM_HxChatFullSort", "BM_QtChatFullSort", 2.0);
    reporter.printRatio("BM_HxChatRowChange", "BM_QtChatRowChange", 2.0);
    reporter.printRatio("BM_HxRaisedFullSort", "BM_QtRaisedFullSort", 2.0);
    reporter.printRatio("BM_HxRaisedRowChange", "BM_QtRaisedRowChange", 2.0);
    reporter.printRatio("BM_HxChatExpressionFullSort", "BM_QtChatFullSort", 0);
    reporter.printRatio("BM_HxExpressionFullSort", "BM_QtFullSort", 0);
    reporter.printRatio("BM_HxExpressionRowChange", "BM_QtRowChange", 0);
    return 0;
}

#include "bench_sfpm.moc"
