/*
 * Supplies what the program's entry point needs around the QML scene: type registration,
 * translations, the scene's run and the text transform for the log. registerTypes() must come
 * before runScene(), because the scene's import of the module is resolved against what was
 * registered.
 */
#include "hxplayermodule.h"

#include "hxaccountmanager.h"
#include "hxcoursenode.h"
#include "hxcoursesinfo.h"
#include "hxdataiomanager.h"
#include "hxdownloadlist.h"
#include "hxencoder.h"
#include "hxhistoryinfo.h"
#include "hxhomepageinfo.h"
#include "hxhomepagenewsitem.h"
#include "hxlearnrecorditem.h"
#include "hxlearnrecordlist.h"
#include "hxlessoninfo.h"
#include "hxlessoninfoitem.h"
#include "hxlessonnode.h"
#include "hxofflineplayer.h"
#include "hxplayervideoitem.h"
#include "hxplayervideolist.h"
#include "hxsettingsinfo.h"
#include "hxversion.h"

#include <hxqttranslations.h>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcMain, "Hx.Main")

namespace {

const char kUri[] = "HxQuick.OfflinePlayer";
// The kernel's factory captures nothing and runs only when the engine first needs the singleton,
// so the password waits here from registerTypes() until then.
QString g_linkPassword;

// QML can name such a type and use its enums and properties, but an attempt to create one there is
// an error; the instances come from C++.
template<class T> void registerUncreatable(const char *name)
{
    qmlRegisterUncreatableType<T>(kUri, 1, 0, name, QString());
}

} // namespace

namespace HxPlayerModule {

void registerTypes(const QString &linkPassword)
{
    g_linkPassword = linkPassword;
    qRegisterMetaType<HxCourseNode *>();
    qRegisterMetaType<HxHomepageNewsItem *>();
    qRegisterMetaType<HxLearnRecordItem *>();
    qRegisterMetaType<HxLessonNode *>();
    qRegisterMetaType<HxlessonInfoItem *>();
    qRegisterMetaType<HxPlayerVideoItem *>();
    qmlRegisterSingletonType<HxOfflinePlayer>(
        kUri, 1, 0, "HxKernel",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new HxOfflinePlayer(g_linkPassword, nullptr); });
    qmlRegisterSingletonType<HxVersion>(kUri, 1, 0, "HxVersion", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new HxVersion(nullptr);
    });
    registerUncreatable<HxHomepageInfo>("HxHomepageInfo");
    registerUncreatable<HxCoursesInfo>("HxCoursesInfo");
    registerUncreatable<HxHistoryInfo>("HxHistoryInfo");
    registerUncreatable<HxSettingsInfo>("HxSettingsInfo");
    registerUncreatable<HxAccountManager>("HxAccountManager");
    qmlRegisterSingletonType<HxDownloadList>(
        kUri, 1, 0, "HxDownload", [](QQmlEngine *, QJSEngine *) -> QObject * {
            HxDownloadList *list = HxDownloadList::instance();
            // The list is shared through instance() and not made for this engine. Without this the
            // engine would own the returned object and delete it when it is torn down.
            QQmlEngine::setObjectOwnership(list, QQmlEngine::CppOwnership);
            return list;
        });
    qmlRegisterType<HxPlayerVideoList>(kUri, 1, 0, "HxPlayerVideoList");
    qmlRegisterType<HxLearnRecordList>(kUri, 1, 0, "HxLearnRecordList");
    qmlRegisterType<HxLessonInfo>(kUri, 1, 0, "HxLessonInfo");
    qmlRegisterType<HxDataIOManager>(kUri, 1, 0, "HxDataIOManager");
}

int installTranslations(QCoreApplication *app)
{
    int installed = 0;
    // The order by name decides precedence: Qt asks the translator installed last first, so when
    // two of these files hold the same text, the one later in the alphabet wins.
    const QStringList files = QDir(QStringLiteral(":/translations")).entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        auto *translator = new QTranslator(app);
        if (!translator->load(QStringLiteral(":/translations/") + file)) {
            delete translator;
            continue;
        }
        if (QCoreApplication::installTranslator(translator)) {
            qCInfo(lcMain) << "Install Translator:" << file;
            ++installed;
        } else {
            qCWarning(lcMain) << "Install Translator Failed:" << file;
        }
    }
    if (!hxInstallQtTranslations())
        qCWarning(lcMain) << "Qt's own catalogue not found: its dialogs stay in English";
    return installed;
}

int runScene(const QUrl &scene)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../imports"));
    engine.load(scene);
    // load() returns nothing, so an empty list of root objects is the sign of failure. The -1 goes
    // back through main() as its result, and the event loop is not started.
    if (engine.rootObjects().isEmpty()) {
        qCDebug(lcMain) << "engine load error";
        return -1;
    }
    const int code = QCoreApplication::exec();
    for (int i = 0; i < 3; ++i)
        qCInfo(lcMain) << "C'est la vie (\uff1b\u00b4\u0434\uff40)=3";
    return code;
}

// main() sets this as the log file's text hook before it opens the log, so the hook is in place
// for the first line.
QString encipheredLogText(const QString &message)
{
    return hxEncode(message);
}

} // namespace HxPlayerModule
