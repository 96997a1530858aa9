#pragma once

#include <hxaudiosink.h>
#include <hxmediasource.h>

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdlib>

// An audio sink that keeps a summary of every block it is handed.
class HxLiveTestAudioSink : public QObject, public HxAudioSink
{
    Q_OBJECT
    Q_INTERFACES(HxAudioSink)

public:
    struct Block
    {
        qint64 pts;
        int size;
        // The largest magnitude of the block's 16-bit samples.
        int peak;
    };

    void presentAudioEvent(HxMediaSource *source, qint64 pts, const char *data, int size) override
    {
        lastSource = source;
        const auto *samples = reinterpret_cast<const short *>(data);
        int peak = 0;
        for (int i = 0; i < size / 2; ++i)
            peak = qMax(peak, std::abs(int(samples[i])));
        blocks.append({pts, size, peak});
    }

    // The loudest of the blocks received from `from` on.
    int peakSince(int from) const
    {
        int peak = 0;
        for (int i = from; i < blocks.size(); ++i)
            peak = qMax(peak, blocks.at(i).peak);
        return peak;
    }

    QList<Block> blocks;
    HxMediaSource *lastSource = nullptr;
};
