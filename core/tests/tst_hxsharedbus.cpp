/*
 * Exercises HxSharedBus, a process-wide channel whose notify reaches receivers whichever thread
 * attached them. Receivers attached in the notifying thread have run by the time notify returns,
 * so the tests check them at once; the others are queued to the thread that attached them, and
 * those checks wait with QTRY_COMPARE. Signature matching, argument conversion, forwarding of a
 * sender's signal, and the lifetime of receivers and threads are covered as well. Tests that
 * expect a warning register its text before making the call.
 */
#include "busfixtures.h"

#include <hxsharedbus.h>

#include <QPointF>
#include <QSemaphore>
#include <QtTest>

#include <memory>

namespace {

QStringList warnings;

// Swallows other message types too, so nothing is printed while this handler is installed.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

// Starts a thread whose first act is to use the bus, and waits for it.
class Spawner : public QObject
{
    Q_OBJECT

public:
    // Still false after spawn when the thread did not end in time, which is how the test sees a
    // deadlock.
    bool finished = false;

public Q_SLOTS:
    void spawn()
    {
        // Nothing attaches to 2spawned(), so this notify matters only for the per-thread setup it
        // triggers.
        std::unique_ptr<QThread> thread(QThread::create([] { HxSharedBus::notify("2spawned()"); }));
        thread->start();
        // The limit of 10 seconds turns a deadlock into a failed check instead of a test run that
        // hangs.
        finished = thread->wait(10000);
        if (!finished)
            thread.release(); // still blocked: leak it rather than destroy a running thread
    }
};

// The shared channel is process-wide and keeps every signature it has seen,
// so each test names its notifications after itself.
class tst_HxSharedBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notifyBeforeAttachIsSilent();
    void attachTwiceConnectsOnce();
    void receiversGetTheirArguments_data();
    void receiversGetTheirArguments();
    void wrongArgumentCountIsRefused_data();
    void wrongArgumentCountIsRefused();
    void argumentsAreConverted();
    void memberChecks_data();
    void memberChecks();
    void whiteSpaceNamesTheSameSignal();
    void codeCharacterIsPartOfTheName();
    void nullParametersAreRefused();
    void sameThreadCallsAtOnce();
    void workerReceiverRunsInItsThread();
    void notifyFromWorkerReachesEveryThread();
    void detachWorksOnlyInTheAttachingThread();
    void forwardedSignalReachesEveryThread();
    void forwardedSignalEmittedInAnotherThread();
    void forwardedReceiverMayWaitForANewThread();
    void receiverDestroyedWithNotificationsQueued();
    void endedThreadReceivesNothing();
};

// A signature nobody attached to is dropped without checking its arguments: the second call passes
// one argument where none is declared and still must not warn.
void tst_HxSharedBus::notifyBeforeAttachIsSilent()
{
    warnings.clear();
    // ignoreMessage can demand a message but not prove that none came, hence a handler that
    // collects them.
    QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    HxSharedBus::notify("2userInfoUpdated()");
    HxSharedBus::notify("2userInfoUpdated()", QVariant(1));
    qInstallMessageHandler(previous);
    QCOMPARE(warnings, QStringList());
}

void tst_HxSharedBus::attachTwiceConnectsOnce()
{
    Receiver receiver;
    QVERIFY(HxSharedBus::attach("2attachTwice()", &receiver, SLOT(initialize())));
    // Signature, receiver and member are all the same, so this is refused, and the single logged
    // call below shows that no second connection was made.
    QVERIFY(!HxSharedBus::attach("2attachTwice()", &receiver, SLOT(initialize())));
    HxSharedBus::notify("2attachTwice()");
    QCOMPARE(receiver.calls(), QStringList {"initialize"});
}

