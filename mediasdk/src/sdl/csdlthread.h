#ifndef CSDLTHREAD_H
#define CSDLTHREAD_H

#include <functional>

struct SDL_Thread;

// One named SDL worker thread ("<Module>::<Name>Thread"). The owner clears
// its stop flag before start() and sets it before join().
class CSdlThread
{
public:
    CSdlThread() = default;
    CSdlThread(const CSdlThread &) = delete;
    CSdlThread &operator=(const CSdlThread &) = delete;
    ~CSdlThread();

    // False when the thread could not be created (or one already runs).
    bool start(const char *name, std::function<void()> body);
    // Waits for the thread to end; nothing when none was started.
    void join();
    bool joinable() const { return m_thread != nullptr; }

private:
    static int entry(void *self);

    SDL_Thread *m_thread = nullptr;
    std::function<void()> m_body;
};

#endif // CSDLTHREAD_H
