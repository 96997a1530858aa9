#include "hxhanzi2pinyin.h"
#include "hxhanzi2pinyin_p.h"

#include <QByteArray>
#include <QVarLengthArray>

#include <utf8.h>

namespace {

#include "hxhanzi2pinyin_table.inc"

// One way to spell a position: a reading without its tone, or the position's
// own UTF-8 bytes.
struct Candidate
{
    const char *text;
    int size;
};

struct Position
{
    int first; // index of its first candidate
    int count;
};

bool isPlainAlphanumeric(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')))
            return false;
    }
    return true;
}

// Splits a table entry ("chang2 zhang3") into toneless readings; an empty
// entry gives one empty reading, so the character drops out.
void appendReadings(QVarLengthArray<Candidate, 64> &candidates, const char *entry)
{
    if (!*entry) {
        candidates.append({entry, 0});
        return;
    }
    while (*entry) {
        const char *start = entry;
        int letters = -1;
        while (*entry && *entry != ' ') {
            if (letters < 0 && *entry >= '0' && *entry <= '9')
                letters = int(entry - start);
            ++entry;
        }
        candidates.append({start, letters < 0 ? int(entry - start) : letters});
        if (*entry == ' ')
            ++entry;
    }
}

} // namespace

HxHanzi2Pinyin::HxHanzi2Pinyin(QObject *parent)
    : QObject(parent)
    , d_ptr(new HxHanzi2PinyinPrivate(this))
{
}

HxHanzi2Pinyin::~HxHanzi2Pinyin()
{
    delete d_ptr;
}

QString HxHanzi2Pinyin::convertHanzi2Pinyin(const QString &strName)
{
    if (isPlainAlphanumeric(strName))
        return strName;

    const QByteArray utf8 = strName.toUtf8();
    QVarLengthArray<Candidate, 64> candidates;
    QVarLengthArray<Position, 32> positions;
    // QString::toUtf8() always yields well-formed UTF-8 (lone surrogates
    // become replacement characters), so the unchecked walk is safe.
    const char *it = utf8.constData();
    const char *const end = it + utf8.size();
    int combinations = 1;
    bool bounded = false;
    while (it < end) {
        const char *start = it;
        const uint32_t codePoint = utf8::unchecked::next(it);
        const int first = candidates.size();
        if (codePoint >= readingFirst && codePoint <= readingLast)
            appendReadings(candidates, readingPool + readingOffset[codePoint - readingFirst]);
        else
            candidates.append({start, int(it - start)});
        int count = candidates.size() - first;
        // Every polyphone doubles the list or more: past the bound, the rest
        // of the text keeps its first readings, so a long name stays cheap.
        if (count > 1 && (bounded || combinations * count > MaxCombinations)) {
            bounded = true;
            candidates.resize(first + 1);
            count = 1;
        }
        combinations *= count;
        positions.append({first, count});
    }

    int longest = 0;
    for (const Position &p : positions) {
        int size = 0;
        for (int i = p.first; i < p.first + p.count; ++i)
            size = qMax(size, candidates[i].size);
        longest += size;
    }
    QByteArray result;
    result.reserve(combinations * (longest + 1));

    // The first position is the most significant, the last varies fastest.
    QVarLengthArray<int, 32> choice(positions.size());
    std::fill(choice.begin(), choice.end(), 0);
    for (int n = 0; n < combinations; ++n) {
        if (n)
            result.append('/');
        for (int p = 0; p < positions.size(); ++p) {
            const Candidate &c = candidates[positions[p].first + choice[p]];
            result.append(c.text, c.size);
        }
        for (int p = positions.size() - 1; p >= 0; --p) {
            if (++choice[p] < positions[p].count)
                break;
            choice[p] = 0;
        }
    }
    return QString::fromUtf8(result);
}
