#ifndef CSDLAUDIO_H
#define CSDLAUDIO_H

#include <mutex>

// SDL's audio subsystem as the SDK's outputs share it. SDL counts the users
// of a subsystem without a lock, closes every open device when its count
// comes to 0, and opens and closes devices in one table without a lock
// either; the SDK's outputs start and stop on threads of their own (players,
// the audio file, a pull), so a start on one thread and a stop on another
// could end the devices of the others. Here the subsystem is taken once
// for all the SDK's outputs, and every open and close of a device is made
// under one lock.
namespace CSdlAudio {

// Takes the subsystem for one output; false (with SDL's error text) when
// it cannot be initialised. Each true is given back with Release().
bool Acquire();
void Release();

// Held around SDL_OpenAudioDevice and SDL_CloseAudioDevice.
std::mutex &DeviceLock();

} // namespace CSdlAudio

#endif // CSDLAUDIO_H
