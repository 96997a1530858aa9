/*
 * Exercises HxScopedBus, where notify reaches the receivers attached in the calling thread and no
 * others. Worker::run executes a lambda in the worker's thread, so a test picks a channel by
 * picking the thread; the checks rely on run returning after the lambda has finished. Receiver
 * logs its calls as text such as "int 1", and the tests compare those lists.
 */
#include "busfixtures.h"

#include <hxscopedbus.h>
#include <hxsharedbus.h>

#include <QtTest>

class tst_HxScopedBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversInTheNotifyingThreadOnly();
    void argumentsAreNotCopied();
    void channelsAreSeparateFromTheSharedBus();
    void forwardingStaysInTheThread();
    void warningsNameTheScopedChannel();
};

void tst_HxScopedBus::deliversInTheNotifyingThreadOnly()
{
    Worker a, b;
    // Both receivers are created in the main thread. The thread that calls attach decides the
    // channel, not the one the receiver lives in.
    Receiver inA, inB;
    a.run([&] { QVERIFY(HxScopedBus::attach("2scoped(int)", &inA, SLOT(onInt(int)))); });
    b.run([&] { QVERIFY(HxScopedBus::attach("2scoped(int)", &inB, SLOT(onInt(int)))); });

    QStringList seenInB;
    b.run([&] {
        HxScopedBus::notify("2scoped(int)", 1);
        // Read inside the lambda, straight after notify, to show that delivery is a direct call
        // and not a queued one.
        seenInB = inB.calls();
    });
    QCOMPARE(seenInB, QStringList {"int 1"});
    // A's channel never heard of it: let A's event loop run and look again.
    a.run([] {});
    QCOMPARE(inA.calls(), QStringList());
    // Nor does the main thread's channel, where nothing is attached.
    HxScopedBus::notify("2scoped(int)", 2);
    a.run([] {});
    QCOMPARE(inA.calls(), QStringList());
    QCOMPARE(inB.calls(), QStringList {"int 1"});

    // Starts as true so that the check fails if the lambda never ran.
    bool detachedElsewhere = true;
    b.run([&] { detachedElsewhere = HxScopedBus::detach("2scoped(int)", &inA, SLOT(onInt(int))); });
    QVERIFY(!detachedElsewhere);
    // Succeeding here also shows that the refused detach in b left A's connection in place.
    a.run([&] { QVERIFY(HxScopedBus::detach("2scoped(int)", &inA, SLOT(onInt(int)))); });
}

void tst_HxScopedBus::argumentsAreNotCopied()
{
    Receiver receiver;
    QVERIFY(HxScopedBus::attach("2byReference(QVariant)", &receiver, SLOT(onVariant(QVariant))));
    const QVariant value(QStringLiteral("same"));
    HxScopedBus::notify("2byReference(QVariant)", value);
    // Equal addresses mean the slot was handed the caller's own object. This needs a slot taking
    // const QVariant &, which Qt's normalised signatures write as plain QVariant.
    QCOMPARE(receiver.lastVariantAddress, static_cast<const void *>(&value));

    // The shared bus, by contrast, hands every receiver its own copy.
    Receiver shared;
    QVERIFY(HxSharedBus::attach("2byReference(QVariant)", &shared, SLOT(onVariant(QVariant))));
    HxSharedBus::notify("2byReference(QVariant)", value);
    QVERIFY(shared.lastVariantAddress != static_cast<const void *>(&value));
    QCOMPARE(shared.calls(), QStringList {"variant same"});
}

void tst_HxScopedBus::channelsAreSeparateFromTheSharedBus()
{
    // Both buses use the same signature below; if they shared a channel, each receiver would log
    // two calls.
    Receiver scoped, shared;
    QVERIFY(HxScopedBus::attach("2bothBuses(QString)", &scoped, SLOT(onString(QString))));
    QVERIFY(HxSharedBus::attach("2bothBuses(QString)", &shared, SLOT(onString(QString))));
    HxScopedBus::notify("2bothBuses(QString)", QStringLiteral("scoped"));
    HxSharedBus::notify("2bothBuses(QString)", QStringLiteral("shared"));
    QCOMPARE(scoped.calls(), QStringList {"string scoped"});
    QCOMPARE(shared.calls(), QStringList {"string shared"});
}

void tst_HxScopedBus::forwardingStaysInTheThread()
{
    Worker worker;
    Sender sender;
    Receiver here, there;
    // The channel signature takes fewer parameters than the signal, so changed(5, "five") arrives
    // as 5 alone.
    QVERIFY(HxScopedBus::attach(&sender, SIGNAL(changed(int, QString)), "2scopedForward(int)"));
    QVERIFY(HxScopedBus::attach("2scopedForward(int)", &here, SLOT(onInt(int))));
    worker.run([&] { QVERIFY(HxScopedBus::attach("2scopedForward(int)", &there, SLOT(onInt(int)))); });

    emit sender.changed(5, QStringLiteral("five"));
    QCOMPARE(here.calls(), QStringList {"int 5"});
    worker.run([] {});
    QCOMPARE(there.calls(), QStringList());

    // Emitted in another thread, the forwarded signal stays out of this
    // thread's channel rather than running its receivers over there.
    worker.run([&] { emit sender.changed(7, QStringLiteral("seven")); });
    // A call wrongly queued to the main thread would run here, before the lists are compared.
    QCoreApplication::processEvents();
    QCOMPARE(here.calls(), QStringList {"int 5"});
    QCOMPARE(there.calls(), QStringList());

    QVERIFY(HxScopedBus::detach(&sender, SIGNAL(changed(int, QString)), "2scopedForward(int)"));
    emit sender.changed(6, QStringLiteral("six"));
    QCOMPARE(here.calls(), QStringList {"int 5"});
}

void tst_HxScopedBus::warningsNameTheScopedChannel()
{
    Receiver receiver;
    // ignoreMessage has to come before the call that warns, and it fails the test if the message
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         "ScopedChannel::attach: Parentheses expected, slot Receiver::initialize");
    // The leading 1 is what SLOT puts in front; writing it by hand allows the parentheses to be
    // left out.
    QVERIFY(!HxScopedBus::attach("2scopedWarn()", &receiver, "1initialize"));
    QTest::ignoreMessage(QtWarningMsg, "ScopedChannel::detach: No such slot Receiver::missing()");
    QVERIFY(!HxScopedBus::detach("2scopedWarn()", &receiver, "1missing()"));

    QVERIFY(HxScopedBus::attach("2scopedWarn(int)", &receiver, SLOT(onInt(int))));
    QTest::ignoreMessage(QtWarningMsg,
                         "ScopedChannel::notify: Insufficient argument\n"
                         "        ScopedChannel::scopedWarn(int), expected 1 parameter(s), but got 0");
    HxScopedBus::notify("2scopedWarn(int)");
    QTest::ignoreMessage(QtWarningMsg,
                         "ScopedChannel::notify: Incompatible argument\n"
                         "        ScopedChannel::scopedWarn(int), 0, QString --> int");
    // A QString may convert to int, so the value decides: "x" is refused with the warning above,
    // while "8" in the next call arrives as 8.
    HxScopedBus::notify("2scopedWarn(int)", QStringLiteral("x"));
    HxScopedBus::notify("2scopedWarn(int)", QStringLiteral("8"));
    QCOMPARE(receiver.calls(), QStringList {"int 8"});
}

QTEST_GUILESS_MAIN(tst_HxScopedBus)
#include "tst_hxscopedbus.moc"
