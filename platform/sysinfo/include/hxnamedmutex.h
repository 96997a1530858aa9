#pragma once

#include <QString>

// A mutex named across the processes of one user: an exclusive flock() on
// "<name>.lock" in the user's runtime folder (XDG_RUNTIME_DIR when it is a
// private folder of the user, else a private "mivon-run-<uid>" in the
// temporary folder). The lock lives as long as the object or the process,
// however the process ends; child processes do not inherit it. The holder
// removes the file when the object goes; a killed holder leaves it, and the
// next holder takes it over.
class HxNamedMutex
{
public:
    explicit HxNamedMutex(const QString &name);
    ~HxNamedMutex();
    HxNamedMutex(const HxNamedMutex &) = delete;
    HxNamedMutex &operator=(const HxNamedMutex &) = delete;

    // False when another holder has it (or the lock file cannot be made).
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    int m_fd = -1;
};
