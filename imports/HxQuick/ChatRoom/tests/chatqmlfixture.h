/*
 * Shows one QML file of the chat module at a time in a real window, with a local broker and web
 * server behind it. start() comes first and connects the service and the peer; each load() then
 * builds a new view, gives the kernel its identity and sets the file as the root's source. Tests
 * reach the result through kernel(), board() and find(), act on it with click() or publish(), and
 * check what went to the web API with bodies(). The accessors go through the view's root object,
 * so they need a load() that got past the root's own loading.
 */
#pragma once

#include "hxmqttservice.h"
#include "hxtestbroker.h"
#include "hxtesthttpserver.h"
#include "hxtestmqttclient.h"
#include "hxtestutils.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The chat QML as the client shows it: the module's kernel from the stage,
// the broker with the room's topics, a second member publishing and the web
// API, and one QML file at a time in a small root.
class ChatQmlFixture
{
public:
    bool start()
    {
        qputenv("HX_DATA_PATH", m_data.path().toUtf8());
        if (!m_broker.start() || !m_web.start())
            return false;
        // Catch-all answers: a request by one of these four methods gets code 200 with an empty
        // data object, whatever its path.
        m_web.addRoute("PUT", "/*", envelope(QJsonObject()));
        m_web.addRoute("POST", "/*", envelope(QJsonObject()));
        m_web.addRoute("DELETE", "/*", envelope(QJsonObject()));
        m_web.addRoute("GET", "/*", envelope(QJsonObject()));
        qputenv("HX_WEB_BASE_URL", m_web.url("/").toString().toUtf8());
        qputenv("HX_MQTT_HOST", hxtest::loopbackHost().toUtf8());
        HxMqttService *service = HxMqttService::instance();
        service->setPort(m_broker.anonymousPort());
        service->setClientId(QStringLiteral("qml-%1").arg(QCoreApplication::applicationPid()));
        // The third topic is the user id and the room id that load() sets, joined by "_".
        for (const char *topic : {"chat_r1", "manage_r1", "t1_r1"})
            service->subscribe(QString::fromLatin1(topic), 2);
        QSignalSpy connected(service, &HxMqttService::connected);
        service->connectToHost();
        if (!connected.wait(5000))
            return false;
        return m_peer.connectToBroker(m_broker.anonymousPort()) == 0
            && m_peer.subscribe(QStringLiteral("#"), 2);
    }

    // The code is the one inside the JSON body, which is separate from the HTTP status.
    static HxTestHttpResponse envelope(const QJsonValue &data, int code = 200)
    {
        return HxTestHttpResponse::json(QJsonObject {{"code", code}, {"msg", "m"}, {"data", data}});
    }

    // Loads one file of the module into a fresh view.
    bool load(const QString &file, const QVariantMap &properties = {})
    {
        view.reset(); // its engine owns the kernel: one kernel at a time
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(450, 600);
        view->setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/chatqmlroot.qml")));
        // On this early return there may be no root object, so kernel() and board() must not be
        // used afterwards.
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return false;
        }
        // The identity is set before the source below, so the file's bindings and start-up code
        // already find the user and the room.
        kernel()->setProperty("userName", "Teacher Li");
        kernel()->setProperty("userID", "t1");
        kernel()->setProperty("userType", "teacher");
        kernel()->setProperty("roomID", "r1");
        // Cleared before the source is set: whatever is recorded from here on includes the
        // requests and messages the file causes while it loads.
        m_peer.clearMessages();
        m_web.clearRequests();
        // The properties go in ahead of the source, so the root has them when it starts loading
        // the file.
        view->rootObject()->setProperty("properties", properties);
        view->rootObject()->setProperty("source", QStringLiteral("qrc:/HxQuick/ChatRoom/1.0/qml/") + file);
        view->show();
        // Succeeds only if the window is exposed and the root also reports a board, so a file that
        // failed to load gives false.
        return QTest::qWaitForWindowExposed(view.get()) && boardObject();
    }

    QObject *kernel() const { return view->rootObject()->property("kernel").value<QObject *>(); }
    QObject *kernelPart(const char *name) const { return kernel()->property(name).value<QObject *>(); }
    QObject *boardObject() const { return view->rootObject()->property("board").value<QObject *>(); }
    QQuickItem *board() const { return qobject_cast<QQuickItem *>(boardObject()); }
    // By object name: among the QObject children, then through the item
    // tree (views' delegates, popups in the window's overlay).
    template<typename T = QQuickItem> T *find(const QString &name, QObject *in = nullptr) const
    {
        // A view's delegates may be missing from the QObject tree, hence the second search by
        // visual parent. Without a given start that search begins at the window's content item,
        // above the board, to reach popups too.
        QObject *root = in ? in : boardObject();
        if (T *child = root->findChild<T *>(name))
            return child;
        auto *item = qobject_cast<QQuickItem *>(in ? in : view->contentItem());
        // The walk goes by name alone and the cast follows, so the first item of that name
        // decides, even if it is not a T.
        return qobject_cast<T *>(findItem(item, name));
    }
    // Depth first, the root itself included; a null root gives null, which covers a start object
    // that is no QQuickItem.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton, QPointF at = QPointF(-1, -1))
    {
        // A null item fails the test but returns only from click(), not from the calling test.
        QVERIFY(item);
        // The point is in the item's own coordinates, and a negative x means the centre: an item
        // of 40 by 20 is clicked at (20, 10).
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(view.get(), button, Qt::NoModifier, item->mapToScene(at).toPoint());
    }

    bool publish(const QString &topic, const QString &path, const QJsonValue &data)
    {
        const QJsonObject envelope {{"path", path}, {"data", data}};
        return m_peer.publish(topic, QJsonDocument(envelope).toJson(QJsonDocument::Compact), 1);
    }

    // The JSON bodies of one kind of request, in the order they came.
    QList<QJsonObject> bodies(const QByteArray &method, const QString &path) const
    {
        QList<QJsonObject> list;
        // A body that is not a JSON object is listed as an empty object, so the list's size still
        // equals the number of requests.
        for (const HxTestHttpRequest &request : m_web.requests(method, path))
            list.append(QJsonDocument::fromJson(request.body).object());
        return list;
    }

    QTemporaryDir m_data;
    HxTestBroker m_broker;
    HxTestHttpServer m_web;
    HxTestMqttClient m_peer;
    // Declared last and so destroyed first: the engine and its kernel go while the servers and the
    // data folder still exist.
    std::unique_ptr<QQuickView> view;
};
