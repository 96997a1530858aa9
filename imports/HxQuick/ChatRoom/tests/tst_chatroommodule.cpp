/*
 * Checks the chat room module from outside: which names QML can use, which types refuse to be
 * created, and which pictures and translations the module brings along. The type tests build a
 * small QML snippet with create() in an engine of their own and inspect the object or the error
 * text that comes back. The picture, GIF and catalogue tests call loadModule() first and then read
 * ":/" resource paths directly, so they rely on those resources staying registered after the
 * helper's engine is gone. A new picture has to be entered in pictureTable() and in the two totals
 * compared with it.
 */
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTranslator>
#include <QtTest>

// The module as QML meets it: loaded from the stage's imports folder.
class tst_ChatRoomModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void singletonsLoad();
    void internalElementsRefuse_data();
    void internalElementsRefuse();
    void proxyModelTypesCreate_data();
    void proxyModelTypesCreate();
    void oneKernelPerEngine();
    void chatRoomWindowComes();
    void picturesLieAtTheirPaths();
    void facesDifferAndGifsMove();
    void catalogueTranslates_data();
    void catalogueTranslates();

private:
    QObject *create(QQmlEngine &engine, const QByteArray &body, QString *error = nullptr);
    void loadModule();
};

void tst_ChatRoomModule::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so a missing variable
    // shows up once here and not as an import error in test after test.
    QVERIFY(qEnvironmentVariableIsSet("HX_STAGE_DIR"));
}

// Returns null when the snippet doesn't compile or can't be instantiated. The caller owns the
// result; the tests hold it in a QScopedPointer declared after the engine, so the object is
// destroyed before the engine it lives in.
QObject *tst_ChatRoomModule::create(QQmlEngine &engine, const QByteArray &body, QString *error)
{
    engine.addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.12\nimport HxQuick.ChatRoom 1.0\n" + body, QUrl("qrc:/test.qml"));
    QObject *object = component.create();
    // Read after create(), so the text covers errors from instantiation as well as from compiling.
    if (error)
        *error = component.errorString();
    return object;
}

// Importing the module is enough to bring it in; the Item itself has no use. Engine and item die
// on return, and what the callers need is the process-wide resources that remain.
void tst_ChatRoomModule::loadModule()
{
    QQmlEngine engine;
    QScopedPointer<QObject> item(create(engine, "Item {}"));
    QVERIFY(item);
}

void tst_ChatRoomModule::singletonsLoad()
{
    QQmlEngine engine;
    QString error;
    // The singletons are parked in var properties so that C++ can fetch them as QObject pointers.
    // A name that doesn't resolve inside a binding gives a warning and an undefined value while
    // the probe is still created, so the checks on the pointers below matter as much as the one on
    // the probe.
    QScopedPointer<QObject> probe(
        create(engine,
               "QtObject { property var kernel: HxChatKernel; property var setting: "
               "HxShortcutSetting; property var pusher: HxChatKernel.activePusherInfo }",
               &error));
    QVERIFY2(probe, qPrintable(error));
    QObject *kernel = probe->property("kernel").value<QObject *>();
    QVERIFY(kernel);
    QCOMPARE(kernel->metaObject()->className(), "HxChatKernel");
    QCOMPARE(probe->property("setting").value<QObject *>()->metaObject()->className(), "HxShortcutSetting");
    QCOMPARE(probe->property("pusher").value<QObject *>()->metaObject()->className(), "HxActivePusherInfo");
    // Every object the kernel offers is there from the start.
    for (const char *name :
         {"studentDiscussListViewHandler", "teacherListViewHandlerWhenAt", "callMessageInterface",
          "teacherMessageInterface", "getBaseTime", "getSpeakIntervalData"})
        QVERIFY2(kernel->property(name).value<QObject *>(), name);
}

void tst_ChatRoomModule::internalElementsRefuse_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type : {"HxDiscussListViewData", "HxQuestionListViewData", "HxAnswerListViewData",
                             "HxAnnouncementListViewData", "HxStudentListViewData", "HxTeacherListViewData",
                             "HxActivePusherInfo"})
        QTest::newRow(type) << type;
}

void tst_ChatRoomModule::internalElementsRefuse()
{
    QFETCH(QString, type);
    QQmlEngine engine;
    QString error;
    QScopedPointer<QObject> object(create(engine, type.toUtf8() + " {}", &error));
    QVERIFY(!object);
    // A null object alone would also result from a misspelt or unregistered type. The message
    // proves that the type is known to QML and refuses creation on purpose.
    QVERIFY2(error.contains(QLatin1String("Internal Element.")), qPrintable(error));
}

