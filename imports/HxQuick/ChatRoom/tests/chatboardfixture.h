/*
 * Runs a chat room against a local broker and web server, so that board tests see messages travel
 * over MQTT in both directions. start() points the environment at the two servers, connects the
 * shared service and then the peer, and has to succeed before newKernel() gives a test its kernel
 * for user t1 in room r1. publishStudent() and publishTeacher() send what boardData() builds as
 * the peer; a test reads the outcome through rows() or, from the room's database file, through
 * sqlite().
 */
#pragma once

#include "hxchatkernel.h"
#include "hxdiscusslistviewdata.h"
#include "hxdiscusslistviewhandler.h"
#include "hxlistmodel.h"
#include "hxmqttservice.h"
#include "hxtestbroker.h"
#include "hxtesthttpserver.h"
#include "hxtestmqttclient.h"
#include "hxtestutils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The room's peers for the board tests: the broker with the service on
// "chat_r1" and "manage_r1", a second member publishing, the web API, and a
// fresh kernel (with a fresh room cache) per test.
class ChatBoardFixture
{
public:
    bool start()
    {
        qputenv("HX_DATA_PATH", m_data.path().toUtf8());
        QLoggingCategory::setFilterRules(QStringLiteral("Hx.*.debug=true"));
        if (!m_broker.start() || !m_web.start())
            return false;
        qputenv("HX_WEB_BASE_URL", m_web.url("/").toString().toUtf8());
        qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());
        HxMqttService *service = HxMqttService::instance();
        service->setPort(m_broker.anonymousPort());
        service->setClientId(QStringLiteral("board-%1").arg(QCoreApplication::applicationPid()));
        service->subscribe(QStringLiteral("chat_r1"), 2);
        service->subscribe(QStringLiteral("manage_r1"), 2);
        // The spy has to exist before connectToHost(), or an early signal would be missed; wait()
        // then runs the event loop for at most 5 s.
        QSignalSpy connected(service, &HxMqttService::connected);
        service->connectToHost();
        if (!connected.wait(5000))
            return false;
        // The "#" filter covers both board topics, so the peer also records what the kernel under
        // test publishes.
        return m_peer.connectToBroker(m_broker.anonymousPort()) == 0
            && m_peer.subscribe(QStringLiteral("#"), 2);
    }

    void newKernel(const QString &password = QString())
    {
        // Without this reset the new kernel would be constructed while the old one still lives,
        // since the assignment destroys the old one last.
        kernel.reset();
        kernel = std::make_unique<HxChatKernel>();
        kernel->setUserID(QStringLiteral("t1"));
        kernel->setUserName(QStringLiteral("Teacher Li"));
        kernel->setUserType(QStringLiteral("teacher"));
        kernel->setRoomID(QStringLiteral("r1"));
        if (!password.isEmpty())
            kernel->setPassword(password);
        // What the peer recorded for an earlier test must not count in this one.
        m_peer.clearMessages();
    }

    static QJsonObject boardData(qint64 id, const QString &time, const QJsonArray &content,
                                 const QString &userType = QStringLiteral("student"))
    {
        // JSON numbers are doubles here, so an id is exact up to 2^53, far above a time in
        // milliseconds.
        return QJsonObject {{"nickname", "Wang"},    {"uuid", "s1"}, {"id", double(id)},
                            {"user_type", userType}, {"time", time}, {"content", content}};
    }
    static QJsonArray text(const QString &value) { return {QJsonObject {{"type", "text"}, {"data", value}}}; }

    bool publish(const QString &topic, const QString &path, const QJsonObject &data)
    {
        const QJsonObject envelope {{"path", path}, {"data", data}};
        return m_peer.publish(topic, QJsonDocument(envelope).toJson(QJsonDocument::Compact), 1);
    }
    bool publishStudent(const QJsonObject &data)
    {
        return publish(QStringLiteral("chat_r1"), QStringLiteral("chat/student_message_create"), data);
    }
    bool publishTeacher(const QJsonObject &data)
    {
        return publish(QStringLiteral("manage_r1"), QStringLiteral("chat/teacher_message_create"), data);
    }

    static HxListModel<HxDiscussListViewData> *rows(HxDiscussListViewHandler *handler)
    {
        // The cast is unchecked: it relies on discussDatas() handing out this very model type.
        return static_cast<HxListModel<HxDiscussListViewData> *>(handler->discussDatas());
    }
    HxDiscussListViewHandler *student() const { return kernel->studentDiscussListViewHandler(); }
    HxDiscussListViewHandler *teacher() const { return kernel->teacherDiscussListViewHandler(); }

    // The room cache read from outside, with the sqlite3 command line.
    QString sqlite(const QString &sql) const
    {
        // Needs the sqlite3 program on the PATH. A failure is only logged and the output returned
        // as it is, so an empty string can mean no rows or a failed call.
        QProcess process;
        process.start(QStringLiteral("sqlite3"), {m_data.path() + "/mivon/r1.db", sql});
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            qWarning() << "sqlite3 failed:" << process.readAllStandardError();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir m_data;
    HxTestBroker m_broker;
    HxTestHttpServer m_web;
    HxTestMqttClient m_peer;
    std::unique_ptr<HxChatKernel> kernel;
};