void tst_HxSharedBus::receiversGetTheirArguments_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::newRow("slot") << QByteArray("2args1(int,QString)") << QByteArray(SLOT(onIntString(int, QString)))
                          << QVariantList {7, "seven"} << "int 7 seven";
    QTest::newRow("fewer parameters get the leading arguments")
        << QByteArray("2args2(int,QString)") << QByteArray(SLOT(onInt(int))) << QVariantList {7, "seven"}
        << "int 7";
    QTest::newRow("no parameters always fit")
        << QByteArray("2args3(int,QString)") << QByteArray(SLOT(initialize())) << QVariantList {7, "x"}
        << "initialize";
    // The leading 0 marks a plain invokable method, where SLOT would write 1 and SIGNAL 2.
    QTest::newRow("invokable method")
        << QByteArray("2args4(int)") << QByteArray("0invokable(int)") << QVariantList {3} << "invokable 3";
    // A QPointF has no string form, so the text after "variant " is empty; the row shows that the
    // call was made at all.
    QTest::newRow("QVariant parameter takes any value")
        << QByteArray("2args5(QVariant)") << QByteArray(SLOT(onVariant(QVariant)))
        << QVariantList {QPointF(1, 2)} << "variant ";
    // The numbers 1 to 9 add up to 45 and the string follows, so losing an argument would change
    // the expected text.
    QTest::newRow("ten arguments") << QByteArray("2args6(int,int,int,int,int,int,int,int,int,QString)")
                                   << QByteArray(
                                          SLOT(onTen(int, int, int, int, int, int, int, int, int, QString)))
                                   << QVariantList {1, 2, 3, 4, 5, 6, 7, 8, 9, "!"} << "ten 45!";
}

void tst_HxSharedBus::receiversGetTheirArguments()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, member);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);

    Receiver receiver;
    QVERIFY(HxSharedBus::attach(signal, &receiver, member));
    const QVariantList &a = arguments;
    // notify takes its arguments one by one, so the list is unpacked by size; a row with another
    // number of arguments needs its own case. The elements are QVariants, yet a slot such as onInt
    // receives the plain value inside, here 7.
    switch (a.size()) {
    case 1:
        HxSharedBus::notify(signal, a[0]);
        break;
    case 2:
        HxSharedBus::notify(signal, a[0], a[1]);
        break;
    case 10:
        HxSharedBus::notify(signal, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
        break;
    default:
        QFAIL("no notify for that many arguments here");
    }
    QCOMPARE(receiver.calls(), QStringList {expected});
}

void tst_HxSharedBus::wrongArgumentCountIsRefused_data()
{
    // The signature declares one parameter, so 0 and 2 lie on either side of the right count.
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("too many") << 2;
}

void tst_HxSharedBus::wrongArgumentCountIsRefused()
{
    QFETCH(int, count);
    Receiver receiver;
    QVERIFY(HxSharedBus::attach("2countCheck(int)", &receiver, SLOT(onInt(int))));
    // The count is compared with the channel's signature, not with the slot. Two arguments are
    // refused although onInt could have used the first and ignored the rest.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("SharedChannel::notify: Insufficient argument\n"
                                                   "        SharedChannel::countCheck(int), expected 1 "
                                                   "parameter(s), but got %1")
                                        .arg(count)));
    if (count == 0)
        HxSharedBus::notify("2countCheck(int)");
    else
        HxSharedBus::notify("2countCheck(int)", 1, 2);
    QCOMPARE(receiver.calls(), QStringList());
}

void tst_HxSharedBus::argumentsAreConverted()
{
    Receiver receiver;
    QVERIFY(HxSharedBus::attach("2converted(int)", &receiver, SLOT(onInt(int))));
    // The declared parameter type decides what the slot gets: the string "5" is converted and
    // arrives as the int 5.
    HxSharedBus::notify("2converted(int)", QStringLiteral("5"));
    QCOMPARE(receiver.calls(), QStringList {"int 5"});

    // The warning gives the zero-based position of the offending argument, then the type passed
    // and the type declared.
    QTest::ignoreMessage(QtWarningMsg,
                         "SharedChannel::notify: Incompatible argument\n"
                         "        SharedChannel::converted(int), 0, QPointF --> int");
    HxSharedBus::notify("2converted(int)", QPointF(1, 2));
    QTest::ignoreMessage(QtWarningMsg,
                         "SharedChannel::notify: Incompatible argument\n"
                         "        SharedChannel::converted(int), 0, QString --> int");
    // The types alone would allow this conversion, as "5" showed above; it is the text "five" that
    // cannot become a number, so the check has to look at each value.
    HxSharedBus::notify("2converted(int)", QStringLiteral("five"));
    QCOMPARE(receiver.calls(), QStringList {"int 5"});
}

