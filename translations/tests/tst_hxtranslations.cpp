// The catalogue set as its carriers see it: every name under
// ":/translations", each a catalogue QTranslator accepts, and the texts of
// the modules built so far with their Chinese forms.
#include <hxqttranslations.h>

#include <QDir>
#include <QTest>
#include <QTranslator>

// The tests with a local QTranslator leave the application untouched. qtsOwnDialogsSpeakChinese()
// installs one that stays for the rest of the process, so a test added after it would see Qt's
// texts in Chinese.
class tst_HxTranslations : public QObject
{
    Q_OBJECT

private slots:
    void carriesTheFifteenCatalogues();
    void eachCatalogueLoads_data();
    void eachCatalogueLoads();
    void answerSheetTexts_data();
    void answerSheetTexts();
    void qtsOwnDialogsSpeakChinese();
};

// Feeds both the listing test and the loading test, so a new catalogue needs only its name added
// here.
static const QStringList catalogues
    = {"HxAnswerSheet_zh.qm",  "HxAppraise_zh.qm",     "HxAudioUtils_zh.qm",    "HxChatRoom_zh.qm",
       "HxDesktopShare_zh.qm", "HxDetectDevice_zh.qm", "HxFieldEffect_zh.qm",   "HxImageViewer_zh.qm",
       "ReRaduVivuzu_da.ru",   "HxLuckyDraw_zh.qm",    "HxQuickControls_zh.qm", "HxQuickRegistration_zh.qm",
       "HxQuickTimer_zh.qm",   "HxScreenshot_zh.qm",   "HxWhiteboard_zh.qm"};

void tst_HxTranslations::carriesTheFifteenCatalogues()
{
    QStringList expected = catalogues;
    expected.sort();
    // Compares whole lists: a surplus file fails as surely as a missing one. The copy is sorted
    // because entryList() returns its names sorted.
    QCOMPARE(QDir(":/translations").entryList(QDir::Files, QDir::Name), expected);
}

void tst_HxTranslations::eachCatalogueLoads_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : catalogues)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_HxTranslations::eachCatalogueLoads()
{
    QFETCH(QString, name);
    QTranslator translator;
    QVERIFY(translator.load(":/translations/" + name));
    // language() comes from inside the catalogue, not from its file name: HxAppraise_zh.qm has to
    // say "zh_CN".
    QCOMPARE(translator.language(), QStringLiteral("zh_CN"));
}

void tst_HxTranslations::answerSheetTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("chinese");
    const auto row = [](const char *context, const char *source, const char *chinese) {
        // The context is part of the row name because a source text can repeat: "yes" stands under
        // both HxHttpHandler and HxJudgeQuestion.
        QTest::newRow(qPrintable(QStringLiteral("%1/%2").arg(context, source)))
            << QString(context) << QString(source) << QString::fromUtf8(chinese);
    };
    row("HxHttpHandler", "yes", "是");
    row("HxHttpHandler", "no", "否");
    row("HxAnswerSheet", "answer sheet", "答题");
    // Source texts are lookup keys and must match the catalogue letter for letter, "selet"
    // included; a changed letter finds no translation.
    row("HxQuestion", "please selet the right answer", "请点击选项设置题目正确答案");
    row("HxQuestion", "true-false question", "判断题");
    row("HxChoiceQuestion", "right answer:", "正确答案：");
    row("HxTimeLimit", "set a time limit:", "题目限时：");
    row("HxTimeLimit", "no limit time", "不限时");
    row("HxJudgeQuestion", "yes", "是");
    row("HxAnswerLines", "person", "人");
    row("HxChoiceQuestionStart", "(", "（");
    row("HxChoiceQuestionStart", "student start answer", "学生答题中");
    row("HxChoiceQuestionFinish", "student finish answer", "答题已结束");
    row("HxChoiceQuestionDetail", "return to finish", "答题概览");
    row("HxTableView", "use time", "用时");
    row("HxLoading", "loading failed,please restart later", "加载失败，请稍后重试");
    row("HxLoading", "restart loading", "重新加载");
}

void tst_HxTranslations::answerSheetTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, chinese);
    QTranslator translator;
    QVERIFY(translator.load(":/translations/HxAnswerSheet_zh.qm"));
    // translate() gives an empty string for an unknown context or text, so a missing entry fails
    // here instead of falling back to the English source.
    QCOMPARE(translator.translate(qPrintable(context), qPrintable(source)), chinese);
}

// The programs' file dialogs and message boxes are Qt's own: their labels
// and buttons come from Qt's catalogue, not from ours.
void tst_HxTranslations::qtsOwnDialogsSpeakChinese()
{
    // Untranslated at first, which proves that the Chinese below comes from
    // hxInstallQtTranslations() and was not there already.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QVERIFY2(hxInstallQtTranslations(), "Qt's Chinese catalogue is not installed");
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("查找范围："));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Files of type:"), QString::fromUtf8("文件类型："));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));
}

QTEST_GUILESS_MAIN(tst_HxTranslations)
#include "tst_hxtranslations.moc"
