// Every staged QML module as an engine loads it: the plugin's metadata, its
// qmldir, and each type its registerTypes gives QML, by kind. Types are only
// compiled, never made: what a type does is its module's own tests' business.
#include <QJsonObject>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>
#include <qqml.h>

// Data-driven: registrations_data() has one row for each module and registrations() runs once per
// row, so a module that fails does not keep the others from being checked. A new module needs a
// row here; one without a row is not noticed.
class tst_QmlModules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registrations_data();
    void registrations();

private:
    // "import <uri> 1.0\n<type> {}\n", compiled in `engine`.
    static bool compiles(QQmlEngine &engine, const QString &uri, const QString &type, QString *error);

    // The imports folder below HX_STAGE_DIR, set once in initTestCase. Plugin files, qmldir files
    // and the engine's import path all start from it.
    QString m_imports;
};

void tst_QmlModules::initTestCase()
{
    m_imports = qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports");
    // A failure in initTestCase keeps the other slots from running, so a wrong stage folder shows
    // as one clear error instead of one for each module.
    QVERIFY(QFileInfo(m_imports).isDir());
}

// True when the snippet compiles. Since *error is overwritten at each call, it holds the text of
// the latest compile only and is empty after a success.
bool tst_QmlModules::compiles(QQmlEngine &engine, const QString &uri, const QString &type, QString *error)
{
    QQmlComponent component(&engine);
    // For Timer and QtObject the text is "import QtQml 2.12", "import HxQuick.Timer 1.0",
    // "QtObject {}". QtQml is there to supply QtObject, for the check that needs the import and no
    // type of the module. The two-argument arg() replaces both places in one pass.
    component.setData(QStringLiteral("import QtQml 2.12\nimport %1 1.0\n%2 {}\n").arg(uri, type).toUtf8(),
                      QUrl());
    *error = component.errorString();
    // Read straight after setData(), with no event loop in between, so a component that is still
    // loading would count as failed.
    return component.isReady();
}

