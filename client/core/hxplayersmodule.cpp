#include "hxplayerinterfaces_p.h"

#include <hxsharedblock.h>

#include <QString>
#include <QtGlobal>

// The players module of the program's core process: what the core needs of
// the media library, kept out of the executable (HxRoutes::core).
extern "C" Q_DECL_EXPORT void hxPlayers(HxPlayerSourceMakers *makers)
{
    // Frame blocks of an earlier run that was killed hold megabytes each
    // until the machine restarts.
    for (const char *kind : {"push_", "pull_", "video_"})
        HxReclaimSharedBlocks(QLatin1String(kind));
    makers->audioPlayer = hxMakeAudioPlayerAdaptor;
    makers->fieldEffect = hxMakeFieldEffectAdaptor;
    makers->videoPlayer = hxMakeVideoPlayerAdaptor;
}