void tst_ChatRoomModule::proxyModelTypesCreate_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type :
         {"HxSortFilterProxyModel", "ValueFilter", "RegExpFilter", "AnyOf", "RoleSorter", "StringSorter",
          "ExpressionSorter", "HxDiscussListViewHandler", "HxGetBaseTime", "HxStudentMessageInterface"})
        QTest::newRow(type) << type;
}

// The empty braces are part of the check: these types must come up without any property being set.
void tst_ChatRoomModule::proxyModelTypesCreate()
{
    QFETCH(QString, type);
    QQmlEngine engine;
    QString error;
    QScopedPointer<QObject> object(create(engine, type.toUtf8() + " {}", &error));
    QVERIFY2(object, qPrintable(error));
}

// The same snippet runs twice in one engine and once in another. Equal pointers within an engine
// and different ones across engines show that the kernel is a singleton of the engine, not of the
// process.
void tst_ChatRoomModule::oneKernelPerEngine()
{
    const QByteArray probe = "QtObject { property var kernel: HxChatKernel }";
    QQmlEngine engine;
    QScopedPointer<QObject> first(create(engine, probe));
    QScopedPointer<QObject> second(create(engine, probe));
    QVERIFY(first && second);
    QObject *kernel = first->property("kernel").value<QObject *>();
    QCOMPARE(second->property("kernel").value<QObject *>(), kernel);
    QQmlEngine other;
    QScopedPointer<QObject> third(create(other, probe));
    QObject *otherKernel = third->property("kernel").value<QObject *>();
    QVERIFY(otherKernel);
    QVERIFY(otherKernel != kernel);
    // With JavaScript ownership the QML engine deletes the kernel, so C++ code that fetches it
    // this way must not.
    QCOMPARE(QQmlEngine::objectOwnership(kernel), QQmlEngine::JavaScriptOwnership);
}

// Creating the window needs the client's "HxQuick.Teacher"; the window's
// own test hosts it and creates the type by its name.
void tst_ChatRoomModule::chatRoomWindowComes()
{
    QVERIFY(QFile::exists(":/HxQuick/ChatRoom/1.0/qml/HxChatRoom.qml"));
}

// The pictures the chat QML and classes address, folder by folder.
static const QMap<QString, QStringList> &pictureTable()
{
    // Filled by the lambda on the first call and then shared. Returning a reference matters: the
    // caller takes cbegin() and cend() from separate calls, and both must belong to the same map.
    static const QMap<QString, QStringList> table = [] {
        QMap<QString, QStringList> t;
        t["chat"] = QStringList {"loading.gif", "failed.png", "failed.svg", "more.svg", "send.svg"};
        t["main"] = QStringList {"expand.svg", "shrink.svg"};
        // Adds face_0.png to face_47.png; operator[] creates the empty list on the first pass.
        for (int i = 0; i < 48; ++i)
            t["emoji"] << QStringLiteral("face_%1.png").arg(i);
        t["headimage"] = QStringList {"host.png", "assistant.png", "student.png", "teacher.png"};
        t["standardicon"]
            = QStringList {"warning.svg", "close.svg", "success.svg", "danger.svg", "notify.svg"};
        t["student"] = QStringList {"Computer.svg",   "Phone.svg",         "Pad.svg",          "More.svg",
                                    "HandsUp.svg",    "Ban.svg",           "Search.svg",       "HangUp.svg",
                                    "Microphone.svg", "VoiceSpectrum.gif", "VoiceSpectrum.svg"};
        t["toolbar"] = QStringList {"Up.svg",          "Down.svg",    "Face.svg",       "Ban.svg",
                                    "OnlyTeacher.svg", "UpArrow.svg", "ScreenShot.svg", "Edit.svg",
                                    "OpenImage.svg",   "Clear.svg",   "Select.svg",     "DownArrow.svg"};
        t["question"] = QStringList {"Shrink.svg", "Expand.svg"};
        t["administration"] = QStringList {"on_microphone.svg"};
        t["rightbar"] = QStringList {"Administration.svg", "Question.svg", "Announcement.svg", "Discuss.svg",
                                     "Student.svg"};
        return t;
    }();
    return table;
}

