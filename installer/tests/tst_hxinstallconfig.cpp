/*
 * Feeds small XML documents to the three parsers of HxInstallConfig and compares what its getters
 * answer. getters() is driven by a table: a row names the parser, the file content, one getter,
 * its expected text and, where wanted, a piece of the log. Two further slots check the
 * configuration built into the program's resources and what remains after a later parse has
 * failed. Log output is part of the expectations, because a failed parse otherwise shows only as
 * an empty string.
 */
#include "hxinstallconfig.h"

#include <hxtestlogcapture.h>

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

namespace {

using Getter = std::function<QString(const HxInstallConfig &)>;

// Maps a getter's name to the getter, so that data rows can hold plain strings and getters() can
// walk through the whole set. A new getter needs an entry here before a row can name it. The map
// is built on first use and shared by all rows.
const std::map<QString, Getter> &getterTable()
{
    static const std::map<QString, Getter> table {
        {"prefixDir", &HxInstallConfig::prefixDir},
        {"appName", &HxInstallConfig::appName},
        {"updateConfigFile", &HxInstallConfig::updateConfigFile},
        {"fileCheckConfig", &HxInstallConfig::fileCheckConfig},
        {"installConfig", &HxInstallConfig::installConfig},
        {"server", &HxInstallConfig::server},
        {"version", &HxInstallConfig::version},
        {"displayName", &HxInstallConfig::displayName},
        {"displayVersion", &HxInstallConfig::displayVersion},
        {"publisher", &HxInstallConfig::publisher},
        {"urlInfoAbout", &HxInstallConfig::urlInfoAbout},
        {"appLauncher", &HxInstallConfig::appLauncher},
        {"desktopLink", &HxInstallConfig::desktopLink},
        {"startDir", &HxInstallConfig::startDir},
        {"startLink", &HxInstallConfig::startLink},
        {"regeditDir", &HxInstallConfig::regeditDir},
        {"uninstall", &HxInstallConfig::uninstall},
        {"invokeRegedit", &HxInstallConfig::invokeRegedit},
    };
    return table;
}

// Holds two traps beside the ordinary values. <displayname> differs from <DisplayName> only in
// case and must not answer for it, and the second <Publisher> must lose to the first. The Chinese
// text checks that UTF-8 survives the parse.
const char kInstallConfig[]
    = "<config><execApp>"
      "<appName>Windows/MivonStudyDesk</appName>"
      "<appLauncher>Windows/MivonLauncher</appLauncher>"
      "<startDir>Mivon</startDir><startLink>Mivon Study</startLink>"
      "<desktopLink>Mivon Desk</desktopLink><regeditDir>MivonStudyDesk</regeditDir>"
      "<installDir>/opt/mivon</installDir><DisplayName>Mivon 学习</DisplayName>"
      "<uninstall>uninstall</uninstall><DisplayVersion>2.3.4</DisplayVersion>"
      "<URLInfoAbout>http://www.example.com/</URLInfoAbout><Publisher>Mivon</Publisher>"
      "<invokeRegedit>mivonstudy</invokeRegedit>"
      "<displayname>lower case</displayname><Publisher>second</Publisher>"
      "</execApp></config>";

// Laid out with line breaks and indentation, unlike the install document, so the parser also meets
// white space between the elements. The second <appName> must not replace the first.
const char kOnlineConfig[]
    = "<onlineConfig>\n  <prefixDir>Windows</prefixDir>\n  <appName>App</appName>\n"
      "  <updateConfigFile>config/update.xml</updateConfigFile>\n"
      "  <fileCheckConfig>config/fileCheckInfo.xml</fileCheckConfig>\n"
      "  <installConfig>config/installConfig.xml</installConfig>\n"
      "  <server>http://u.example/MivonStudyDeskOnlineUpdate/</server><appName>Second</appName>\n"
      "</onlineConfig>";

// The version is given twice, and here the last one counts: 2.5.0 and not 1.0. The other two
// documents work the opposite way, with the first of two elements answering.
const char kUpdate[] = "<updateInfo><version>1.0</version><forceVersion>0</forceVersion><infos>x</infos>"
                       "<version>2.5.0</version></updateInfo>";

} // namespace

class TestHxInstallConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getters_data();
    void getters();
    void builtInOnlineConfig();
    void failedParseKeepsEarlierElement();
};

