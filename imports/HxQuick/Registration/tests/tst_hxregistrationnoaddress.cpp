// Without a web API address no request can be sent and no reply will come:
// each request is answered as a failed one, so that the window's failure
// page offers its retry instead of waiting for ever.
#include <hxregistrationobj.h>

#include <QSignalSpy>
#include <QTest>

class tst_HxRegistrationNoAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qunsetenv("HX_WEB_BASE_URL"); }
    void requestsFailAtOnce();
};

void tst_HxRegistrationNoAddress::requestsFailAtOnce()
{
    HxRegistrationObj object;
    QSignalSpy begun(&object, &HxRegistrationObj::sigBeginRegisterFinsihed);
    QSignalSpy ended(&object, &HxRegistrationObj::sigEndRegisterFinished);
    QSignalSpy counted(&object, &HxRegistrationObj::sigGetSendRegisteredCountFinished);
    QSignalSpy listed(&object, &HxRegistrationObj::sigGetRegisteredStuFinished);

    object.beginRegister();
    QCOMPARE(int(object.actionType()), 1);
    QTRY_COMPARE(begun.count(), 1);
    QCOMPARE(begun.first().first().toBool(), false);
    QCOMPARE(int(object.actionType()), 2);

    object.getSendRegisteredCountFromServer();
    QTRY_COMPARE(counted.count(), 1);
    QCOMPARE(counted.first().mid(0, 2), (QVariantList {false, false}));
    object.getRegisteredStuListFromServer();
    QTRY_COMPARE(listed.count(), 1);
    object.endRegister();
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(int(object.actionType()), 4);
    // The end a destroyed object sends cannot go out either: it is dropped.
    object.setIsRegistering(true);
}

QTEST_GUILESS_MAIN(tst_HxRegistrationNoAddress)
#include "tst_hxregistrationnoaddress.moc"
