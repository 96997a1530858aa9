#pragma once

#include <QProcess>

#include <memory>

class HxTestProcessPrivate;

// A child process that never outlives the test that started it.
//
// The kernel sends the child SIGKILL when the thread that started it ends
// (PR_SET_PDEATHSIG), so a test that crashes or is killed by its time-out
// leaves no server behind to block the next run's ports. Start it from the
// test's main thread: a child started from a short-lived worker thread would
// die together with that thread.
//
// The class collects the child's output itself (stdout and stderr merged, in
// the order they arrive) so that a failing test can show it; read it with
// output() rather than readAll().
//
// A child that ends by a signal this object did not send (a crash, or the
// abort of a sanitizer's finding), and a crash dump that appears in the
// child's "crashes" data folder while it runs (its own, or one of the route
// processes it starts), fail the test: each is noted in the folder that
// hxtest-run.sh names in HX_TEST_REPORTS, which the runner reads when the
// test program has ended. A test that crashes a process on purpose says so
// with expectCrash().
class HxTestProcess : public QProcess
{
    Q_OBJECT

public:
    explicit HxTestProcess(QObject *parent = nullptr);
    ~HxTestProcess() override;

    // Puts the child into a process group of its own, and sends every signal
    // to that group, so helpers forked by the child go down with it.
    void setOwnProcessGroup(bool own);
    bool ownProcessGroup() const;

    // Sends stdout and stderr into this file instead of a pipe. A long-running
    // server then never blocks on a full pipe while the test thread is busy
    // elsewhere, and the log is still there after the child died.
    void setLogFile(const QString &path);
    QString logFile() const;

    // Starts the program and waits until it runs; false with errorString() if
    // it could not be started at all.
    bool startAndWait(const QString &program, const QStringList &arguments, int timeoutMs = 5000);

    // SIGTERM, then SIGKILL if the child is still there after graceMs. Returns
    // true if it ended by itself within the grace time.
    bool stop(int graceMs = 5000);
    // SIGKILL, as a crash would, and reaps the child.
    void killNow();
    bool sendSignal(int signal);
    // The test itself crashes `pid` (0: the child), or has it crashed: its
    // end by a signal and its crash dump are then what the test wants.
    void expectCrash(qint64 pid = 0);

    // The pid the child had, still valid after it ended (0 if never started).
    qint64 lastProcessId() const;

    // Everything the child printed so far, stdout and stderr merged.
    QByteArray output() const;
    // Only what it wrote to stdout, when the channels are separate
    // (setProcessChannelMode(SeparateChannels)) and no log file is set.
    QByteArray standardOutputData() const;
    // Program, arguments, how it ended and the tail of its output: meant for
    // QVERIFY2 messages.
    QString report(int tailBytes = 8192) const;

protected:
    void setupChildProcess() override;

private:
    const std::unique_ptr<HxTestProcessPrivate> d_ptr;
    Q_DECLARE_PRIVATE(HxTestProcess)
};
