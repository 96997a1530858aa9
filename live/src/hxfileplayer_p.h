#pragma once

#include "hxmediaplayer_p.h"

#include <QLoggingCategory>

#include <memory>

// The media SDK calls of one family of file players (the audio file, the
// local player), as a table: the player skeleton below drives either one
// through it, the way a plugin kind of a streaming studio is a table of
// functions. Every int call answers 0 on success.
struct HxFilePlayerCalls
{
    // The family's name in log lines ("AudioPlayer", "VideoPlayer").
    const char *name;
    const QLoggingCategory &(*log)();

    HX_HANDLE (*create)();
    // Registers the family's callbacks with the player's user pointer.
    int (*setCallbacks)(HX_HANDLE handle, void *user);
    int (*init)(HX_HANDLE handle, const char *path);
    // `again`: playback restarted by play() after it had stopped.
    int (*start)(HX_HANDLE handle, bool again, const char *speaker);
    int (*pause)(HX_HANDLE handle);
    int (*resume)(HX_HANDLE handle);
    int (*setVolume)(HX_HANDLE handle, int volume);
    int (*duration)(HX_HANDLE handle, float &seconds);
    int (*position)(HX_HANDLE handle, float &seconds);
    int (*seek)(HX_HANDLE handle, float seconds);
    // Stops and frees the handle, stopping at the first call that fails: a
    // handle whose threads may still run is not freed under them.
    void (*release)(HX_HANDLE handle);
};

// What the audio and the video player share: the handle from open to
// release, play, pause, seek, volume and the position poll.
class MIVONLIVE_EXPORT HxFilePlayerPrivate : public HxMediaPlayerPrivate
{
public:
    explicit HxFilePlayerPrivate(const HxFilePlayerCalls &calls);
    ~HxFilePlayerPrivate() override;

    // Opens `source` (a local file, checked by the caller) and starts it:
    // Playing with a handle on success; no handle otherwise.
    bool open();
    // Stopped at position 0 of 0 seconds, and the handle released.
    void close();

    // play() on an active player: starts a stopped one again.
    void playAgain();
    // pause() on an active player: pauses a playing one, resumes otherwise.
    void togglePause();
    void seek(double seconds);
    void applyVolume(double requested);
    // The 100 ms tick: `position` follows playback unless frozen.
    void pollPosition();

    HX_HANDLE rawHandle() const { return handle.get(); }
    HxMediaPlayer *player() const { return static_cast<HxMediaPlayer *>(q_ptr); }

    const HxFilePlayerCalls &calls;
    // Held exactly while the player is active and started; dropping the last
    // reference stops and releases the SDK handle.
    std::shared_ptr<void> handle;
    int pollTimer = 0;
};
