// The audio file family: a handle record that holds the audio file and the
// caller's PCM callback.
#include "mediasdk.h"

#include "caudiofile.h"
#include "csdkhandle.h"

#include <new>

namespace {
// Ties one handle to at most one CAudioFile. The file stays null until HX_InitAudioFile, while the
// callback fields in owner can be filled before that.
struct AudioFileHandle : public CSdkHandle
{
    static constexpr HandleFamily Family = HandleFamily::AudioFile;

    AudioFileHandle()
        : CSdkHandle(Family)
    {
        owner.handle = handle();
    }
    // The body runs before the members are destroyed, so owner outlives the file that was given
    // its address.
    ~AudioFileHandle() override { delete file; } // stops first

    CAudioFile *file = nullptr;
    CAudioFile::Owner owner;
};

AudioFileHandle *record(HX_HANDLE h)
{
    return HandleObject<AudioFileHandle>(h);
}

// Null covers both a handle that record() does not resolve and one not yet initialised, so the
// calls below answer -1 for either.
CAudioFile *audioFile(HX_HANDLE h)
{
    AudioFileHandle *handle = record(h);
    return handle ? handle->file : nullptr;
}
} // namespace

HX_HANDLE HX_CreateAudioFile(void)
{
    auto *created = new (std::nothrow) AudioFileHandle;
    return created ? created->handle() : nullptr;
}

void HX_ReleaseAudioFile(HX_HANDLE h)
{
    ReleaseHandle<AudioFileHandle>(h);
}

int HX_SetCALLBACK_AUDIOFILE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user)
{
    AudioFileHandle *handle = record(h);
    if (!handle)
        return -1;
    handle->owner.audio = audio;
    handle->owner.user = user;
    return 0;
}

int HX_InitAudioFile(HX_HANDLE h, const char *path, bool playAloud)
{
    AudioFileHandle *handle = record(h);
    // One file per handle: nothing here sets file back to null, so a second init returns -1, even
    // after a stop or a failed Open. Another path needs a new handle.
    if (!handle || handle->file)
        return -1;
    handle->file = new (std::nothrow) CAudioFile(&handle->owner);
    if (!handle->file)
        return -1;
    return handle->file->Open(path, playAloud);
}

int HX_StartAudioFile(HX_HANDLE h)
{
    CAudioFile *file = audioFile(h);
    return file ? file->StartPlayFile() : -1;
}

int HX_PauseAudioFile(HX_HANDLE h)
{
    CAudioFile *file = audioFile(h);
    return file ? file->Pause() : -1;
}

int HX_ResumeAudioFile(HX_HANDLE h)
{
    CAudioFile *file = audioFile(h);
    return file ? file->Resume() : -1;
}

int HX_StopAudioFile(HX_HANDLE h)
{
    CAudioFile *file = audioFile(h);
    return file ? file->StopPlayFile() : -1;
}

int HX_SeekTime(HX_HANDLE h, float seconds)
{
    CAudioFile *file = audioFile(h);
    return file ? file->SeekTime(seconds) : -1;
}

int HX_GetCurTime(HX_HANDLE h, float &seconds)
{
    CAudioFile *file = audioFile(h);
    return file ? file->GetCurTime(seconds) : -1;
}

int HX_GetTotalTime(HX_HANDLE h, float &seconds)
{
    CAudioFile *file = audioFile(h);
    return file ? file->GetTotalTime(seconds) : -1;
}

int HX_SetAudioFileVolume(HX_HANDLE h, int volume)
{
    CAudioFile *file = audioFile(h);
    if (!file)
        return -1;
    // No range check happens here, so the 0 below only says that a file was there to take the
    // value.
    file->SetVolume(volume);
    return 0;
}

int HX_GetAudioFileVolume(HX_HANDLE h, int &volume)
{
    CAudioFile *file = audioFile(h);
    // On -1 the caller's volume is left unwritten.
    if (!file)
        return -1;
    volume = file->Volume();
    return 0;
}
