// The field-effect dialog against the client core's field-effect source on a
// local node: what each click writes to the source, and how the cells follow
// the status the live core reports back. The plugin's classes are its own,
// so the test reads them through their properties.
#include <hxteacherhost.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QStringList g_log;
constexpr int CellStopped = 0;
constexpr int CellPlaying = 1;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_log << message;
    fprintf(stderr, "%s\n", qPrintable(message));
}

// Repeater cells are children of their item, not of the QObject tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class tst_HxFieldEffectDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickStartsAndSwitches();
    void clickOnThePlayingCellStops();
    void pausedIsNotPlaying();
    void soundEndedByItself();
    void clearStillOnItsWay();

private:
    void click(int row);
    QUrl soundUrl(const QString &key) const;
    QObject *item(int row) const;
    int playIndex() const;
    int playStatus(int row) const;
    void reportStatus(HxMediaPlayer::Status status);

    HxTeacherHost m_teacher;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_dialog;
    QObject *m_manager = nullptr;
};

void tst_HxFieldEffectDialog::initTestCase()
{
    qInstallMessageHandler(collect);
    qputenv("HX_ROOT_PATH", (qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows")).toUtf8());
    QVERIFY(m_teacher.start());
    HxTeacherHost::registerTypes();
    QTRY_VERIFY(HxFieldEffectReplica::instance() && HxFieldEffectReplica::instance()->isInitialized());
}

void tst_HxFieldEffectDialog::init()
{
    m_teacher.fieldEffect->setSource(QUrl());
    m_teacher.fieldEffect->setStatus(HxMediaPlayer::Stopped);
    QTRY_VERIFY(HxFieldEffectReplica::instance()->source().isEmpty());
    QTRY_COMPARE(HxFieldEffectReplica::instance()->status(), HxMediaPlayer::Stopped);
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
    QQmlComponent component(m_engine.get());
    component.setData("import HxQuick.FieldEffect 1.0\nHxFieldEffect {}", QUrl());
    m_dialog.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_dialog, qPrintable(component.errorString()));
    m_manager = m_dialog->property("manager").value<QObject *>();
    QVERIFY(m_manager);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QCOMPARE(m_dialog->width(), 430);
    QCOMPARE(m_dialog->height(), 225);
    QCOMPARE(m_dialog->title(), QStringLiteral("Field Effect"));
    g_log.clear();
}

void tst_HxFieldEffectDialog::cleanup()
{
    m_dialog.reset();
    m_engine.reset();
}

void tst_HxFieldEffectDialog::click(int row)
{
    QQuickItem *cell = findItem(m_dialog->contentItem(), QStringLiteral("cell%1").arg(row));
    QVERIFY(cell);
    const QPointF centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
    QTest::mouseClick(m_dialog.get(), Qt::LeftButton, {}, centre.toPoint());
}

QUrl tst_HxFieldEffectDialog::soundUrl(const QString &key) const
{
    return QUrl::fromLocalFile(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/Windows/effiectSound/")
                               + key + QStringLiteral(".mp3"));
}

QObject *tst_HxFieldEffectDialog::item(int row) const
{
    auto *model = m_manager->property("fieldEffectModel").value<QAbstractListModel *>();
    return model->data(model->index(row), model->roleNames().key("modelData")).value<QObject *>();
}

int tst_HxFieldEffectDialog::playIndex() const
{
    return m_manager->property("playIndex").toInt();
}

// The cells' own scale: Stopped 0, Playing 1.
int tst_HxFieldEffectDialog::playStatus(int row) const
{
    return item(row)->property("playStatus").toInt();
}

// What the live core's player reports, as it reaches the dialog's replica.
void tst_HxFieldEffectDialog::reportStatus(HxMediaPlayer::Status status)
{
    m_teacher.fieldEffect->setStatus(status);
    QTRY_COMPARE(HxFieldEffectReplica::instance()->status(), status);
}

void tst_HxFieldEffectDialog::clickStartsAndSwitches()
{
    click(0);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("flash")));
    QVERIFY(m_teacher.fieldEffect->source().toString().startsWith(QLatin1String("file:///")));
    QVERIFY(!m_teacher.fieldEffect->source().toString().startsWith(QLatin1String("file:////")));
    QCOMPARE(playIndex(), 0);
    QCOMPARE(playStatus(0), CellPlaying);
    reportStatus(HxMediaPlayer::Playing);

    click(5);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("dushenchuchang")));
    QCOMPARE(playIndex(), 5);
    QCOMPARE(playStatus(0), CellStopped);
    QCOMPARE(playStatus(5), CellPlaying);
}