void tst_HxSharedBus::memberChecks_data()
{
    // Chooses the call under test: true runs detach, false runs attach. Both must return false.
    QTest::addColumn<bool>("detach");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QString>("warning");

    QTest::newRow("attach without parentheses")
        << false << QByteArray("2memberCheck()") << QByteArray("1initialize")
        << "SharedChannel::attach: Parentheses expected, slot Receiver::initialize";
    QTest::newRow("detach without parentheses")
        << true << QByteArray("2memberCheck()") << QByteArray("1initialize")
        << "SharedChannel::detach: Parentheses expected, slot Receiver::initialize";
    QTest::newRow("no such slot") << false << QByteArray("2memberCheck()") << QByteArray("1missing()")
                                  << "SharedChannel::attach: No such slot Receiver::missing()";
    // The code character sets the wording: a member starting with 2 is reported as a signal, one
    // starting with 1 as a slot.
    QTest::newRow("no such signal on detach")
        << true << QByteArray("2memberCheck()") << QByteArray("2missing()")
        << "SharedChannel::detach: No such signal Receiver::missing()";
    // A member may take fewer parameters than the signal carries but not more: the second one,
    // QString, would have nothing to fill it.
    QTest::newRow("member wants more than the signal has")
        << false << QByteArray("2memberCheck(int)") << QByteArray("1onIntString(int,QString)")
        << "SharedChannel::attach: Incompatible sender/receiver arguments\n"
           "        SharedChannel::memberCheck(int) --> Receiver::onIntString(int,QString)";
    // Here the channel's own signature is malformed while the member is fine, so the warning names
    // SharedChannel and not Receiver.
    QTest::newRow("channel signature without parentheses")
        << false << QByteArray("2memberCheck") << QByteArray("1initialize()")
        << "SharedChannel::attach: Parentheses expected, signal SharedChannel::memberCheck";
}

void tst_HxSharedBus::memberChecks()
{
    QFETCH(bool, detach);
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, member);
    QFETCH(QString, warning);

    Receiver receiver;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    if (detach)
        QVERIFY(!HxSharedBus::detach(signal, &receiver, member));
    else
        QVERIFY(!HxSharedBus::attach(signal, &receiver, member));
}

void tst_HxSharedBus::whiteSpaceNamesTheSameSignal()
{
    Receiver receiver;
    // Signatures are normalised before they are compared: spaces go, and const QString & becomes
    // QString. All three spellings in this test therefore name one signal, 2spaced(int,QString).
    QVERIFY(
        HxSharedBus::attach("2spaced( int , const QString & )", &receiver, SLOT(onIntString(int, QString))));
    HxSharedBus::notify("2spaced(int,QString)", 1, "a");
    HxSharedBus::notify("2 spaced (int, QString)", 2, "b");
    QCOMPARE(receiver.calls(), (QStringList {"int 1 a", "int 2 b"}));
}

void tst_HxSharedBus::codeCharacterIsPartOfTheName()
{
    Receiver receiver;
    QVERIFY(HxSharedBus::attach("2coded()", &receiver, SLOT(initialize())));
    // Differs from the attached signature in its first character alone, which is enough to make it
    // another notification.
    HxSharedBus::notify("1coded()");
    QCOMPARE(receiver.calls(), QStringList());
    // A receiver's signal can be the member too: it is emitted in turn.
    Receiver relay;
    QVERIFY(HxSharedBus::attach("1coded()", &relay, SIGNAL(relayed())));
    // The spy has to be connected before notify, since the relayed signal is emitted during that
    // call.
    QSignalSpy relayed(&relay, &Receiver::relayed);
    HxSharedBus::notify("1coded()");
    QCOMPARE(relayed.count(), 1);
    QCOMPARE(receiver.calls(), QStringList());
}

