// Every text a teacher sees in the client, in Chinese: the staged program
// carries the whole catalogue set under ":/translations" (its UI routes
// install them before any plugin is loaded), and each text of the QML it
// loads (its own windows, the controls, the classroom plugins) and of its
// back-end objects has its Chinese form in the context the code uses.
#include <QDirIterator>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

class tst_ClientTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programCarriesEveryCatalogue();
    void everyQmlTextIsChinese_data();
    void everyQmlTextIsChinese();
    void backEndTexts_data();
    void backEndTexts();
};

static const QStringList catalogues
    = {"MivonLiveTV_zh.qm",     "HxAudioUtils_zh.qm", "HxImageViewer_zh.qm",   "HxQuickRegistration_zh.qm",
       "HxAnswerSheet_zh.qm",   "HxDetectDevice_zh.qm", "HxAppraise_zh.qm",    "HxWhiteboard_zh.qm",
       "HxQuickControls_zh.qm", "HxLuckyDraw_zh.qm",  "HxDesktopShare_zh.qm",  "HxScreenshot_zh.qm",
       "HxQuickTimer_zh.qm",    "HxFieldEffect_zh.qm", "ReRaduVivuzu_da.ru",   "HxChatRoom_zh.qm"};

void tst_ClientTranslations::initTestCase()
{
    // The client's catalogue as the build makes it, and the set this test
    // carries as every plugin does.
    auto *own = new QTranslator(this);
    QVERIFY(own->load(QStringLiteral(HX_CLIENT_CATALOGUE)));
    QCoreApplication::installTranslator(own);
    for (const QString &name : QDir(QStringLiteral(":/translations")).entryList(QDir::Files)) {
        auto *translator = new QTranslator(this);
        QVERIFY2(translator->load(QStringLiteral(":/translations/") + name), qPrintable(name));
        QCoreApplication::installTranslator(translator);
    }
}

// The resource compiler keeps each file name in UTF-16 (big endian) in the
// program's name table.
void tst_ClientTranslations::programCarriesEveryCatalogue()
{
    QFile program(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/MivonLiveTV"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    QStringList missing;
    for (const QString &name : catalogues) {
        QByteArray utf16;
        for (const QChar c : name)
            utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xff);
        if (!bytes.contains(utf16))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

void tst_ClientTranslations::everyQmlTextIsChinese_data()
{
    QTest::addColumn<QString>("folder");
    const QString top = qEnvironmentVariable("HX_SOURCE_DIR");
    QTest::newRow("client") << top + "/client/qml";
    QTest::newRow("controls") << top + "/platform/controls/qml";
    for (const char *module : {"AnswerSheet", "Appraise", "AudioUtils", "ChatRoom", "FieldEffect", "Frame",
                               "ImageViewer", "LuckyDraw", "OnlineView", "Registration", "Screenshot",
                               "TextEditor", "Timer", "Whiteboard"})
        QTest::newRow(module) << top + "/imports/HxQuick/" + module + "/qml";
}

void tst_ClientTranslations::everyQmlTextIsChinese()
{
    QFETCH(QString, folder);
    QVERIFY(QDir(folder).exists());
    const QRegularExpression text(QStringLiteral("qsTr\\(\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList untranslated;
    int texts = 0;
    QDirIterator files(folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        // Files that import the device-check or update modules are never
        // loaded by the client.
        if (source.contains(QLatin1String("import HxQuick.DetectDevice"))
            || source.contains(QLatin1String("import HxQuick.OnlineUpdateHandler")))
            continue;
        const QByteArray context = QFileInfo(file.fileName()).baseName().toUtf8();
        for (const QString &line : source.split(QLatin1Char('\n'))) {
            // What the event tracking logs is never shown.
            if (line.contains(QLatin1String("HxEventTracking")))
                continue;
            auto it = text.globalMatch(line);
            while (it.hasNext()) {
                QString english = it.next().captured(1);
                english.replace(QLatin1String("\\n"), QLatin1String("\n"))
                    .replace(QLatin1String("\\\""), QLatin1String("\""));
                // Nothing to translate: figures, marks, acronyms, Chinese.
                if (!english.contains(QRegularExpression(QStringLiteral("[a-z]"))))
                    continue;
                ++texts;
                const QString shown
                    = QCoreApplication::translate(context.constData(), english.toUtf8().constData());
                if (shown == english)
                    untranslated << QString::fromUtf8(context) + QLatin1Char('/') + english;
            }
        }
    }
    QVERIFY(texts > 0);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));
}

void tst_ClientTranslations::backEndTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    const auto row = [](const char *context, const char *source, const char *chinese) {
        QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(context, source)))
            << QString(context) << QString(source) << QString::fromUtf8(chinese);
    };
    // The mini apps of the footer's list.
    row("HxLiveConfig", "Appraise", "发起评价");
    row("HxLiveConfig", "Clicker", "答题器");
    row("HxLiveConfig", "Timer", "计时器");
    row("HxLiveConfig", "Signs", "签到");
    row("HxLiveConfig", "Effects", "音效");
    row("HxLiveConfig", "Lottery", "抽奖");
    row("HxLiveConfig", "ScreenShare", "屏幕共享");
    row("HxLiveConfig", "Whiting", "美颜");
    row("HxLiveConfig", "Audio", "音频");
    row("HxLiveConfig", "Video", "视频");
    // The countdown to the recording.
    row("HxLiveConfig", "class start is", "课程开始时间是");
    row("HxLiveConfig", "please begin on time", "，请准时授课");
    row("HxLiveConfig", "to reacording", "距自动录制还有");
    row("HxLiveConfig", "hour", "时");
    row("HxLiveConfig", "minute", "分");
    row("HxLiveConfig", "second", "秒");
    // The sign-in's own messages.
    row("HxTeacherKernel", "Pelease type the correct password", "请输入正确的密码");
    row("HxTeacherKernel", "Network is unstable, please try again later.", "网络不稳定，请稍后重试。");
}

void tst_ClientTranslations::backEndTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), chinese);
}

QTEST_GUILESS_MAIN(tst_ClientTranslations)
#include "tst_client_translations.moc"