// `kind` selects the parser. A null QByteArray as content means that no file is written, and an
// empty `logged` means that the log is not checked. Every row expects a string, since a getter
// answers with an empty one when its value or the whole document could not be read.
void TestHxInstallConfig::getters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logged");

    const QByteArray install(kInstallConfig);
    // This row also expects the log text that goes with a document in which execApp was found; the
    // following rows on the same document check the value only.
    QTest::newRow("appLauncher") << "install" << install << "appLauncher"
                                 << "Windows/MivonLauncher"
                                 << "find m_nExecAppElement";
    QTest::newRow("startDir") << "install" << install << "startDir"
                              << "Mivon"
                              << "";
    QTest::newRow("startLink") << "install" << install << "startLink"
                               << "Mivon Study"
                               << "";
    QTest::newRow("desktopLink") << "install" << install << "desktopLink"
                                 << "Mivon Desk"
                                 << "";
    QTest::newRow("regeditDir") << "install" << install << "regeditDir"
                                << "MivonStudyDesk"
                                << "";
    QTest::newRow("displayName, Chinese") << "install" << install << "displayName"
                                          << "Mivon 学习"
                                          << "";
    QTest::newRow("uninstall") << "install" << install << "uninstall"
                               << "uninstall"
                               << "";
    QTest::newRow("displayVersion") << "install" << install << "displayVersion"
                                    << "2.3.4"
                                    << "";
    QTest::newRow("urlInfoAbout") << "install" << install << "urlInfoAbout"
                                  << "http://www.example.com/"
                                  << "";
    QTest::newRow("publisher: first of two") << "install" << install << "publisher"
                                             << "Mivon"
                                             << "";
    QTest::newRow("invokeRegedit") << "install" << install << "invokeRegedit"
                                   << "mivonstudy"
                                   << "";
    // The counterpart to the full document: with only the lower-case element present, a lookup
    // that ignored case would answer "x".
    QTest::newRow("lower case does not answer") << "install"
                                                << QByteArray("<config><execApp><displayname>x</displayname>"
                                                              "</execApp></config>")
                                                << "displayName"
                                                << ""
                                                << "";
    // A correct root without execApp leaves the getter empty, and no particular log text is asked
    // for.
    QTest::newRow("no execApp") << "install" << QByteArray("<config><other/></config>") << "publisher"
                                << ""
                                << "";
    // execApp stands at the top here, with a Publisher inside it. The root name is checked first,
    // so the value does not answer although it is there.
    QTest::newRow("install: wrong root")
        << "install" << QByteArray("<execApp><Publisher>P</Publisher></execApp>") << "publisher"
        << ""
        << "error::xml root tag name not config";
    // The elements are never closed, so the XML reader rejects the text before any element can be
    // looked up.
    QTest::newRow("install: no parse") << "install" << QByteArray("<config><execApp>") << "publisher"
                                       << ""
                                       << "error::setContent fail";
    QTest::newRow("install: missing file") << "install" << QByteArray() << "publisher"
                                           << ""
                                           << "error:: open fail ";

    const QByteArray online(kOnlineConfig);
    // The prefix is returned ready to have a path appended: "Windows" becomes "Windows/". The rows
    // further down show the limits of this, where a prefix that ends in either kind of slash is
    // left alone.
    QTest::newRow("prefixDir gets a separator") << "online" << online << "prefixDir"
                                                << "Windows/"
                                                << "";
    QTest::newRow("appName: first of two") << "online" << online << "appName"
                                           << "App"
                                           << "";
    QTest::newRow("updateConfigFile") << "online" << online << "updateConfigFile"
                                      << "config/update.xml"
                                      << "";
    QTest::newRow("fileCheckConfig") << "online" << online << "fileCheckConfig"
                                     << "config/fileCheckInfo.xml"
                                     << "";
    QTest::newRow("installConfig") << "online" << online << "installConfig"
                                   << "config/installConfig.xml"
                                   << "";
    QTest::newRow("server") << "online" << online << "server"
                            << "http://u.example/MivonStudyDeskOnlineUpdate/"
                            << "";
    QTest::newRow("prefixDir with /")
        << "online" << QByteArray("<onlineConfig><prefixDir>Windows/</prefixDir></onlineConfig>")
        << "prefixDir"
        << "Windows/"
        << "";
    QTest::newRow("prefixDir with \\")
        << "online" << QByteArray("<onlineConfig><prefixDir>Windows\\</prefixDir></onlineConfig>")
        << "prefixDir"
        << "Windows\\"
        << "";
    // An empty prefix has to stay empty. With a separator added it would become "/", and a
    // relative path would turn into one from the root of the file system.
    QTest::newRow("prefixDir empty") << "online"
                                     << QByteArray("<onlineConfig><prefixDir></prefixDir></onlineConfig>")
                                     << "prefixDir"
                                     << ""
                                     << "";
    QTest::newRow("online: wrong root")
        << "online" << QByteArray("<config><server>s</server></config>") << "server"
        << ""
        << "error::xml root tag name not onlineConfig";
    QTest::newRow("online: no parse") << "online" << QByteArray("not xml") << "server"
                                      << ""
                                      << "HxInstallConfigPrivate::parseOnlineConfigXml error setContent fail";
    QTest::newRow("online: missing file") << "online" << QByteArray() << "server"
                                          << ""
                                          << "error:: open fail ";

    // The quotation marks in the log text come from qDebug's way of printing a QString, with a
    // space between the values. They belong to the text that is searched for.
    QTest::newRow("version: last of two")
        << "update" << QByteArray(kUpdate) << "version"
        << "2.5.0"
        << "HxInstallConfigPrivate::parseUpdateConfigXml \"forceVersion\" \"0\"";
    // A version inside the wrong root must not answer, even though the element itself has the
    // right name.
    QTest::newRow("update: wrong root")
        << "update" << QByteArray("<onlineConfig><version>1</version></onlineConfig>") << "version"
        << ""
        << "error::xml root tag name not updateInfo";
    QTest::newRow("update: no parse") << "update" << QByteArray("<updateInfo>") << "version"
                                      << ""
                                      << "HxInstallConfigPrivate::parseUpdateConfigXml error setContent fail";
    QTest::newRow("update: missing file") << "update" << QByteArray() << "version"
                                          << ""
                                          << "error:: open fail ";
}