void tst_HxSharedBus::nullParametersAreRefused()
{
    Receiver receiver;
    QTest::ignoreMessage(QtWarningMsg, "SharedChannel::attach: Invalid null parameter");
    QVERIFY(!HxSharedBus::attach("2nulls()", nullptr, SLOT(initialize())));
    QTest::ignoreMessage(QtWarningMsg, "SharedChannel::attach: Invalid null parameter");
    QVERIFY(!HxSharedBus::attach(nullptr, &receiver, SLOT(initialize())));
    QTest::ignoreMessage(QtWarningMsg, "SharedChannel::detach: Invalid null parameter");
    // The cast makes the null a sender, which selects the form of detach that undoes forwarding.
    QVERIFY(!HxSharedBus::detach(static_cast<const QObject *>(nullptr), SIGNAL(plain()), "2nulls()"));
    // There is no result to look at; the call just has to return.
    HxSharedBus::notify(nullptr);
}

void tst_HxSharedBus::sameThreadCallsAtOnce()
{
    Receiver first, second;
    QVERIFY(HxSharedBus::attach("2atOnce(QString)", &first, SLOT(onString(QString))));
    // The slot takes no parameters, so it is called without the string that the notification
    // carries.
    QVERIFY(HxSharedBus::attach("2atOnce(QString)", &second, SLOT(initialize())));
    HxSharedBus::notify("2atOnce(QString)", "now");
    QCOMPARE(first.calls(), QStringList {"string now"});
    QCOMPARE(second.calls(), QStringList {"initialize"});
    // Run by a direct call, so the slot sees the thread that called notify.
    QCOMPARE(first.lastThread(), QThread::currentThread());
}

void tst_HxSharedBus::workerReceiverRunsInItsThread()
{
    Worker worker;
    Receiver receiver; // lives in the main thread, attached from the worker
    Receiver local;
    // Attaching from the worker ties the slot to the worker's thread, although the receiver itself
    // belongs to the main thread.
    worker.run([&] { QVERIFY(HxSharedBus::attach("2toWorker(int)", &receiver, SLOT(onInt(int)))); });
    QVERIFY(HxSharedBus::attach("2toWorker(int)", &local, SLOT(onInt(int))));

    HxSharedBus::notify("2toWorker(int)", 42);
    // Attached in the notifying thread, so it has already run; the other receiver is still to be
    // waited for.
    QCOMPARE(local.calls(), QStringList {"int 42"});
    QTRY_COMPARE(receiver.calls(), QStringList {"int 42"});
    QCOMPARE(receiver.lastThread(), worker.thread());
}

void tst_HxSharedBus::notifyFromWorkerReachesEveryThread()
{
    Worker sender, other;
    // Created together in the main thread and told apart only by the thread that attaches each of
    // them.
    Receiver inMain, inSender, inOther;
    QVERIFY(HxSharedBus::attach("2fromWorker(QString)", &inMain, SLOT(onString(QString))));
    sender.run(
        [&] { QVERIFY(HxSharedBus::attach("2fromWorker(QString)", &inSender, SLOT(onString(QString)))); });
    other.run(
        [&] { QVERIFY(HxSharedBus::attach("2fromWorker(QString)", &inOther, SLOT(onString(QString)))); });

    QStringList seenInSender;
    sender.run([&] {
        QString text = QStringLiteral("hello");
        HxSharedBus::notify("2fromWorker(QString)", text);
        text = QStringLiteral("changed"); // receivers elsewhere hold their own copy
        seenInSender = inSender.calls(); // called before notify returned
    });
    QCOMPARE(seenInSender, QStringList {"string hello"});
    // This call waits in the main thread's event queue. QTRY_COMPARE runs the event loop while it
    // polls; a plain QCOMPARE would find an empty list.
    QTRY_COMPARE(inMain.calls(), QStringList {"string hello"});
    QTRY_COMPARE(inOther.calls(), QStringList {"string hello"});
    QCOMPARE(inMain.lastThread(), QThread::currentThread());
    QCOMPARE(inOther.lastThread(), other.thread());
}

