#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QProcess;

namespace hxtest {

// The only address test peers listen on and test clients talk to.
QString loopbackHost();

// A TCP port on 127.0.0.1 that nothing listens on and that no other test
// process of this machine will be handed while this process lives.
//
// Ports come from outside the kernel's ephemeral range, so an outgoing
// connection cannot take one between this call and the peer's bind(), and
// each handed-out port is locked (flock on a file in /tmp/hxtest-ports) for
// the rest of this process's life, so tests running in parallel never share
// one, and a peer restarted on "its" port still finds it free.
quint16 freeLoopbackPort();

// True once something accepts TCP connections on 127.0.0.1:port. Gives up
// early, returning false, when `process` is given and has ended.
bool waitForPort(quint16 port, int timeoutMs = 10000, QProcess *process = nullptr);
// One connection attempt: does anything listen on 127.0.0.1:port now?
bool isPortOpen(quint16 port);

// The full path of a program on PATH or in the sbin folders (where Debian
// keeps the servers, and which a plain user's PATH lacks); empty if missing.
QString findProgram(const QString &name);

// Runs the calling thread's event loop until `condition` holds (checked
// every few milliseconds) or the time is up; returns the condition's last
// value. Unlike QTest::qWaitFor/QTRY_*, which nap 10 ms between rounds of
// events, it sleeps only inside the event dispatcher, so a large transfer
// driven from this thread (a 30 MB upload) runs at full speed meanwhile.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

// Small file helpers for fixtures: false / empty on any error.
bool writeFile(const QString &path, const QByteArray &data);
QByteArray readFile(const QString &path);

// Deterministic test data of the given size (a repeating, position-dependent
// pattern, so a shifted or truncated copy never compares equal).
QByteArray patternData(qint64 size);

} // namespace hxtest
