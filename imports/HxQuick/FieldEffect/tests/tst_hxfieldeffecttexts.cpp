// With the catalogue installed, as the client installs every catalogue of
// ":/translations", the sound names and the dialog's title are Chinese.
#include "hxfieldeffectitem.h"
#include "hxfieldeffectmanager.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

class tst_HxFieldEffectTexts : public QObject
{
    Q_OBJECT

private slots:
    void chineseNames();
};

void tst_HxFieldEffectTexts::chineseNames()
{
    QTranslator translator;
    // A missing catalogue ends the test here, before the names are compared.
    QVERIFY(translator.load(QStringLiteral(":/translations/HxFieldEffect_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    const QStringList names = {"闪亮登场", "乌鸦飞过", "颁奖",     "成功",   "倒计时", "赌神出场",
                               "恭喜",     "哈哈",     "欢呼鼓掌", "快乐曲", "上下课", "失败"};
    // The manager is made after the translator is installed, so the names come out Chinese whether
    // they are looked up at construction or at reading.
    HxFieldEffectManager manager;
    QAbstractListModel *model = manager.fieldEffectModel();
    const int role = model->roleNames().key("modelData");
    // Names are compared by position, so the expected list must keep the model's order: row 0 is
    // 闪亮登场 and row 11 is 失败.
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(model->data(model->index(row), role).value<HxFieldEffectItem *>()->name(), names[row]);
    QCOMPARE(QCoreApplication::translate("HxFieldEffect", "Field Effect"), QStringLiteral("现场音效"));
}

QTEST_GUILESS_MAIN(tst_HxFieldEffectTexts)
#include "tst_hxfieldeffecttexts.moc"
