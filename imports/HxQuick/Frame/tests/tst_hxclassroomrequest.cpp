// The reply rules of the classroom tools' web handlers, on the replies the
// core library hands over, and a request that cannot even be sent.
#include <hxclassroomrequest.h>

#include <QJsonArray>
#include <QTest>

using Expect = HxClassroomRequest::Expect;

// Feeds handle() directly for the reply rules, and uses send() only for the case where no reply
// object exists.
class tst_HxClassroomRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rules_data();
    void rules();
    void unsendableRequestFailsLater();
};

// Runs once before the other tests, and so before the first HxWebService::instance(), which reads
// the address only once. The rules() rows never reach the service.
void tst_HxClassroomRequest::initTestCase()
{
    // No base address: no request can be built.
    qunsetenv("HX_WEB_BASE_URL");
}

// The expected type travels as an int column and is cast back to Expect in rules().
void tst_HxClassroomRequest::rules_data()
{
    QTest::addColumn<bool>("isPost");
    QTest::addColumn<int>("expect");
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("outcome"); // "failed", "done" or "" (nothing)

    const QJsonValue object = QJsonObject {{"a", 1}};
    const QJsonValue array = QJsonArray {1};
    const int nothing = int(Expect::Nothing), anObject = int(Expect::Object), anArray = int(Expect::Array);
    // The failing-status rows carry an object, which the "get 900" row also expects, so the status
    // alone decides the outcome.
    QTest::newRow("post 500") << true << nothing << 500 << object << "httpPost api/v1/x failed: 500"
                              << "failed";
    QTest::newRow("get 900") << false << anObject << 900 << object << "httpGet api/v1/x failed: 900"
                             << "failed";
    // The array passes unexamined and the done callback stays uncalled, because a request that
    // expects nothing stops at the 200.
    QTest::newRow("announcing 200") << true << nothing << 200 << array << ""
                                    << "";
    QTest::newRow("object as expected") << false << anObject << 200 << object << ""
                                        << "done";
    // A wrong type is logged but calls neither callback, hence the empty outcome here and in the
    // next row.
    QTest::newRow("array for object")
        << false << anObject << 200 << array << "httpGet api/v1/x data is not object"
        << "";
    QTest::newRow("object for array")
        << false << anArray << 200 << object << "httpGet api/v1/x data is not array"
        << "";
    QTest::newRow("array as expected") << true << anArray << 200 << array << ""
                                       << "done";
}

void tst_HxClassroomRequest::rules()
{
    QFETCH(bool, isPost);
    QFETCH(int, expect);
    QFETCH(int, status);
    QFETCH(QJsonValue, data);
    QFETCH(QString, log);
    QFETCH(QString, outcome);
    HxClassroomRequest request
        = isPost ? HxClassroomRequest::post("api/v1/x", QJsonObject()) : HxClassroomRequest::get("api/v1/x");
    // Both callbacks append to one string, so a second call or a wrong mix shows up, for example
    // as "donedone".
    QString happened;
    request.expect(Expect(expect), [&](const QJsonValue &value) {
        QCOMPARE(value, data);
        happened += "done";
    });
    // This is also a check: QTest fails the test if the announced message never arrives. It must
    // be set before handle() logs.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
    // handle() calls back synchronously, so the result can be compared straight away.
    request.handle(status, data, [&] { happened += "failed"; });
    QCOMPARE(happened, outcome);
}

void tst_HxClassroomRequest::unsendableRequestFailsLater()
{
    QObject context;
    int failed = 0;
    // Each call accounts for one warning, so the failed send must log two; their text is left
    // open.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    const bool sent = HxClassroomRequest::get("api/v1/x").send(&context, [&] { ++failed; });
    QVERIFY(!sent);
    // Not from inside the call: the page starts its overlay after asking.
    QCOMPARE(failed, 0);
    // Runs the event loop until the queued callback has been delivered, or fails after the
    // timeout.
    QTRY_COMPARE(failed, 1);
}

QTEST_GUILESS_MAIN(tst_HxClassroomRequest)
#include "tst_hxclassroomrequest.moc"
