/*
 * Plays the server side of an online classroom on one machine: web API, object storage, document
 * conversion, MQTT broker and RTMP relay. start() brings them up in an order that matters, as the
 * relay's configuration needs the web API's address and the classroom's own MQTT client needs the
 * broker. Requests to the web API enter route(), which parts them into storage, relay notices,
 * sign-in and calls that need a token. These handlers run on the HTTP server's threads: they share
 * the room's state under m_mutex and leave MQTT work to this object's thread through queued calls.
 */
#include "hxclassroom.h"

#include <hxtestutils.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

namespace {

const char TimeFormat[] = "yyyy-MM-dd hh:mm:ss";

QString randomText()
{
    // Id128 gives 32 hex digits without braces or dashes, so the text fits into a URL argument or
    // a header as it is.
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The answer form of the web API. The code travels in the JSON body: envelope(QJsonValue(), 404,
// "no such file") gives {"code":404,"msg":"no such file"}.
HxTestHttpResponse envelope(const QJsonValue &data = QJsonValue(), int code = 200,
                            const QString &msg = QStringLiteral("ok"))
{
    QJsonObject object {{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    // Null data leaves the key out, but an empty array is a value and is sent: a room without
    // files answers "data":[].
    if (!data.isUndefined() && !data.isNull())
        object.insert(QStringLiteral("data"), data);
    return HxTestHttpResponse::json(object);
}

// The PDF, the archive, the stored page images and the page count of the conversion service all go
// by this number and so agree.
const int DemoPages = 3;

QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The client's hash of a file name.
QString nameHash(const QString &name)
{
    // Unsigned, so that a long name wraps around at 32 bits, which is part of the hash. "ab" gives
    // 31 * 97 + 98 = 3105.
    quint32 h = 0;
    for (const QChar c : name)
        h = 31 * h + c.unicode();
    return QString::number(h);
}

// A small PDF of our own: one line of text on each page.
QByteArray demoPdf()
{
    // The object at index i gets the PDF number i + 1: 1 is the catalog, 2 the page tree, 3 the
    // font. The page tree stays empty until the numbers of the pages are known.
    QList<QByteArray> objects {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 1; page <= DemoPages; ++page) {
        // Each page takes two objects, itself and its text: pages 1 to 3 are objects 4, 6 and 8,
        // with their texts in 5, 7 and 9.
        const int pageObject = objects.size() + 1;
        const QByteArray text
            = "BT /F1 36 Tf 72 700 Td (Demo lesson, page " + QByteArray::number(page) + ") Tj ET";
        objects
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
               "/Contents "
                + QByteArray::number(pageObject + 1) + " 0 R >>";
        // Length counts the text alone, without the line break before endstream.
        objects << "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream";
        kids += QByteArray::number(pageObject) + " 0 R ";
    }
    // For three pages the list reads "4 0 R 6 0 R 8 0 R" and the count is 3.
    objects[1]
        = "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(DemoPages) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the table must point at its first byte. The
        // first offset is 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    // The table starts with the free entry 0, so nine objects make ten entries. Every entry must
    // be exactly 20 bytes long, which is why a space stands before each line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The pages as the conversion service hands them out: a plain sheet with a
// band and one block per page number, so each page looks different.
QByteArray demoPage(int page)
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 800; ++x)
            image.setPixel(x, y, qRgb(30, 136, 229));
    // Page 3 has blocks from x = 100, 250 and 400, each 100 wide. The sheet has room for five; a
    // sixth would start at 850, outside the 800 pixels.
    for (int n = 0; n < page; ++n)
        for (int y = 200; y < 300; ++y)
            for (int x = 100 + n * 150; x < 200 + n * 150; ++x)
                image.setPixel(x, y, qRgb(255, 160, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Sets up data and handlers; the services open in start(). The broker is built from m_room, so the
// class has to declare m_room before m_broker.
HxClassroom::HxClassroom(const QString &teacher, const QString &passCode, QObject *parent)
    : QObject(parent)
    , m_teacher(teacher)
    , m_accessId(QStringLiteral("classroom-") + randomText().left(8))
    , m_accessSecret(randomText())
    , m_broker(m_room)
    , m_serverPassword(randomText())
    , m_server(QStringLiteral("classroom-server"))
{
    m_passCodes.insert(teacher, passCode);
    // The lesson begins in an hour and lasts 90 minutes: a classroom made at 10:00 plans 11:00 to
    // 12:30.
    const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
    m_roomInfo
        = QJsonObject {{"room_num", m_room},
                       {"room_name", "Demo lesson"},
                       {"address", "Room 1"},
                       {"area", ""},
                       {"city", ""},
                       {"province", ""},
                       {"office_type", "online"},
                       {"remark", ""},
                       {"advance", 0},
                       {"is_ask", 0},
                       {"start_time", start.toString(QLatin1String(TimeFormat))},
                       {"end_time", start.addSecs(5400).toString(QLatin1String(TimeFormat))},
                       {"banned_time", ""},
                       {"online_num", 1},
                       {"allow_recording", 1},
                       {"update_time", QDateTime::currentDateTime().toString(QLatin1String(TimeFormat))},
                       {"pusher", ""}};
    m_contacts = QJsonArray {QJsonObject {{"id", 1},
                                          {"name", "Assistant Wang"},
                                          {"room_num", m_room},
                                          {"phone", "10000000001"},
                                          {"identity", "3"}},
                             QJsonObject {{"id", 2},
                                          {"name", "Student Zhao"},
                                          {"room_num", m_room},
                                          {"phone", "10000000002"},
                                          {"identity", "4"}}};
    initLessonData();
    connect(&m_server, &HxTestMqttClient::messageReceived, this, &HxClassroom::serverMessage);
    // One handler takes every method and path, because storage requests are known by their Host
    // header and may have any path.
    m_http.addHandler("*", QStringLiteral("/*"),
                      [this](const HxTestHttpRequest &request) { return route(request); });
    m_convert.addHandler("GET", QStringLiteral("/"),
                         [this](const HxTestHttpRequest &request) { return convert(request); });
}

// signIn() reads the pass codes without taking m_mutex, so teachers are to be added before start()
// lets requests in.
void HxClassroom::addTeacher(const QString &teacher, const QString &passCode)
{
    m_passCodes.insert(teacher, passCode);
}

QString HxClassroom::convertHost() const
{
    return QStringLiteral("%1:%2").arg(hxtest::loopbackHost()).arg(m_convert.port());
}

// Prepares two things from the same pages: the zip that convert() returns for any document, and
// one document that is already uploaded and converted, with its PDF, page images, index and file
// record. Returns false if a page cannot be written or the archive cannot be packed.
bool HxClassroom::addDemoDocument()
{
    // The archive of the demo pages, for every document the service converts.
    QTemporaryDir folder;
    QStringList names;
    for (int page = 1; page <= DemoPages; ++page) {
        names << QStringLiteral("p%1.png").arg(page);
        if (!hxtest::writeFile(folder.filePath(names.last()), demoPage(page)))
            return false;
    }
    QProcess zip;
    zip.setWorkingDirectory(folder.path());
    // The names are relative to the working directory, so the archive holds the pages without the
    // temporary folder's path.
    zip.start(hxtest::findProgram(QStringLiteral("7z")), QStringList {"a", "-tzip", "pages.zip"} + names);
    if (!zip.waitForFinished(30000) || zip.exitCode() != 0)
        return false;
    // Kept in memory, since the temporary folder goes at the end of this method.
    m_pagesArchive = hxtest::readFile(folder.filePath(QStringLiteral("pages.zip")));

    // The demo document as a client would have uploaded and converted it.
    const QString name = QStringLiteral("Demo lesson.pdf");
    const QByteArray pdf = demoPdf();
    // With M for the content's hash and H for the name's, the folder is documents/<room>/M/H/ and
    // the PDF in it is MH.pdf. The same content under another name therefore gets a folder of its
    // own.
    const QString data = QStringLiteral("documents/%1/%2/%3/").arg(m_room, md5Hex(pdf), nameHash(name));
    const QString source = data + md5Hex(pdf) + nameHash(name) + QStringLiteral(".pdf");
    QJsonArray pages;
    m_objects.insert(source, pdf);
    for (int page = 1; page <= DemoPages; ++page) {
        // Five digits with leading zeros: page 1 is 00001.png. The files in the archive are named
        // differently, p1.png and so on.
        const QString pageName = QStringLiteral("%1.png").arg(page, 5, 10, QLatin1Char('0'));
        pages.append(pageName);
        m_objects.insert(data + QStringLiteral("images/") + pageName, demoPage(page));
    }
    // The index of the converted document: it names the image folder and lists the pages in order.
    m_objects.insert(data + QStringLiteral("packed.json"),
                     QJsonDocument(QJsonObject {{"fileName", name},
                                                {"hash", md5Hex(pdf)},
                                                {"ossImagesPath", data + QStringLiteral("images/")},
                                                {"imagesName", pages}})
                         .toJson());
    // The link's host is the one route() recognises as storage, and its path is the key under
    // which m_objects holds the PDF, so a download finds it.
    m_files.append(
        QJsonObject {{"id", 1},
                     {"name", name},
                     {"link", QStringLiteral("https://%1.%2/%3").arg(m_bucket, m_endPoint, source)},
                     {"files_size", QString::number(pdf.size())},
                     {"type", "application/pdf"},
                     {"nickname", m_teacher},
                     {"time", QDateTime::currentDateTime().toString(QLatin1String(TimeFormat))},
                     {"private", 1},
                     {"is_courseware", 1},
                     {"path", source},
                     {"hash", md5Hex(pdf)},
                     {"file_name_hash", nameHash(name)}});
    return true;
}

// A request with info=0 asks for the page count alone and gets {"PageCount":3}; any other gets the
// whole archive.
HxTestHttpResponse HxClassroom::convert(const HxTestHttpRequest &request) const
{
    // Every document comes back as the demo pages: this stack converts
    // nothing for real.
    if (request.query.queryItemValue(QStringLiteral("info")) == QLatin1String("0"))
        return HxTestHttpResponse::json(QJsonObject {{"PageCount", DemoPages}});
    return HxTestHttpResponse(200, m_pagesArchive, "application/zip")
        .withHeader("Content-Disposition", "attachment; filename=\"pages.zip\"");
}

// Serves the list (room_files) and single records (room_files/<id>). Each change is also announced
// to the room, so that the other clients can follow without reading the list again.
HxTestHttpResponse HxClassroom::roomFiles(const QByteArray &method, const QString &path,
                                          const QJsonObject &body)
{
    // Called with the lock held.
    if (method == "GET" && path == QLatin1String("room_files"))
        return envelope(m_files);
    if (method == "POST" && path == QLatin1String("room_files")) {
        QJsonObject record = body;
        // Replaces any id the client sent, as the later PUT and DELETE find a record by this one.
        record.insert("id", m_nextFileId++);
        m_files.append(record);
        publishLater(QStringLiteral("live/file_create"), record);
        return envelope(QJsonArray {record});
    }
    // "room_files/7" gives 7. Text that is no number gives 0, which ends in the 404 below unless a
    // record has that id.
    const int id = path.mid(QStringLiteral("room_files/").size()).toInt();
    for (int i = 0; i < m_files.size(); ++i) {
        // This is a copy: a change has to be written back with replace(), and after a removal the
        // copy still supplies the data of the message.
        QJsonObject record = m_files.at(i).toObject();
        if (record.value("id").toInt() != id)
            continue;
        if (method == "DELETE") {
            m_files.removeAt(i);
            publishLater(QStringLiteral("live/file_delete"), record);
        } else if (method == "PUT") {
            // Only the private flag can be changed; the rest of the body is ignored.
            record.insert("private", body.value("private").toInt());
            m_files.replace(i, record);
            publishLater(QStringLiteral("live/file_update"), record);
        }
        // Leaving here also means that the loop does not go on over an array whose indexes a
        // removal has shifted.
        return envelope();
    }
    return envelope(QJsonValue(), 404, QStringLiteral("no such file"));
}

HxClassroom::~HxClassroom()
{
    // The web API's threads call into this object (nginx-rtmp's notice of a
    // stream that ends as the clients leave, a late request): they stop
    // before any member they read is gone, which the members' own order of
    // destruction would not give.
    m_http.stop();
    m_convert.stop();
}

// Stops at the first part that fails and leaves the reason in m_error.
bool HxClassroom::start()
{
    // The conditions run from left to right and stop at the first failure: the certificate must be
    // on disk before enableTls() reads it, and TLS must be set before the service listens.
    if (!m_certificates.isValid() || !HxTestHttpServer::makeCertificate(m_certificates.path())
        || !m_convert.enableTls(caFile(), m_certificates.filePath(QStringLiteral("key.pem")))
        || !m_convert.start()) {
        m_error = QStringLiteral("the conversion service cannot start");
        return false;
    }
    // Done before the web API listens, so that no request to it can meet a half-filled store. It
    // also lets the method fill m_objects and m_files without the lock.
    if (!addDemoDocument()) {
        m_error = QStringLiteral("the demo document cannot be made");
        return false;
    }
    if (!m_http.start()) {
        m_error = QStringLiteral("the web API cannot listen");
        return false;
    }
    // The same name and password go to the client and to the broker's user list; if they differed,
    // connectServer() would be refused.
    m_server.setCredentials(QStringLiteral("classroom-server"), m_serverPassword);
    m_broker.setUser(QStringLiteral("classroom-server"), m_serverPassword, HxClassroomBroker::Role::Server);
    m_broker.setRtcTopic(rtcTopic());
    for (const Student &student : qAsConst(m_students))
        m_broker.setUser(student.id, student.password, HxClassroomBroker::Role::Student);
    if (!m_broker.start()) {
        m_error = m_broker.errorString();
        return false;
    }
    // nginx asks before it relays a publish and says when one ends; the
    // key in the stream's arguments names the client.
    const QString notices = m_http.url(QStringLiteral("/rtmp/")).toString();
    // Possible only now, as the web API's port is known once it listens. The address ends in
    // "/rtmp/", so the two lines call /rtmp/publish and /rtmp/publish_done, which route() passes
    // to rtmpNotice(). The relay has to get them before it starts.
    m_rtmp.setExtraApplicationConfig(
        QStringLiteral("            on_publish %1publish;\n            on_publish_done %1publish_done;")
            .arg(notices));
    if (!m_rtmp.start()) {
        m_error = m_rtmp.errorString();
        return false;
    }
    if (!connectServer()) {
        m_error = QStringLiteral("the classroom's own MQTT client cannot connect");
        return false;
    }
    return true;
}

// Also called when a publish finds the connection lost, so it renews the subscriptions each time.
// The sys_ topic is not among them: the classroom only publishes there.
bool HxClassroom::connectServer()
{
    // Zero is success here; any other result is a failure.
    if (m_server.connectToBroker(m_broker.port()) != 0)
        return false;
    for (const QString &topic : {rtcTopic(), QStringLiteral("chat_") + m_room, QStringLiteral("manage_") + m_room})
        if (!m_server.subscribe(topic, 1))
            return false;
    return true;
}

QString HxClassroom::webBaseUrl() const
{
    return m_http.url(QStringLiteral("/")).toString();
}

// The same port as webBaseUrl(), written as a proxy address. A client that uses it as its HTTP
// proxy brings its storage requests here too, and route() tells them apart by the Host header.
QString HxClassroom::proxyUrl() const
{
    return QStringLiteral("http://%1:%2").arg(hxtest::loopbackHost()).arg(m_http.port());
}

// Hands out the very key id and secret that storage() checks signatures against, and the broker's
// current port.
QJsonObject HxClassroom::config() const
{
    return QJsonObject {
        {"mqtt", QJsonObject {{"host", hxtest::loopbackHost()}, {"port", m_broker.port()}}},
        {"alioss",
         QJsonObject {{"endPoint", m_endPoint},
                      {"accessId", m_accessId},
                      {"bucketName", m_bucket},
                      {"accessSecret", m_accessSecret},
                      {"host", ""}}}};
}

// Announces a change on the room's sys_ topic, in the form
// {"path":"live/file_delete","data":{...}}. The JSON is made at once, in the caller's thread,
// while the sending waits for this object's thread, where the MQTT client is used. A handler may
// therefore call this with m_mutex held. Messages queued by one thread go out in the order of the
// calls.
void HxClassroom::publishLater(const QString &path, const QJsonObject &data)
{
    const QByteArray message = QJsonDocument(QJsonObject {{"path", path}, {"data", data}}).toJson();
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            // Checked at the time of sending, as the connection may have dropped since the call
            // was queued.
            if (!m_server.isConnected())
                connectServer();
            m_server.publish(QStringLiteral("sys_") + m_room, message, 2);
        },
        Qt::QueuedConnection);
}

// Works as publishLater() does, but on the chat_ topic, to which the classroom's own client is
// subscribed as well.
void HxClassroom::publishChatLater(const QString &path, const QJsonObject &data)
{
    const QByteArray message = QJsonDocument(QJsonObject {{"path", path}, {"data", data}}).toJson();
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!m_server.isConnected())
                connectServer();
            m_server.publish(QStringLiteral("chat_") + m_room, message, 2);
        },
        Qt::QueuedConnection);
}

// Waits until this object's thread has done the work. It must not be called from that thread,
// which would wait for itself, nor with m_mutex held, since that thread takes the mutex too, in
// the timer of forgetPusherLater().
void HxClassroom::addBrokerUser(const QString &user, const QString &password, HxClassroomBroker::Role role)
{
    // Before the sign-in is answered, so that the client's first connection
    // is let in; the broker reloads its users without dropping anybody.
    QMetaObject::invokeMethod(
        this, [this, user, password, role] { m_broker.setUser(user, password, role); },
        Qt::BlockingQueuedConnection);
}

// The order of the checks counts. Storage comes first, as its object names could look like any
// path of the API; it has its own signature check. Relay notices and the sign-in carry no token
// and must pass before the token is asked for.
HxTestHttpResponse HxClassroom::route(const HxTestHttpRequest &request)
{
    // Only the beginning is compared, so a Host header with a port after the name matches too.
    if (request.header("Host").startsWith((m_bucket + QLatin1Char('.') + m_endPoint).toUtf8()))
        return storage(request);
    if (request.method == "POST" && request.path.startsWith(QLatin1String("/rtmp/")))
        return rtmpNotice(request);
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (request.method == "POST" && request.path == QLatin1String("/api/v1/users"))
        return signIn(body);
    const QByteArray authorization = request.header("Authorization");
    QString uuid;
    {
        // Held for the lookup alone, because api() takes the same mutex again.
        QMutexLocker locker(&m_mutex);
        // Cuts off the seven characters of "Bearer ". A short or missing header gives an empty
        // token, and an unknown token gives an empty uuid; both end in the 401 below.
        uuid = m_tokens.value(QString::fromUtf8(authorization.mid(7)));
    }
    if (!authorization.startsWith("Bearer ") || uuid.isEmpty())
        return envelope(QJsonValue(), 401, QStringLiteral("not signed in"));
    return api(request, uuid);
}

// Gives the client a token for the web API, a broker account and a key for its stream. A client
// that signs in again gets a further token, while its name and stream key stay as they are.
HxTestHttpResponse HxClassroom::signIn(const QJsonObject &body)
{
    const QString uuid = body.value("uuid").toString();
    const QString name = body.value("nickname").toString();
    // contains() is needed: an unknown name would yield an empty pass code, which equals the text
    // of a missing password.
    if (!m_passCodes.contains(name) || body.value("password").toString() != m_passCodes.value(name))
        return envelope(QJsonValue(), 401, QStringLiteral("wrong name or pass code"));
    if (uuid.isEmpty())
        return envelope(QJsonValue(), 400, QStringLiteral("no client id"));
    const QString token = randomText();
    {
        QMutexLocker locker(&m_mutex);
        m_tokens.insert(token, uuid);
        // A name changed through user/modify survives a new sign-in this way.
        if (!m_nicknames.contains(uuid))
            m_nicknames.insert(uuid, name);
        // The map leads from stream key to client, as rtmpNotice() needs it; key() searches it
        // backwards. A client keeps one key, so push addresses handed out earlier remain valid.
        if (m_pushKeys.key(uuid).isEmpty())
            m_pushKeys.insert(randomText(), uuid);
    }
    // Called after the lock is released, as it waits for this object's thread. The broker password
    // is the token with a small "bearer " before it, unlike the HTTP header's "Bearer ".
    addBrokerUser(uuid, QStringLiteral("bearer ") + token, HxClassroomBroker::Role::Teacher);
    // The room hears of a teacher who comes in, as from a classroom server:
    // the others read the member list once, when they enter.
    publishChatLater(QStringLiteral("chat/login_update"),
                     QJsonObject {{"uuid", uuid},
                                  {"nickname", name},
                                  {"role", "host"},
                                  {"system_type", "pc"},
                                  {"speaking_status", 0},
                                  {"time", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
    return envelope(QJsonObject {{"access_token", token}});
}

HxTestHttpResponse HxClassroom::api(const HxTestHttpRequest &request, const QString &uuid)
{
    // Branches off before the lock is taken, so userApi() starts without it.
    if (request.path.startsWith(QLatin1String("/api/user/")))
        return userApi(request, uuid);
    // "/api/v1/room_files/7" becomes "room_files/7"; the comparisons below and the methods called
    // from here work on this short form.
    const QString path = request.path.mid(QStringLiteral("/api/v1/").size());
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QByteArray method = request.method;
    // Held until the answer is built. The methods called from here rely on it and must not lock
    // again.
    QMutexLocker locker(&m_mutex);
    if (method == "GET" && path == QLatin1String("get_config"))
        return envelope(config());
    if (method == "GET" && path == QStringLiteral("users/") + uuid)
        return envelope(QJsonObject {{"role", "host"},
                                     {"nickname", m_nicknames.value(uuid)},
                                     {"room_num", m_room},
                                     {"phone", "10000000000"}});
    if (method == "GET" && path == QLatin1String("users"))
        return members();
    if (method == "PUT" && path == QLatin1String("user/modify")) {
        // Without a text for the name in the body, the old one is kept.
        m_nicknames.insert(uuid, body.value("nickname").toString(m_nicknames.value(uuid)));
        return envelope();
    }
    if (path.startsWith(QLatin1String("room_status")))
        return roomStatus(method + ' ' + path, body, uuid);
    if (path == QLatin1String("banned_status")) {
        if (method == "PUT") {
            m_banned = body.value("is_banned").toInt();
            publishChatLater(QStringLiteral("chat/ban_all_update"), QJsonObject {{"is_banned", m_banned}});
        }
        return envelope(QJsonObject {{"is_banned", m_banned}});
    }
    if (path == QLatin1String("room_info")) {
        if (method == "PUT") {
            // Only these four fields may come from the client. The room number or the pusher in a
            // body is ignored, and a field that is missing keeps its value.
            for (const char *key : {"room_name", "start_time", "end_time", "remark"})
                if (body.contains(QLatin1String(key)))
                    m_roomInfo.insert(QLatin1String(key), body.value(QLatin1String(key)));
            m_roomInfo.insert("update_time",
                              QDateTime::currentDateTime().toString(QLatin1String(TimeFormat)));
            // The message also names the client that made the change; the copy keeps that out of
            // the stored room data.
            QJsonObject update = m_roomInfo;
            update.insert("uuid", uuid);
            publishLater(QStringLiteral("live/room_info_update"), update);
            return envelope();
        }
        return envelope(m_roomInfo);
    }
    if (path == QLatin1String("room_files") || path.startsWith(QLatin1String("room_files/")))
        return roomFiles(method, path, body);
    if (method == "GET" && path == QLatin1String("room_mails"))
        return envelope(m_contacts);
    if (method == "POST" && path == QLatin1String("room_mails_multiple"))
        return contacts(body);
    if (method == "PUT" && path == QLatin1String("room_rest_status")) {
        // The rest status is only passed on to the room, not stored here.
        publishLater(QStringLiteral("live/room_rest_status_update"),
                     QJsonObject {{"rest_status", body.value("rest_status").toInt()}});
        return envelope();
    }
    // The push address carries the client's key, by which rtmpNotice() later knows who is
    // streaming. The pull address below has none.
    if (method == "GET" && path == QLatin1String("push"))
        return envelope(
            QJsonObject {{"rtmp", m_rtmp.rtmpUrl(m_room) + QStringLiteral("?key=") + m_pushKeys.key(uuid)}});
    if (method == "GET" && path == QLatin1String("pull"))
        return envelope(QJsonObject {{"rtmp", m_rtmp.rtmpUrl(m_room)}});
    return lesson(method, path, request, body, uuid);
}

// Method and path come as one text, such as "PUT room_status_online". A known path with a wrong
// method gets 405, any other path with this beginning 404. Only the two changes reach the messages
// at the end.
HxTestHttpResponse HxClassroom::roomStatus(const QString &what, const QJsonObject &body, const QString &uuid)
{
    // Called with the lock held.
    if (what == QLatin1String("GET room_status"))
        return envelope(QJsonObject {{"status", m_roomStatus}});
    // The pusher before this request. Suppose A streams and B takes over: the pusher is then B,
    // and A's later room_status_down is answered with ok but changes nothing. With no pusher set,
    // any teacher may end the class.
    const QString pusher = m_roomInfo.value("pusher").toString();
    if (what == QLatin1String("PUT room_status_online")) {
        m_roomStatus = 2;
        m_roomInfo.insert("pusher", uuid);
    } else if (what == QLatin1String("PUT room_status_down")) {
        // Another teacher's stream is the class now (a hand-over): the
        // one who gave it away ends nothing.
        if (!pusher.isEmpty() && pusher != uuid)
            return envelope();
        // A body without a numeric status counts as 3.
        m_roomStatus = body.value("status").toInt(3);
        m_roomInfo.insert("pusher", "");
    } else if (what.endsWith(QLatin1String(" room_status_online")) || what.endsWith(QLatin1String(" room_status_down"))
               || what.endsWith(QLatin1String(" room_status"))) {
        return envelope(QJsonValue(), 405, QStringLiteral("method not allowed"));
    } else {
        return envelope(QJsonValue(), 404, QStringLiteral("no such route"));
    }
    publishLater(QStringLiteral("live/room_status_update"), QJsonObject {{"status", m_roomStatus}});
    publishLater(QStringLiteral("live/pusher_update"), QJsonObject {{"pusher", m_roomInfo.value("pusher")}});
    return envelope();
}

HxTestHttpResponse HxClassroom::members() const
{
    // Called with the lock held. The signed-in teachers and the demo
    // students, on one page.
    QJsonArray records;
    // Numbered afresh on each call: with two teachers signed in they get 100 and 101, and the
    // first student 102. An id can thus shift when somebody joins; the uuid is what stays.
    int id = 100;
    for (auto it = m_nicknames.cbegin(); it != m_nicknames.cend(); ++it)
        records.append(QJsonObject {{"id", id++},
                                    {"uuid", it.key()},
                                    {"nickname", it.value()},
                                    {"role", "host"},
                                    {"enabled", 0},
                                    {"speaking_status", 0},
                                    {"system_type", "pc"}});
    // A student without an entry in m_ousted or m_speaking gets the default of value().
    for (const Student &student : m_students)
        records.append(QJsonObject {{"id", id++},
                                    {"uuid", student.id},
                                    {"nickname", student.nickname},
                                    {"role", "student"},
                                    {"enabled", m_ousted.value(student.id)},
                                    {"speaking_status", m_speaking.value(student.id)},
                                    {"system_type", "Android"}});
    return envelope(QJsonObject {{"current_page", 1},
                                 {"last_page", 1},
                                 {"per_page", qMax(1, int(records.size()))},
                                 {"data", records}});
}

// Answers 200 in every case, because nginx-rtmp refuses a publish on an error status. What differs
// is only whether the room's state changes.
HxTestHttpResponse HxClassroom::rtmpNotice(const HxTestHttpRequest &request)
{
    const QUrlQuery form(QString::fromUtf8(request.body));
    const QString key = form.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    QMutexLocker locker(&m_mutex);
    const QString uuid = m_pushKeys.value(key);
    // Other streams (a benchmark's own) and keyless publishes are relayed
    // and change nothing.
    if (form.queryItemValue(QStringLiteral("name")) != m_room || uuid.isEmpty())
        return HxTestHttpResponse(200);
    if (request.path == QLatin1String("/rtmp/publish")) {
        m_publisher = uuid;
        // Needs the lock that is held here, as setPusher() takes none itself.
        setPusher(uuid);
    } else if (request.path == QLatin1String("/rtmp/publish_done") && m_publisher == uuid) {
        // Reached only if the stream that ended is still the current one. If B has begun since,
        // m_publisher is B and the late end of A's stream is passed over.
        m_publisher.clear();
        forgetPusherLater(uuid);
    }
    return HxTestHttpResponse(200);
}

void HxClassroom::setPusher(const QString &uuid)
{
    // The client may have sent room_status_online before its stream arrived; the room then knows
    // already and is not told twice.
    if (m_roomInfo.value("pusher").toString() == uuid && m_roomStatus == 2)
        return;
    m_roomStatus = 2;
    m_roomInfo.insert("pusher", uuid);
    publishLater(QStringLiteral("live/room_status_update"), QJsonObject {{"status", m_roomStatus}});
    publishLater(QStringLiteral("live/pusher_update"), QJsonObject {{"pusher", uuid}});
}

// Clears the pusher after a delay, unless the stream has come back by then. The room status stays
// as it is: only the pusher is dropped.
void HxClassroom::forgetPusherLater(const QString &uuid)
{
    // A killed client never says that its class ended.
    QMetaObject::invokeMethod(
        this,
        [this, uuid] {
            // The timer is made inside the queued call because it needs a thread with an event
            // loop, which this object's thread has and the calling HTTP thread need not have.
            QTimer::singleShot(PusherGraceMs, this, [this, uuid] {
                QMutexLocker locker(&m_mutex);
                // The timer is not cancelled when things change, so it looks again: a stream that
                // runs now, the same client's included, or a pusher changed meanwhile leaves
                // everything as it is.
                if (!m_publisher.isEmpty() || m_roomInfo.value("pusher").toString() != uuid)
                    return;
                m_roomInfo.insert("pusher", "");
                publishLater(QStringLiteral("live/pusher_update"), QJsonObject {{"pusher", ""}});
            });
        },
        Qt::QueuedConnection);
}

HxTestHttpResponse HxClassroom::contacts(const QJsonObject &body)
{
    // Called with the lock held.
    for (const QJsonValue &value : body.value("addlist").toArray()) {
        QJsonObject contact = value.toObject();
        // The client's own id and sequenceId are dropped, and the contact is stored and announced
        // under the new id.
        contact.insert("id", m_nextContactId++);
        contact.remove("sequenceId");
        m_contacts.append(contact);
        publishLater(QStringLiteral("live/room_mails_add"), contact);
    }
    for (const QJsonValue &value : body.value("dellist").toArray()) {
        // Ids in dellist are read as text, "2" giving 2, whereas the stored ones are numbers. An
        // id that is not found is passed over without an error.
        const int id = value.toObject().value("id").toString().toInt();
        for (int i = 0; i < m_contacts.size(); ++i) {
            if (m_contacts.at(i).toObject().value("id").toInt() != id)
                continue;
            m_contacts.removeAt(i);
            publishLater(QStringLiteral("live/room_mails_delete"), QJsonObject {{"id", id}});
            // Ends the search, as the removal has shifted the contacts behind it.
            break;
        }
    }
    return envelope();
}

// Stands in for the object store: a request must be signed with the secret from config(), then PUT
// stores the body under its path and a read gives it back.
HxTestHttpResponse HxClassroom::storage(const HxTestHttpRequest &request)
{
    // Must match the client's text byte for byte. A missing header leaves its line empty: a plain
    // GET signs "GET", two empty lines, the date, and then "/<bucket>/<object>".
    const QString stringToSign = QString::fromLatin1(request.method) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Content-MD5")) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Content-Type")) + QLatin1Char('\n')
        + QString::fromUtf8(request.header("Date")) + QLatin1Char('\n') + QLatin1Char('/') + m_bucket
        + request.path;
    // An HMAC-SHA1 of that text in Base64, with the key id before it. The whole header is
    // compared, so a wrong id fails like a wrong signature.
    const QByteArray expected = "OSS " + m_accessId.toUtf8() + ':'
        + QMessageAuthenticationCode::hash(stringToSign.toUtf8(), m_accessSecret.toUtf8(),
                                           QCryptographicHash::Sha1)
              .toBase64();
    if (request.header("Authorization") != expected)
        return HxTestHttpResponse(403, "<Error><Code>SignatureDoesNotMatch</Code></Error>");
    // Object names have no leading slash: "/documents/..." is looked up as "documents/...", the
    // form addDemoDocument() stores.
    const QString name = request.path.mid(1);
    QMutexLocker locker(&m_mutex);
    if (request.method == "PUT") {
        m_objects.insert(name, request.body);
        return HxTestHttpResponse(200);
    }
    if (!m_objects.contains(name))
        return HxTestHttpResponse(404, "<Error><Code>NoSuchKey</Code></Error>");
    // HEAD tells by its status that the object exists and sends no content.
    return HxTestHttpResponse(200, request.method == "HEAD" ? QByteArray() : m_objects.value(name));
}