void TestHxInstallConfig::getters()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, getter);
    QFETCH(QString, expected);
    QFETCH(QString, logged);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.xml"));
    // isNull(), not isEmpty(): only a default-constructed QByteArray stands for a missing file. An
    // empty but non-null one would still create a file. The block's end closes the file, so its
    // content is on disk before the parser opens it.
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    HxInstallConfig config;
    // Created before the parse, as the messages are written while parsing and could not be caught
    // afterwards.
    HxTestLogCapture catcher;
    if (kind == QLatin1String("install"))
        config.parseInstallConfigXml(path);
    else if (kind == QLatin1String("online"))
        config.parseOnlineConfigXml(path);
    else
        config.parseUpdateConfigXml(path);
    // at() throws for a name that is not in the table, so a misspelt row fails instead of passing
    // on an empty string.
    QCOMPARE(getterTable().at(getter)(config), expected);
    if (!logged.isEmpty())
        QVERIFY2(catcher.count(logged) > 0, qPrintable(catcher.text()));
    // Only the file that was read answers.
    for (const auto &entry : getterTable()) {
        // Only the update rows are checked this way. No online or install document has been read
        // there, so every getter except version() has to give an empty string, also when the
        // update file itself failed to parse.
        if (entry.first != getter && kind == QLatin1String("update"))
            QCOMPARE(entry.second(config), QString());
    }
}

void TestHxInstallConfig::builtInOnlineConfig()
{
    HxInstallConfig config;
    // The ":/" path reads from the Qt resources linked into the test, so this checks the
    // configuration as it is built in, with no file on disk involved.
    config.parseOnlineConfigXml(QStringLiteral(":/config/onlineConfig.xml"));
    // Expected with its trailing slash, whether the resource contains one or the getter added it.
    QCOMPARE(config.prefixDir(), QStringLiteral("Windows/"));
    QCOMPARE(config.appName(), QStringLiteral("MivonStudyDesk"));
    QCOMPARE(config.updateConfigFile(), QStringLiteral("config/update.xml"));
    QCOMPARE(config.fileCheckConfig(), QStringLiteral("config/fileCheckInfo.xml"));
    QCOMPARE(config.installConfig(), QStringLiteral("config/installConfig.xml"));
    // A text without a scheme, such as a bare folder name, can still be a valid relative QUrl. The
    // host is therefore checked too, and the message shows the configured text if either test
    // fails.
    const QUrl server(config.server());
    QVERIFY2(server.isValid() && !server.host().isEmpty(), qPrintable(config.server()));
    // The list decides what runs on the machine: it never travels in the clear.
    QCOMPARE(server.scheme(), QStringLiteral("https"));
    // Compared exactly, including the slash at the end.
    QCOMPARE(server.path(), QStringLiteral("/MivonStudyDeskOnlineUpdate/"));
}

void TestHxInstallConfig::failedParseKeepsEarlierElement()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kInstallConfig);
    // Closed explicitly because `file` lives until the end of the test, and buffered content might
    // otherwise not be on disk when the parser reads it.
    file.close();
    HxInstallConfig config;
    config.parseInstallConfigXml(good);
    // This parse fails on opening the file. It must leave the element from the first parse in
    // place, so a caller cannot tell the failure from the getters.
    config.parseInstallConfigXml(dir.filePath(QStringLiteral("missing.xml")));
    // "Mivon" is the first of the two publishers in the document, so the earlier answer is
    // unchanged in every respect.
    QCOMPARE(config.publisher(), QStringLiteral("Mivon"));
}

// Parsing needs no window, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestHxInstallConfig)
#include "tst_hxinstallconfig.moc"
