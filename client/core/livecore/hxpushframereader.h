#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class QSharedMemory;

// The live core's side of the push frame block: attaches the block by name
// and converts each new frame of the capture resolution into an I420 buffer.
//
// The block's header comes from another process and is not trusted: a frame
// is converted only when its size is that of the capture resolution, both
// even and positive, its pixels lie inside the attached block and the
// buffer has the size of one I420 frame of it. The stamp of every frame
// looked at counts as seen, used or not.
class HxPushFrameReader
{
public:
    enum Result {
        NoBlock, // no name, or the block cannot be attached (yet)
        Busy, // the block was not attached any more, or could not be locked
        SameFrame,
        Skipped, // a new frame that does not fit
        Converted,
    };

    HxPushFrameReader();
    ~HxPushFrameReader();

    QString name() const;
    // A new name detaches the block; true when a block was attached.
    bool setName(const QString &name);
    bool isAttached() const;

    // One capture tick: attach when needed, then look at the frame under
    // the block's lock.
    Result read(const QSize &resolution, QByteArray &i420);

private:
    bool attach();

    QString m_name;
    QSharedPointer<QSharedMemory> m_memory;
    // The name whose attach failure was logged already.
    QString m_refusedName;
    qint64 m_lastStamp = 0;
};
