#include "hxhanzi2pinyin.h"
#include "hxhanzi2pinyin_p.h"

#include <QVarLengthArray>

namespace {

#include "hxhanzi2pinyin_table.inc"

// One way to spell a position: a reading without its tone (Latin-1 text of
// the table), or the position's own UTF-16 units.
struct Candidate
{
    const char *latin;
    const QChar *units;
    int size;
};

struct Position
{
    int first; // index of its first candidate
    int count;
};

// What QString::toUtf8() makes of a lone surrogate, so that the result is
// the same as walking the text's UTF-8 form.
const QChar replacement = QLatin1Char('?');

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
        candidates.append({entry, nullptr, 0});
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
        candidates.append({start, nullptr, letters < 0 ? int(entry - start) : letters});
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

HxHanzi2Pinyin::~HxHanzi2Pinyin() = default;

QString HxHanzi2Pinyin::convertHanzi2Pinyin(const QString &strName)
{
    if (isPlainAlphanumeric(strName))
        return strName;

    QVarLengthArray<Candidate, 64> candidates;
    QVarLengthArray<Position, 32> positions;
    // Code point by code point. The text is walked in UTF-16 rather than
    // converted to UTF-8 first: the result is the same, without two
    // conversions per name.
    const QChar *it = strName.constData();
    const QChar *const end = it + strName.size();
    int combinations = 1;
    bool bounded = false;
    while (it < end) {
        const int first = candidates.size();
        const char16_t unit = it->unicode();
        if (unit >= readingFirst && unit <= readingLast) {
            appendReadings(candidates, readingPool + readingOffset[unit - readingFirst]);
            ++it;
        } else if (it->isHighSurrogate() && it + 1 < end && it[1].isLowSurrogate()) {
            candidates.append({nullptr, it, 2});
            it += 2;
        } else if (it->isSurrogate()) {
            candidates.append({nullptr, &replacement, 1});
            ++it;
        } else {
            candidates.append({nullptr, it, 1});
            ++it;
        }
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
    QString result;
    result.reserve(combinations * (longest + 1));

    // The first position is the most significant, the last varies fastest.
    QVarLengthArray<int, 32> choice(positions.size());
    std::fill(choice.begin(), choice.end(), 0);
    for (int n = 0; n < combinations; ++n) {
        if (n)
            result.append(QLatin1Char('/'));
        for (int p = 0; p < positions.size(); ++p) {
            const Candidate &c = candidates[positions[p].first + choice[p]];
            if (c.latin)
                result.append(QLatin1String(c.latin, c.size));
            else
                result.append(c.units, c.size);
        }
        for (int p = positions.size() - 1; p >= 0; --p) {
            if (++choice[p] < positions[p].count)
                break;
            choice[p] = 0;
        }
    }
    return result;
}
