// 5,000 members into the student list in 50 batches of 100, then 1,000
// call-mark and hand changes by user id, beside the same records in a
// QVector with a QHash index from user id to row doing the same work:
// each record converted from its member map (the pinyin of the name
// included), duplicates dropped against the rows already listed, the call
// mark kept exclusive and a raised hand stamped.
#include "hxhanzi2pinyin.h"
#include "hxstudentlistviewhandler.h"
#include "ratioreporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <QVector>

namespace {

// The product of these two, 5000, is also the modulus in changedIds(), so an id drawn there is
// always one that memberBatches() has put in the room. Change the room size here and both follow.
constexpr int batches = 50;
constexpr int batchSize = 100;
constexpr int changes = 1000;

// Names of two or three common characters, as a class list has them.
QString nameOf(int i)
{
    // Both strings hold 20 characters. The divisors 7 and 13 make the given characters change more
    // slowly than the family name, which varies the combinations: i = 21 takes family 1, given 21
    // / 7 = 3 and, as 21 divides by 3, given 21 / 13 = 1, which makes 李秀芳.
    static const QString family = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗");
    static const QString given = QStringLiteral("伟芳娜秀敏静丽强磊军洋勇艳杰娟涛明超兰霞");
    QString name = family.mid(i % family.size(), 1) + given.mid((i / 7) % given.size(), 1);
    if (i % 3 == 0)
        name += given.mid((i / 13) % given.size(), 1);
    return name;
}

const QList<QVariantList> &memberBatches()
{
    // Built on the first call and shared by both benchmarks. main() makes that first call before
    // timing starts, so the cost of making the maps falls in neither result.
    static const QList<QVariantList> all = [] {
        QList<QVariantList> list;
        for (int b = 0; b < batches; ++b) {
            QVariantList batch;
            for (int i = 0; i < batchSize; ++i) {
                // The number runs on across batches, so ids do not repeat: batch 2, element 5
                // becomes 205 and the id uuid-000205.
                const int n = b * batchSize + i;
                batch.append(
                    QVariantMap {{"userName", nameOf(n)},
                                 {"userID", QStringLiteral("uuid-%1").arg(n, 6, 10, QLatin1Char('0'))},
                                 {"systemType", "Android"},
                                 {"messageID", n},
                                 {"isBan", 0},
                                 {"isOust", 0},
                                 {"isCall", 0},
                                 {"isHandsup", 0},
                                 {"handsupTime", 0}});
            }
            list.append(batch);
        }
        return list;
    }();
    return all;
}

// The ids the changes name, spread over the room.
const QStringList &changedIds()
{
    static const QStringList ids = [] {
        QStringList list;
        // A fixed seed gives both sides the same sequence in each run.
        quint32 seed = 12345;
        for (int i = 0; i < changes; ++i) {
            // Unsigned 32-bit arithmetic wraps round by definition. The same step on a signed int
            // would be undefined on overflow.
            seed = seed * 1103515245u + 12345u;
            // The remainder is taken while the value is still unsigned, so the int is between 0
            // and 4999 and never negative. An id may be drawn more than once.
            list << QStringLiteral("uuid-%1").arg(int(seed % (batches * batchSize)), 6, 10, QLatin1Char('0'));
        }
        return list;
    }();
    return ids;
}

void BM_Ours_StudentList(benchmark::State &state)
{
    for (auto _ : state) {
        // A new handler for each iteration: the fill starts from an empty list, and building and
        // destroying the handler are part of the time.
        HxStudentListViewHandler handler;
        for (const QVariantList &batch : memberBatches())
            handler.slotAppendData(batch);
        const QStringList &ids = changedIds();
        for (int i = 0; i < ids.size(); ++i) {
            // Even positions give the call mark to a student, odd positions raise a hand, 500 of
            // each. The vector side splits the same ids in the same way, and the two must stay in
            // step.
            if (i % 2 == 0)
                handler.slotChangeIsCallAtUserID(ids.at(i), 1);
            else
                handler.slotChangeIsHandsupAtUserID(ids.at(i), 1);
        }
        benchmark::DoNotOptimize(handler.count());
    }
}

struct Record
{
    QString userName;
    QString pinYin;
    QString userID;
    QString systemType;
    qlonglong messageID = 0;
    int isBan = 0;
    int isOust = 0;
    int isCall = 0;
    int isHandsup = 0;
    qlonglong handsupTime = 0;
};

Record recordOf(const QVariantMap &map)
{
    // A key missing from the map gives an invalid QVariant, which converts to an empty string or
    // to 0, so a partial map still yields a complete record.
    Record record;
    record.userName = map.value(QStringLiteral("userName")).toString();
    // The converter is made anew for each record, so its construction counts in the time of the
    // vector side.
    HxHanzi2Pinyin converter;
    record.pinYin = converter.convertHanzi2Pinyin(record.userName);
    record.userID = map.value(QStringLiteral("userID")).toString();
    record.systemType = map.value(QStringLiteral("systemType")).toString();
    record.messageID = map.value(QStringLiteral("messageID")).toLongLong();
    record.isBan = map.value(QStringLiteral("isBan")).toInt();
    record.isOust = map.value(QStringLiteral("isOust")).toInt();
    record.isCall = map.value(QStringLiteral("isCall")).toInt();
    record.isHandsup = map.value(QStringLiteral("isHandsup")).toInt();
    record.handsupTime = map.value(QStringLiteral("handsupTime")).toLongLong();
    return record;
}

void BM_Vector_StudentList(benchmark::State &state)
{
    for (auto _ : state) {
        QVector<Record> rows;
        // The row numbers stay valid because rows are only appended, never removed or moved.
        QHash<QString, int> index;
        for (const QVariantList &batch : memberBatches()) {
            // The index grows only once the whole batch has been converted, so an id is checked
            // against earlier batches and not against its own.
            QVector<Record> kept;
            for (const QVariant &element : batch) {
                Record record = recordOf(element.toMap());
                if (!index.contains(record.userID))
                    kept.append(std::move(record));
            }
            for (Record &record : kept) {
                // The row is entered before the append, while rows.size() is still the position
                // the record will take: the first record of the second batch gets row 100. It also
                // has to precede the move, which may leave userID empty.
                index.insert(record.userID, rows.size());
                rows.append(std::move(record));
            }
        }
        // The row that holds the call mark, or -1 for none. Remembering it keeps the mark
        // exclusive without a scan of all rows.
        int called = -1;
        const QStringList &ids = changedIds();
        for (int i = 0; i < ids.size(); ++i) {
            const int row = index.value(ids.at(i), -1);
            if (i % 2 == 0) {
                // The earlier holder loses the mark even when the new id is unknown (row -1). If
                // the same student is named again, there is nothing to clear.
                if (called >= 0 && called != row) {
                    rows[called].isHandsup = 0;
                    rows[called].isCall = 0;
                }
                if (row >= 0) {
                    rows[row].isHandsup = 0;
                    rows[row].isCall = 1;
                }
                called = row;
            } else if (row >= 0) {
                rows[row].isHandsup = 1;
                rows[row].handsupTime = QDateTime::currentMSecsSinceEpoch();
            }
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

// The machine is shared: both sides run in turns, several times, and each
// is judged by its fastest turn, the one least disturbed by other work.
class FastestRunReporter : public RatioReporter
{
public:
    // The map outlives the call, so the fastest time holds even if the library hands over the
    // repetitions in several groups.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With repetitions the library also reports mean, median and deviation as runs. They
            // are not turns of their own, and a deviation would easily pass for the fastest.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // The accumulated time is in seconds over all iterations: 0.6 s over 12 iterations is
            // 0.05 s, printed below as 50 ms.
            const double time = run.real_accumulated_time / double(run.iterations);
            // function_name is the bare name without the "/repeats:7" suffix, which is why main()
            // asks with the plain function names.
            auto it = m_fastest.find(run.run_name.function_name);
            if (it == m_fastest.end() || time < it->second)
                m_fastest[run.run_name.function_name] = time;
        }
    }
    void printFastestRatio(const std::string &ours, const std::string &reference, double target) const
    {
        const double a = m_fastest.count(ours) ? m_fastest.at(ours) : 0;
        const double b = m_fastest.count(reference) ? m_fastest.at(reference) : 0;
        // A benchmark left out by a filter on the command line has no entry and counts as 0.
        // Stopping here avoids dividing by it.
        if (a <= 0 || b <= 0) {
            std::printf("ratio %s / %s: not measured\n", ours.c_str(), reference.c_str());
            return;
        }
        std::printf("ratio %s / %s = %.2f, fastest turns %.2f ms / %.2f ms (target <= %.1f: %s)\n",
                    ours.c_str(), reference.c_str(), a / b, a * 1e3, b * 1e3, target,
                    a / b <= target ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> m_fastest;
};

} // namespace

BENCHMARK(BM_Ours_StudentList)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_Vector_StudentList)->Unit(benchmark::kMillisecond)->Repetitions(7);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The list logs a line per batch, as it does in the client; the lines
    // are made but not printed here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    memberBatches();
    changedIds();
    // A copy, because the library expects an argument array and one more entry has to go in. The
    // flag goes right behind the program name, ahead of the caller's own flags.
    std::vector<char *> args(argv, argv + argc);
    // A writable array and not a string literal, since the argument list holds char pointers.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    FastestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printFastestRatio("BM_Ours_StudentList", "BM_Vector_StudentList", 2.0);
    // The exit status is 0 even when the target is missed; the verdict is only in the printed
    // line.
    return 0;
}