void tst_QmlModules::registrations_data()
{
    // Names and types must match the QFETCH lines of registrations(), and each row must stream its
    // values in this order. The three lists sort types by kind: those usable as an element, those
    // registered but refused as an element, and singletons. A kind the module does not have needs
    // an empty list, not a gap.
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("creatable");
    QTest::addColumn<QStringList>("uncreatable");
    QTest::addColumn<QStringList>("singletons");

    // Each kind is present here: handlers and messages can be elements, HxAnswerData is known to
    // QML but cannot be written as one, and HxAnswerKernel is a singleton.
    QTest::newRow("AnswerSheet") << "AnswerSheet"
                                 << "HxQuickAnswerSheetPlugin"
                                 << QStringList {"HxHttpHandler",
                                                 "HxAddQuestionMessageInterface",
                                                 "HxEndQuestionMessageInterface",
                                                 "HxAddAnswerMessageInterface",
                                                 "HxAnswerDataHandler",
                                                 "HxSortFilterProxyModel"}
                                 << QStringList {"HxAnswerData"} << QStringList {"HxAnswerKernel"};
    // HxHttpHandler is also in the rows of AnswerSheet and LuckyDraw. Each module has to register
    // it under its own uri, since the snippet imports no other module of this family.
    QTest::newRow("Appraise") << "Appraise"
                              << "HxQuickAppraisePlugin"
                              << QStringList {"HxHttpHandler", "HxStartMessageInterface"} << QStringList {}
                              << QStringList {};
    // Two names of one pattern fall into different kinds: HxCameraDeviceInfo can be an element,
    // HxAudioDeviceInfo cannot.
    QTest::newRow("AudioUtils") << "AudioUtils"
                                << "HxQuickAudioUtilsPlugin" << QStringList {"HxCameraDeviceInfo"}
                                << QStringList {"HxAudioDeviceInfo"}
                                << QStringList {"HxCamera2", "HxAudioUtils"};
    // The data types whose names end in ListViewData cannot be elements, while the ListViewHandler
    // types and those named HxGet can. HxSortFilterProxyModel is registered by AnswerSheet as
    // well.
    QTest::newRow("ChatRoom") << "ChatRoom"
                              << "HxQuickChatRoomPlugin"
                              << QStringList {"HxDiscussListViewHandler",
                                              "HxQuestionAnswerListViewHandler",
                                              "HxAnnouncementListViewHandler",
                                              "HxStudentListViewHandler",
                                              "HxTeacherListViewHandler",
                                              "HxStudentMessageInterface",
                                              "HxTeacherMessageInterface",
                                              "HxQuestionMessageInterface",
                                              "HxAnswerMessageInterface",
                                              "HxCreateAnnouncementMessageInterface",
                                              "HxDeleteAnnouncementMessageInterface",
                                              "HxBanOneMessageInterface",
                                              "HxOustMessageInterface",
                                              "HxBanAllMessageInterface",
                                              "HxSpeakIntervalMessageInterface",
                                              "HxBanQuestionMessageInterface",
                                              "HxNicknameUpdateMessageInterface",
                                              "HxLoginMessageInterface",
                                              "HxLogoutMessageInterface",
                                              "HxExchangeMicrophoneMessageInterface",
                                              "HxCallMessageInterface",
                                              "HxHandsupMessageInterface",
                                              "HxGetAnnouncementData",
                                              "HxGetQuestionData",
                                              "HxGetMemberListData",
                                              "HxGetBanAllData",
                                              "HxGetSpeakIntervalData",
                                              "HxGetBanQuestionData",
                                              "HxGetBaseTime",
                                              "HxSortFilterProxyModel"}
                              << QStringList {"HxDiscussListViewData", "HxQuestionListViewData",
                                              "HxAnswerListViewData",  "HxAnnouncementListViewData",
                                              "HxStudentListViewData", "HxTeacherListViewData",
                                              "HxActivePusherInfo"}
                              << QStringList {"HxShortcutSetting", "HxChatKernel"};
    // HxEventTrackingScope and HxEventTracking differ by one word but also in kind: the first is
    // an uncreatable type, the second a singleton.
    QTest::newRow("Controls") << "Controls"
                              << "HxQuickControlsPlugin"
                              << QStringList {"HxFramelessHelper", "HxWindowLoader"}
                              << QStringList {"HxEventTrackingScope"}
                              << QStringList {"HxControls", "HxTopAlertsCall", "HxEventTracking", "HxStyle"};
    // QtQuick has a type of this name too. The snippet imports only QtQml and the module, so it
    // compiles only if the module itself provides the name.
    QTest::newRow("Effects") << "Effects"
                             << "HxQuickEffectsPlugin" << QStringList {"ShaderEffectSource"} << QStringList {}
                             << QStringList {};
    QTest::newRow("FieldEffect") << "FieldEffect"
                                 << "HxQuickFieldEffectPlugin" << QStringList {"HxFieldEffectManager"}
                                 << QStringList {} << QStringList {};
    // The two file dialogs are listed for Screenshot as well, and each plugin must register them
    // for its own uri.
    QTest::newRow("ImageViewer") << "ImageViewer"
                                 << "HxQuickImageViewerPlugin"
                                 << QStringList {"HxImageHandler", "HxFileOpenDialog", "HxFileSaveDialog"}
                                 << QStringList {} << QStringList {};
    QTest::newRow("LiveStream") << "LiveStream"
                                << "HxQuickLiveStreamPlugin"
                                << QStringList {"HxAudioCapturerWebRtc", "HxAudioCapturerSdk",
                                                "HxAudioCapturer",       "HxAudioMixer",
                                                "HxVideoCapturer",       "HxPushStream",
                                                "HxPullStream",          "HxAudioPlayer",
                                                "HxVideoPlayer",         "HxMemorySource"}
                                << QStringList {} << QStringList {};
    // HxLogData is refused as an element, while HxLogDataHandler and HxLogDataHandlerList are
    // accepted. The longer names do not share its kind.
    QTest::newRow("LuckyDraw") << "LuckyDraw"
                               << "HxQuickLuckyDrawPlugin"
                               << QStringList {"HxHttpHandler",         "HxStartMessageInterface",
                                               "HxEndMessageInterface", "HxCancelMessageInterface",
                                               "HxLogDataHandler",      "HxLogDataHandlerList"}
                               << QStringList {"HxLogData"} << QStringList {"HxKernel"};
    QTest::newRow("OnlineView") << "OnlineView"
                                << "HxQuickOnlineViewPlugin" << QStringList {"HxOnlineDocs"}
                                << QStringList {"HxOnlineDocsInfo", "HxOnlinePageInfo"} << QStringList {};
    QTest::newRow("Registration") << "Registration"
                                  << "HxQuickRegistrationPlugin" << QStringList {"HxRegistrationObj"}
                                  << QStringList {} << QStringList {};
    QTest::newRow("Screenshot") << "Screenshot"
                                << "HxQuickScreenshotPlugin"
                                << QStringList {"HxSizer",         "HxAmplifier",  "HxCapturer",
                                                "HxDrawBoard",     "HxBackground", "HxFileOpenDialog",
                                                "HxFileSaveDialog"}
                                << QStringList {} << QStringList {};
    QTest::newRow("TextEditor") << "TextEditor"
                                << "HxQuickTextEditorPlugin" << QStringList {"HxTextDocument"}
                                << QStringList {} << QStringList {};
    // Nothing here can be an element, so the QtObject snippet is the only one that has to compile;
    // the singleton is then looked up by its registration.
    QTest::newRow("Timer") << "Timer"
                           << "HxQuickTimerPlugin" << QStringList {} << QStringList {}
                           << QStringList {"HxTimerManager"};
    // HxWhiteboardProperties is uncreatable, unlike HxWhiteboardItemProperties and
    // HxWhiteboardTextProperties.
    QTest::newRow("Whiteboard") << "Whiteboard"
                                << "HxQuickWhiteboardPlugin"
                                << QStringList {"HxWhiteboardItem",
                                                "HxWhiteboardSelectEditLayer",
                                                "HxWhiteboardPencilEditLayer",
                                                "HxWhiteboardHighlighterEditLayer",
                                                "HxWhiteboardEraserEditLayer",
                                                "HxWhiteboardArrowEditLayer",
                                                "HxWhiteboardEllipseEditLayer",
                                                "HxWhiteboardRectangleEditLayer",
                                                "HxWhiteboardLineSegmentEditLayer",
                                                "HxWhiteboardTextEditLayer",
                                                "HxWhiteboardEditViewBase",
                                                "HxWhiteboardItemViewBase",
                                                "HxWhiteboardToolViewBase",
                                                "HxWhiteboardItemProperties",
                                                "HxWhiteboardTextProperties"}
                                << QStringList {"HxWhiteboardNode", "HxWhiteboardNodeView",
                                                "HxWhiteboardSelectedEdit", "HxWhiteboardProperties"}
                                << QStringList {};
}