void tst_HxSharedBus::detachWorksOnlyInTheAttachingThread()
{
    Worker worker;
    Receiver receiver;
    QVERIFY(HxSharedBus::attach("2detaching()", &receiver, SLOT(initialize())));
    // Set to true so that a lambda that did not run cannot pass for a refused detach.
    bool detachedElsewhere = true;
    worker.run(
        [&] { detachedElsewhere = HxSharedBus::detach("2detaching()", &receiver, SLOT(initialize())); });
    QVERIFY(!detachedElsewhere);
    // The receiver still gets this one, so the attempt from the worker did not disconnect it.
    HxSharedBus::notify("2detaching()");
    QCOMPARE(receiver.calls().size(), 1);

    QVERIFY(HxSharedBus::detach("2detaching()", &receiver, SLOT(initialize())));
    // The connection is already gone, so a second detach reports false.
    QVERIFY(!HxSharedBus::detach("2detaching()", &receiver, SLOT(initialize())));
    HxSharedBus::notify("2detaching()");
    QCOMPARE(receiver.calls().size(), 1);
    // Detaching a signature nobody used is simply false.
    QVERIFY(!HxSharedBus::detach("2neverSeen()", &receiver, SLOT(initialize())));
}

void tst_HxSharedBus::forwardedSignalReachesEveryThread()
{
    Worker worker;
    Sender sender;
    Receiver inMain, inWorker;
    QVERIFY(HxSharedBus::attach(&sender, SIGNAL(changed(int, QString)), "2forwarded(int,QString)"));
    // Forwarding the same signal to the same signature twice is refused; otherwise one emit would
    // reach inMain two times.
    QVERIFY(!HxSharedBus::attach(&sender, SIGNAL(changed(int, QString)), "2forwarded(int,QString)"));
    QVERIFY(HxSharedBus::attach("2forwarded(int,QString)", &inMain, SLOT(onIntString(int, QString))));
    worker.run([&] { QVERIFY(HxSharedBus::attach("2forwarded(int,QString)", &inWorker, SLOT(onInt(int)))); });

    // Emitting works like calling notify from this thread: inMain runs before emit returns, while
    // inWorker is queued to its own thread.
    emit sender.changed(9, QStringLiteral("nine"));
    QCOMPARE(inMain.calls(), QStringList {"int 9 nine"});
    QTRY_COMPARE(inWorker.calls(), QStringList {"int 9"});
    QCOMPARE(inWorker.lastThread(), worker.thread());

    // plain() carries no arguments, but the channel signature needs an int and a QString, so there
    // is nothing to pass on.
    QTest::ignoreMessage(QtWarningMsg,
                         "SharedChannel::attach: Incompatible sender/receiver arguments\n"
                         "        Sender::plain() --> SharedChannel::forwarded(int,QString)");
    QVERIFY(!HxSharedBus::attach(&sender, SIGNAL(plain()), "2forwarded(int,QString)"));
    QTest::ignoreMessage(QtWarningMsg, "SharedChannel::attach: No such signal Sender::missing(int)");
    QVERIFY(!HxSharedBus::attach(&sender, SIGNAL(missing(int)), "2forwarded(int)"));

    QVERIFY(HxSharedBus::detach(&sender, SIGNAL(changed(int, QString)), "2forwarded(int,QString)"));
    emit sender.changed(10, QStringLiteral("ten"));
    // inMain is called directly in this thread, so its count can be checked without waiting: 9 was
    // logged and 10 was not.
    QCOMPARE(inMain.calls().size(), 1);
}

// A sender that lives in a worker, forwarded from the main thread: each
// receiver must still run in the thread it was attached from.
void tst_HxSharedBus::forwardedSignalEmittedInAnotherThread()
{
    Worker worker;
    Sender sender;
    Receiver inMain, inWorker;
    // The QString is dropped on the way, so changed(4, "four") reaches the receivers as 4.
    QVERIFY(HxSharedBus::attach(&sender, SIGNAL(changed(int, QString)), "2crossForward(int)"));
    QVERIFY(HxSharedBus::attach("2crossForward(int)", &inMain, SLOT(onInt(int))));
    QStringList seenInWorker;
    worker.run([&] {
        QVERIFY(HxSharedBus::attach("2crossForward(int)", &inWorker, SLOT(onInt(int))));
        // The emitting thread counts, not the one where forwarding was set up or where sender was
        // created: inWorker is called at once, and inMain is queued.
        emit sender.changed(4, QStringLiteral("four"));
        seenInWorker = inWorker.calls();
    });
    QCOMPARE(seenInWorker, QStringList {"int 4"});
    QCOMPARE(inWorker.lastThread(), worker.thread());
    QTRY_COMPARE(inMain.calls(), QStringList {"int 4"});
    QCOMPARE(inMain.lastThread(), QThread::currentThread());
}

