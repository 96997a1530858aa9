// Without a web API address no request can be sent and no reply will come:
// a start is reported as refused at once rather than never.
#include <hxhttphandler.h>

#include <QSignalSpy>
#include <QTest>

class tst_HxAppraiseNoAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qunsetenv("HX_WEB_BASE_URL"); }
    void startRefusedAtOnce();
};

void tst_HxAppraiseNoAddress::startRefusedAtOnce()
{
    HxHttpHandler handler;
    QSignalSpy started(&handler, &HxHttpHandler::startAppraiseResult);
    QSignalSpy last(&handler, &HxHttpHandler::getLastAppraiseTimeResult);
    handler.startAppraise();
    QCOMPARE(started.count(), 0);
    QTRY_COMPARE(started.count(), 1);
    QCOMPARE(started.first(), QVariantList {false});
    // The last time's query has no failure signal: nothing comes.
    handler.getLastAppraiseTime();
    QTest::qWait(200);
    QCOMPARE(last.count(), 0);
}

QTEST_GUILESS_MAIN(tst_HxAppraiseNoAddress)
#include "tst_hxappraisenoaddress.moc"
