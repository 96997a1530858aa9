// The hand-over decisions of the stream window's discussion view, run by
// the QML engine from the view's own script: which chat messages may move
// the live between two teachers.
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// Each row gives the client's state, one incoming message and the action expected for it; decide()
// passes the first two to the script and compares the string it returns.
class tst_ClientHandOver : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

// The first three columns are the state before the message, the next three the message itself, the
// last the expected result. An empty user id in the state means that nobody was asked or accepted.
void tst_ClientHandOver::decide_data()
{
    QTest::addColumn<QString>("askedUserID");
    QTest::addColumn<QString>("acceptedFromUserID");
    QTest::addColumn<bool>("exchanging");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("action");
    // This client is "me"; "b" is the teacher it asked, "a" the one who
    // asked it, "x" anyone else in the room.
    QTest::newRow("own request goes out") << ""
                                          << "" << true << "me"
                                          << "b"
                                          << "unknown"
                                          << "remember-asked";
    QTest::newRow("own answer comes back") << ""
                                           << "" << false << "me"
                                           << "a"
                                           << "accepted"
                                           << "ignore";
    // The status "unknown" marks a request that has no answer yet. Only the destination separates
    // this row from the next one: "me" leads to a question, "x" to nothing.
    QTest::newRow("request to me") << ""
                                   << "" << false << "a"
                                   << "me"
                                   << "unknown"
                                   << "ask";
    QTest::newRow("request to another") << ""
                                        << "" << false << "a"
                                        << "x"
                                        << "unknown"
                                        << "ignore";
    // An answer counts when it comes from the asked teacher while the exchange is still waiting.
    // The later rows change one side of this at a time: the sender, the asked id, the flag.
    QTest::newRow("accepted by the asked") << "b"
                                           << "" << true << "b"
                                           << "me"
                                           << "accepted"
                                           << "accepted";
    QTest::newRow("rejected by the asked") << "b"
                                           << "" << true << "b"
                                           << "me"
                                           << "rejected"
                                           << "rejected";
    QTest::newRow("accepted by another") << "b"
                                         << "" << true << "x"
                                         << "me"
                                         << "accepted"
                                         << "ignore";
    QTest::newRow("accepted, nothing asked") << ""
                                             << "" << false << "x"
                                             << "me"
                                             << "accepted"
                                             << "ignore";
    // The asked id is still "b" and the sender matches, so the cleared flag alone has to turn the
    // answer down.
    QTest::newRow("accepted after the wait ended") << "b"
                                                   << "" << false << "b"
                                                   << "me"
                                                   << "accepted"
                                                   << "ignore";
    // The other side of the exchange: "finished" is checked against the teacher this client
    // accepted, not the one it asked, and needs no exchanging flag.
    QTest::newRow("finished by the accepted") << ""
                                              << "a" << false << "a"
                                              << "me"
                                              << "finished"
                                              << "take-over";
    QTest::newRow("finished by another") << ""
                                         << "a" << false << "x"
                                         << "me"
                                         << "finished"
                                         << "ignore";
    QTest::newRow("finished, nothing accepted") << ""
                                                << "" << false << "x"
                                                << "me"
                                                << "finished"
                                                << "ignore";
    // The state would allow an answer from "b", so only the unrecognised status can be the reason
    // for ignoring the message.
    QTest::newRow("unknown status") << "b"
                                    << "a" << true << "b"
                                    << "me"
                                    << "whatever"
                                    << "ignore";
}

void tst_ClientHandOver::decide()
{
    QFETCH(QString, askedUserID);
    QFETCH(QString, acceptedFromUserID);
    QFETCH(bool, exchanging);
    QFETCH(QString, sender);
    QFETCH(QString, dest);
    QFETCH(QString, status);
    QFETCH(QString, action);
    const QJsonObject state {{"myUserID", "me"},
                             {"askedUserID", askedUserID},
                             {"acceptedFromUserID", acceptedFromUserID},
                             {"exchanging", exchanging}};
    // The names are made from the ids, such as "b-name", and never equal an id, so a decision that
    // compared names with ids would fail the rows that expect an action.
    const QJsonObject info {{"userName", sender + "-name"}, {"userID", sender},
                            {"userType", "teacher"},        {"destUserName", dest + "-name"},
                            {"destUserID", dest},           {"destUserType", "teacher"},
                            {"exchangeStatus", status}};
    const QString script = QStringLiteral(HX_CLIENT_QML_DIR "/StreamWindow/DiscussionView/HxHandOver.js");
    // A new engine for each row, so no script state passes from one row to the next.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The two JSON texts are pasted in as JavaScript object literals, so the binding reads like
    // HandOver.decide({"askedUserID":"b",...}, {"destUserID":"me",...}) and runs while the object
    // is created. The component has no base URL, so the import needs the absolute file URL. The
    // three-argument arg() replaces all places in one pass, leaving any percent sign in the data
    // alone.
    component.setData(QStringLiteral("import QtQml 2.15\nimport \"%1\" as HandOver\n"
                                     "QtObject { property string value: HandOver.decide(%2, %3) }")
                          .arg(QUrl::fromLocalFile(script).toString(),
                               QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)),
                               QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)))
                          .toUtf8(),
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    // A script that cannot be found or parsed gives no object; the error string then names the
    // cause.
    QVERIFY2(object, qPrintable(component.errorString()));
    // If decide() throws, the property keeps its empty default, which no row expects, so the row
    // fails here.
    QCOMPARE(object->property("value").toString(), action);
}

QTEST_GUILESS_MAIN(tst_ClientHandOver)
#include "tst_client_handover.moc"