// A receiver of a forwarded signal starts a thread that uses the bus for the
// first time and waits for it. Making that thread's invoker takes every
// invoker's lock for writing, so the forwarding invoker must not hold its own
// while its receivers run.
void tst_HxSharedBus::forwardedReceiverMayWaitForANewThread()
{
    Sender sender;
    Spawner spawner;
    QVERIFY(HxSharedBus::attach(&sender, SIGNAL(plain()), "2spawning()"));
    QVERIFY(HxSharedBus::attach("2spawning()", &spawner, SLOT(spawn())));
    // spawn runs inside this emit because everything here was attached in the main thread, so
    // finished is already set when the next line reads it.
    emit sender.plain();
    QVERIFY(spawner.finished);
}

void tst_HxSharedBus::receiverDestroyedWithNotificationsQueued()
{
    Worker worker;
    // Atomic because the slots count in the worker while the main thread reads.
    QAtomicInt doomedCalls;
    QAtomicInt survivorCalls;
    // Becomes null when the receiver is deleted, which the test uses below to confirm that the
    // deletion took place.
    QPointer<Receiver> doomed;
    std::unique_ptr<Receiver> survivor;
    // Creating the receivers in the worker makes them belong to that thread, so both are deleted
    // there as well.
    worker.run([&] {
        doomed = new Receiver;
        doomed->sharedCounter = &doomedCalls;
        survivor.reset(new Receiver);
        survivor->sharedCounter = &survivorCalls;
        QVERIFY(HxSharedBus::attach("2queued(QString)", doomed.data(), SLOT(onString(QString))));
        QVERIFY(HxSharedBus::attach("2queued(QString)", survivor.get(), SLOT(onString(QString))));
    });

    // Hold the worker busy, queue notifications for it, then let it delete
    // the receiver before its event loop gets to them.
    QSemaphore started, release;
    // post does not wait for the lambda. With run, the main thread would block here and never
    // reach the release that the lambda is waiting for.
    worker.post([&] {
        started.release();
        release.acquire();
        delete doomed.data();
    });
    // From here on the worker cannot return to its event loop, so none of the 100 calls can run
    // early.
    started.acquire();
    for (int i = 0; i < 100; ++i)
        HxSharedBus::notify("2queued(QString)", QString::number(i));
    release.release();

    // The survivor was attached to the same signature in the same thread. Once it has counted 100,
    // the worker has gone through the queue, and a count of 0 for the deleted receiver is final.
    QTRY_COMPARE(survivorCalls.loadRelaxed(), 100);
    QVERIFY(doomed.isNull());
    QCOMPARE(doomedCalls.loadRelaxed(), 0);
    worker.run([&] { survivor.reset(); });
}

void tst_HxSharedBus::endedThreadReceivesNothing()
{
    QAtomicInt calls;
    Receiver receiver;
    receiver.sharedCounter = &calls;
    {
        // The block ends the worker while the receiver and its counter live on, so a later call
        // could still be seen.
        Worker worker;
        worker.run([&] { QVERIFY(HxSharedBus::attach("2afterEnd()", &receiver, SLOT(initialize()))); });
        HxSharedBus::notify("2afterEnd()");
        // The queued call has to arrive before the thread is stopped; it also proves that the
        // connection worked.
        QTRY_COMPARE(calls.loadRelaxed(), 1);
        worker.stop(); // its invoker goes with the thread
    }
    HxSharedBus::notify("2afterEnd()");
    // The receiver belongs to the main thread, so a call wrongly sent to that thread instead would
    // run here and raise the count to 2.
    QCoreApplication::processEvents();
    QCOMPARE(calls.loadRelaxed(), 1);
}

QTEST_GUILESS_MAIN(tst_HxSharedBus)
#include "tst_hxsharedbus.moc"