// The replica's Playing is 2; clicking the playing cell stops it once, and
// the Stopped that follows does not stop a second time.
void tst_HxFieldEffectDialog::clickOnThePlayingCellStops()
{
    click(3);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("chenggong")));
    reportStatus(HxMediaPlayer::Playing);
    click(3);
    QTRY_VERIFY(m_teacher.fieldEffect->source().isEmpty());
    QCOMPARE(playIndex(), -1);
    QCOMPARE(playStatus(3), CellStopped);
    reportStatus(HxMediaPlayer::Stopped);
    QCOMPARE(g_log.filter(QStringLiteral("......stop audio player")).size(), 2);
}

// Paused is 1, the cells' own Playing: a click on the cell while the live
// core has paused is not a stop.
void tst_HxFieldEffectDialog::pausedIsNotPlaying()
{
    click(2);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("banjiang")));
    reportStatus(HxMediaPlayer::Paused);
    click(2);
    QTRY_VERIFY(!g_log.filter(QStringLiteral("....is stop self")).isEmpty());
    QCOMPARE(playIndex(), 2);
    QCOMPARE(playStatus(2), CellPlaying);
    QCOMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("banjiang")));
}

void tst_HxFieldEffectDialog::soundEndedByItself()
{
    click(8);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("huanhuguzhang")));
    reportStatus(HxMediaPlayer::Playing);
    // The live core's player reaches the end.
    reportStatus(HxMediaPlayer::Stopped);
    QTRY_COMPARE(playIndex(), -1);
    QCOMPARE(playStatus(8), CellStopped);
    QTRY_VERIFY(m_teacher.fieldEffect->source().isEmpty());
    // The same cell plays it again from the start.
    QSignalSpy sources(m_teacher.fieldEffect, &HxFieldEffectAdaptor::sourceChanged);
    click(8);
    QTRY_COMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("huanhuguzhang")));
    QCOMPARE(playStatus(8), CellPlaying);
}

// The live core holds a sound already and the teacher clicks that sound:
// the clear before each start is still on its way when the start looks at
// the replica, which then shows the old source. play() would find the
// source cleared; the URL is written again, so the sound plays.
void tst_HxFieldEffectDialog::clearStillOnItsWay()
{
    m_teacher.fieldEffect->setSource(soundUrl(QStringLiteral("gongxi")));
    QTRY_COMPARE(HxFieldEffectReplica::instance()->source(), soundUrl(QStringLiteral("gongxi")));
    QSignalSpy sources(m_teacher.fieldEffect, &HxFieldEffectAdaptor::sourceChanged);
    click(6);
    QTRY_COMPARE(sources.count(), 2);
    QCOMPARE(sources.at(0).at(0).toUrl(), QUrl());
    QCOMPARE(sources.at(1).at(0).toUrl(), soundUrl(QStringLiteral("gongxi")));
    QCOMPARE(m_teacher.fieldEffect->source(), soundUrl(QStringLiteral("gongxi")));
    QCOMPARE(playStatus(6), CellPlaying);
}

QTEST_MAIN(tst_HxFieldEffectDialog)
#include "tst_hxfieldeffectdialog.moc"