void tst_ChatRoomModule::picturesLieAtTheirPaths()
{
    loadModule();
    int count = 0;
    const QString base = QStringLiteral(":/HxQuick/ChatRoom/1.0/icons/");
    for (auto it = pictureTable().cbegin(); it != pictureTable().cend(); ++it) {
        for (const QString &file : it.value()) {
            const QString path = base + it.key() + QLatin1Char('/') + file;
            QFile picture(path);
            QVERIFY2(picture.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray head = picture.read(8);
            // An SVG is accepted by its closing tag, which a cut-off file would lack, so no SVG
            // image plugin is needed. The other formats must really decode; for a GIF that means
            // its first frame.
            if (file.endsWith(".svg"))
                QVERIFY2(picture.readAll().contains("</svg>"), qPrintable(path));
            else
                QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++count;
        }
    }
    // The folders add up to 5 + 2 + 48 + 4 + 5 + 11 + 12 + 2 + 1 + 5 = 95.
    QCOMPARE(count, 95);
    QDirIterator all(base, QDir::Files, QDirIterator::Subdirectories);
    int present = 0;
    while (all.hasNext()) {
        all.next();
        ++present;
    }
    // Every table entry was opened above, so an equal total here means the folder holds no file
    // that the table doesn't name.
    QCOMPARE(present, 95);
}

void tst_ChatRoomModule::facesDifferAndGifsMove()
{
    loadModule();
    QSet<QByteArray> faces;
    for (int i = 0; i < 48; ++i) {
        QImage face(QStringLiteral(":/HxQuick/ChatRoom/1.0/icons/emoji/face_%1.png").arg(i));
        // One common format makes the bytes comparable as pixels. In a palette format two faces
        // could share index bytes and still differ in colour.
        face = face.convertToFormat(QImage::Format_ARGB32);
        faces.insert(QByteArray(reinterpret_cast<const char *>(face.constBits()), int(face.sizeInBytes())));
    }
    // The set swallows duplicates: two identical faces would leave 47 entries. Faces that fail to
    // load have no bytes and would collapse in the same way.
    QCOMPARE(faces.size(), 48);
    for (const char *gif : {":/HxQuick/ChatRoom/1.0/icons/chat/loading.gif",
                            ":/HxQuick/ChatRoom/1.0/icons/student/VoiceSpectrum.gif"}) {
        QImageReader reader(gif);
        QCOMPARE(reader.format(), QByteArray("gif"));
        // A GIF with a single frame would still load as a picture, so the frame count is what
        // shows that it moves.
        QVERIFY2(reader.imageCount() > 1 && reader.supportsAnimation(), gif);
    }
    // It is written to disk as the failure picture: a real PNG.
    QFile failed(":/HxQuick/ChatRoom/1.0/icons/chat/failed.png");
    QVERIFY(failed.open(QIODevice::ReadOnly));
    // QImage can recognise other formats by content under a .png name, so the eight signature
    // bytes are compared directly.
    QCOMPARE(failed.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// The rows are named after their source text. For the punctuation rows the expected text is the
// full-width form of the same sign.
void tst_ChatRoomModule::catalogueTranslates_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("(") << "(" << QString::fromUtf8("（");
    QTest::newRow(")") << ")" << QString::fromUtf8("）");
    QTest::newRow(":") << ":" << QString::fromUtf8("：");
    QTest::newRow("assistant") << "assistant" << QString::fromUtf8("助教");
    QTest::newRow("exchange") << "exchange" << QString::fromUtf8("课堂交接");
    QTest::newRow("face") << "face" << QString::fromUtf8("表情");
    QTest::newRow("host") << "host" << QString::fromUtf8("班主任");
    QTest::newRow("image") << "image" << QString::fromUtf8("图片");
    QTest::newRow("student") << "student" << QString::fromUtf8("学生");
    QTest::newRow("teacher") << "teacher" << QString::fromUtf8("讲师");
}

void tst_ChatRoomModule::catalogueTranslates()
{
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    loadModule();
    // The host installs every catalogue it finds under ":/translations/".
    QVERIFY(QFile::exists(":/translations/HxChatRoom_zh.qm"));
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxChatRoom_zh.qm"));
    // Before the install the source text must come back unchanged; that way the Chinese text two
    // lines on can be credited to this catalogue and not to a translator that was already active.
    QCOMPARE(QCoreApplication::translate("QObject", source.toUtf8()), source);
    QCoreApplication::installTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("QObject", source.toUtf8()), chinese);
    // The next row again expects untranslated text at first, so the translator can't stay
    // installed.
    QCoreApplication::removeTranslator(&translator);
}

// The class is declared in a .cpp, so its generated meta-object code has to be included below, or
// the test wouldn't link.
QTEST_MAIN(tst_ChatRoomModule)
#include "tst_chatroommodule.moc"
