#ifndef ILOCALRECORD_H
#define ILOCALRECORD_H

#include <memory>

struct AVFormatContext;
struct AVPacket;

// What a push session needs of its local recorder: it starts it on the
// pusher's output, hands it every encoded packet (pts and dts set to the
// packet's millisecond time stamp) and stops it.
class ILocalRecord
{
public:
    virtual ~ILocalRecord() = default;
    virtual void Reset() = 0;
    // 0 when recording runs; input is the pusher's FLV output, whose streams
    // 0 and 1 give the codec parameters.
    virtual int Start(const char *folder, const char *name, AVFormatContext *input) = 0;
    virtual int Stop(bool writeEndMark) = 0;
    // Copies the packet; called on the encoder threads.
    virtual int PushPacket(const AVPacket *packet) = 0;
};

// The recorder of the format "ts"; null while recording is not available.
std::unique_ptr<ILocalRecord> CreateTsRecord();

#endif // ILOCALRECORD_H
