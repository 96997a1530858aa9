#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <functional>

// The reply rules every classroom tool's web handler follows, written once.
//
// A request goes out through HxWebService; its reply comes back to a
// function object whose context is the handler, so a handler destroyed
// before the reply drops the result. A status other than 200 logs
// "<verb> <path> failed:" with the status and calls onFailed. A request
// that only announces an action (Expect::Nothing) stops at a 200: its
// outcome arrives as a "live/..." message. Otherwise the data must be of the
// expected JSON type; the wrong type logs "<verb> <path> data is not object"
// (or "array") and calls nothing at all.
class HxClassroomRequest
{
public:
    enum class Expect { Nothing, Object, Array };
    using Failed = std::function<void()>;
    using Done = std::function<void(const QJsonValue &data)>;

    static HxClassroomRequest post(const QString &path, const QJsonObject &body);
    static HxClassroomRequest get(const QString &path);

    // The failure line without the status, for the one request that logs so.
    HxClassroomRequest &withoutStatusInLog();
    HxClassroomRequest &expect(Expect type, Done done);
    // Sends the request; false when no address could be built (the core
    // library has logged why, and onFailed has been called).
    bool send(QObject *context, Failed onFailed);

    // The rules alone, for the reply's finished(statusCode, data); public so
    // that a fuzz target can drive them without a network.
    void handle(int statusCode, const QJsonValue &data, const Failed &onFailed) const;

private:
    HxClassroomRequest(bool isPost, const QString &path, const QJsonObject &body);

    bool m_isPost;
    bool m_logStatus = true;
    QString m_path;
    QJsonObject m_body;
    Expect m_expect = Expect::Nothing;
    Done m_done;
};
