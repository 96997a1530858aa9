// Pinyin of 5,000 typical two- and three-character names, every reading of
// each name, against the plain lookup of each character's first reading.
#include "ratioreporter.h"

#include <hxhanzi2pinyin.h>

#include <QRandomGenerator>
#include <QStringList>

namespace reference {
#include "text/hxhanzi2pinyin_table.inc"

// Works on UTF-16 units one at a time: a unit inside the table's range is replaced by the letters
// of its first reading, and one outside it is copied unchanged.
QString firstReadings(const QString &name)
{
    QString result;
    // The longest toneless syllable, such as zhuang, has six letters, so a three-character name
    // reserves 18 units up front.
    result.reserve(name.size() * 6);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= readingFirst && u <= readingLast) {
            // The offsets start at readingFirst, so the range check above must come before this
            // subtraction.
            const char *entry = readingPool + readingOffset[u - readingFirst];
            int letters = 0;
            // Stops at a tone digit, a space or the terminator; an entry beginning "le4 yue4"
            // would give "le".
            while (entry[letters] && !(entry[letters] >= '0' && entry[letters] <= '9')
                   && entry[letters] != ' ')
                ++letters;
            result.append(QLatin1String(entry, letters));
        } else {
            result.append(c);
        }
    }
    return result;
}
} // namespace reference

namespace {

const QStringList &names()
{
    // Built on the first call; both benchmarks fetch it before their timed loops, so generation is
    // not measured.
    static const QStringList list = [] {
        // Common surnames and given-name characters, polyphones among them
        // (曾, 单, 乐, 长, 华, 朝 ...) as real class lists have them.
        const QString surnames
            = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田"
                             "董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白"
                             "邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤单乐");
        const QString given
            = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红燕鹏辉玲丹建国"
                             "文欣怡子涵浩宇轩博睿思雨婷佳琪梓晨一诺嘉乐长朝和行重好俊峰志鑫宁");
        // The fixed seed gives the same names in every run, which keeps results comparable.
        QRandomGenerator random(1986);
        QStringList result;
        for (int i = 0; i < 5000; ++i) {
            // Indexes by UTF-16 unit, so both strings may hold only characters that fit in one
            // unit.
            QString name = surnames.at(random.bounded(surnames.size()));
            const int length = random.bounded(3) == 0 ? 1 : 2; // a third of the names have two characters
            for (int k = 0; k < length; ++k)
                name += given.at(random.bounded(given.size()));
            result << name;
        }
        return result;
    }();
    return list;
}

void BM_HxHanzi2PinyinAllReadings(benchmark::State &state)
{
    // Constructed outside the loop, so only conversion is timed.
    HxHanzi2Pinyin converter;
    const QStringList &list = names();
    for (auto _ : state) {
        for (const QString &name : list)
            benchmark::DoNotOptimize(converter.convertHanzi2Pinyin(name));
    }
    // One iteration covers the whole list, so throughput is counted in names.
    state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_HxHanzi2PinyinAllReadings)->Unit(benchmark::kMicrosecond);

void BM_FirstReadingLookup(benchmark::State &state)
{
    const QStringList &list = names();
    for (auto _ : state) {
        for (const QString &name : list)
            benchmark::DoNotOptimize(reference::firstReadings(name));
    }
    state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_FirstReadingLookup)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the run, which hands the reporter its timings.
    reporter.printRatio("BM_HxHanzi2PinyinAllReadings", "BM_FirstReadingLookup", 3.0);
    benchmark::Shutdown();
    return 0;
}