// Goes from the outside in: first the plugin's metadata and the qmldir, read as plain files, then
// the import and the types in an engine. A module that is staged wrongly thus fails at the file
// concerned, before a less direct QML error.
void tst_QmlModules::registrations()
{
    QFETCH(QString, module);
    QFETCH(QString, className);
    QFETCH(QStringList, creatable);
    QFETCH(QStringList, uncreatable);
    QFETCH(QStringList, singletons);

    // For OnlineView the uri is HxQuick.OnlineView, the folder ends in /HxQuick/OnlineView and the
    // library is hxquickonlineviewplugin, in the file libhxquickonlineviewplugin.so. Only the
    // library name is in lower case; uri and folder keep the module's spelling, which matters on a
    // case-sensitive file system.
    const QString uri = QStringLiteral("HxQuick.") + module;
    const QString folder = m_imports + QStringLiteral("/HxQuick/") + module;
    const QString library = QStringLiteral("hxquick") + module.toLower() + QStringLiteral("plugin");

    QPluginLoader loader(folder + QStringLiteral("/lib") + library + QStringLiteral(".so"));
    // Reading the metadata does not load the library, so no code of the plugin has run yet. If the
    // file is missing the object is empty, and the comparison of the IID fails.
    const QJsonObject meta = loader.metaData();
    QCOMPARE(meta.value("IID").toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
    QCOMPARE(meta.value("className").toString(), className);
    // Filled only when a plugin names a JSON file in Q_PLUGIN_METADATA; these plugins must not
    // carry one.
    QVERIFY(meta.value("MetaData").toObject().isEmpty());

    QFile qmldir(folder + QStringLiteral("/qmldir"));
    QVERIFY(qmldir.open(QIODevice::ReadOnly));
    // Compared byte for byte, so an extra line, another order or a missing final newline fails.
    // The plugin line has the bare name, without lib and .so, which the engine adds for the
    // platform.
    QCOMPARE(qmldir.readAll(), QStringLiteral("module %1\nplugin %2\n").arg(uri, library).toUtf8());

    // A new engine for each row, so the import path and loaded components of one module do not
    // carry over. Type registrations do stay, since they belong to the process; the lookups below
    // therefore always name the module's uri.
    QQmlEngine engine;
    engine.addImportPath(m_imports);
    QString error;
    // The import alone loads the plugin and runs its registerTypes.
    QVERIFY2(compiles(engine, uri, QStringLiteral("QtObject"), &error), qPrintable(error));
    // The message puts the type's name before the QML error, as one row can hold many types.
    for (const QString &type : creatable)
        QVERIFY2(compiles(engine, uri, type, &error), qPrintable(type + QLatin1String(": ") + error));
    for (const QString &type : uncreatable) {
        // A failed compile alone proves little, because a misspelt or unregistered name fails too.
        // The lookup that follows tells the cases apart: qmlTypeId gives -1 for a name unknown
        // under this uri and version.
        QVERIFY2(!compiles(engine, uri, type, &error), qPrintable(type));
        QVERIFY2(qmlTypeId(qPrintable(uri), 1, 0, qPrintable(type)) >= 0, qPrintable(type));
    }
    // A singleton is no element, and is not made by looking at its registration.
    for (const QString &type : singletons) {
        // The lookup finds something only because the QtObject snippet has already made the engine
        // load the plugin; registrations do not exist before that.
        QVERIFY2(qmlTypeId(qPrintable(uri), 1, 0, qPrintable(type)) >= 0, qPrintable(type));
        QVERIFY2(!compiles(engine, uri, type, &error), qPrintable(type));
    }
}

QTEST_MAIN(tst_QmlModules)
#include "tst_qmlmodules.moc"
