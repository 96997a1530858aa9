// The audio file family: a handle record that holds the audio file and the
// caller's PCM callback.
#include "mediasdk.h"

#include "caudiofile.h"

#include <new>

namespace {
struct AudioFileHandle
{
    CAudioFile *file = nullptr;
    CAudioFile::Owner owner;
};

AudioFileHandle *record(HX_HANDLE h)
{
    return static_cast<AudioFileHandle *>(h);
}

CAudioFile *audioFile(HX_HANDLE h)
{
    return h ? record(h)->file : nullptr;
}
} // namespace

HX_HANDLE HX_CreateAudioFile(void)
{
    auto *created = new (std::nothrow) AudioFileHandle;
    if (created)
        created->owner.handle = created;
    return created;
}

void HX_ReleaseAudioFile(HX_HANDLE h)
{
    if (!h)
        return;
    delete record(h)->file; // stops first
    delete record(h);
}

int HX_SetCALLBACK_AUDIOFILE(HX_HANDLE h, HX_CALLBACK_AUDIO audio, void *user)
{
    if (!h)
        return -1;
    record(h)->owner.audio = audio;
    record(h)->owner.user = user;
    return 0;
}

int HX_InitAudioFile(HX_HANDLE h, const char *path, bool playAloud)
{
    if (!h || record(h)->file)
        return -1;
    record(h)->file = new (std::nothrow) CAudioFile(&record(h)->owner);
    if (!record(h)->file)
        return -1;
    return record(h)->file->Open(path, playAloud);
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
    file->SetVolume(volume);
    return 0;
}

int HX_GetAudioFileVolume(HX_HANDLE h, int &volume)
{
    CAudioFile *file = audioFile(h);
    if (!file)
        return -1;
    volume = file->Volume();
    return 0;
}
