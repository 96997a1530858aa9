#pragma once

#include "mivonlivecore_export.h"

#include <QObject>
#include <QScopedPointer>
#include <QString>

class HxHanzi2PinyinPrivate;

// Pinyin without tones of a text with Chinese characters, for sorting and
// searching people by name. A character with several readings makes the name
// ambiguous, so the result lists every reading of the whole text, joined by
// "/" ("长乐" gives "changyue/changle/zhangyue/zhangle"); other characters
// pass through unchanged. The list is bounded: once the combinations would
// pass MaxCombinations, the remaining characters give their first reading only.
class MIVONLIVECORE_EXPORT HxHanzi2Pinyin : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxCombinations = 64;

    explicit HxHanzi2Pinyin(QObject *parent = nullptr);
    ~HxHanzi2Pinyin() override;

    Q_INVOKABLE QString convertHanzi2Pinyin(const QString &strName);

private:
    Q_DECLARE_PRIVATE(HxHanzi2Pinyin)
    Q_DISABLE_COPY(HxHanzi2Pinyin)
    QScopedPointer<HxHanzi2PinyinPrivate> d_ptr;
};
