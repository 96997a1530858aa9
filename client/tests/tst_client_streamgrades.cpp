// The stream window's network and system grades, run by the QML engine from
// the window's own script, against the tables of what the teacher sees.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// Each test row becomes a JavaScript expression that a fresh QML engine evaluates, and the result
// is compared with the row's expected value. The _data slots fill the tables, Qt Test runs the
// slot of the same name once per row, and both test slots go through call(). The engine lives only
// for one call, so no state passes from row to row.
class tst_ClientStreamGrades : public QObject
{
    Q_OBJECT

private slots:
    void networkGrade_data();
    void networkGrade();
    void systemGrade_data();
    void systemGrade();

private:
    QVariant call(const QString &expression);
};

// The expression becomes the binding of a var property in a one-object document, so creating that
// object evaluates it. On failure the returned variant is invalid; as a string it is empty and
// matches no grade.
QVariant tst_ClientStreamGrades::call(const QString &expression)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    const QString script = QStringLiteral(HX_CLIENT_QML_DIR "/StreamWindow/HxStreamGrades.js");
    // The document itself has no URL, so the script is imported by an absolute file URL.
    // Expressions must reach its functions through the Grades qualifier.
    component.setData(QStringLiteral("import QtQml 2.15\nimport \"%1\" as Grades\n"
                                     "QtObject { property var value: %2 }")
                          .arg(QUrl::fromLocalFile(script).toString(), expression)
                          .toUtf8(),
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    if (!object) {
        qWarning() << component.errorString();
        return {};
    }
    return object->property("value");
}

void tst_ClientStreamGrades::networkGrade_data()
{
    QTest::addColumn<bool>("activePush");
    QTest::addColumn<QSize>("resolution");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("colour");
    const QString best = "#8ac923", good = "#ffbf42", poor = "#de3b38";
    // Without a push even 0 fps grades as Best, so the frame rate counts only while pushing.
    QTest::newRow("not pushing, 0 fps") << false << QSize(1280, 720) << 0 << "Best" << best;
    // Neighbouring rates pin both borders at 1280x720: 11 is Poor and 12 Good, 29 is Good and 30
    // Best.
    QTest::newRow("720p 11 fps") << true << QSize(1280, 720) << 11 << "Poor" << poor;
    QTest::newRow("720p 12 fps") << true << QSize(1280, 720) << 12 << "Good" << good;
    QTest::newRow("720p 13 fps") << true << QSize(1280, 720) << 13 << "Good" << good;
    QTest::newRow("720p 29 fps") << true << QSize(1280, 720) << 29 << "Good" << good;
    QTest::newRow("720p 30 fps") << true << QSize(1280, 720) << 30 << "Best" << best;
    // At 1278x718 the borders lie lower: Good starts at 8 and Best at 14.
    QTest::newRow("high 7 fps") << true << QSize(1278, 718) << 7 << "Poor" << poor;
    QTest::newRow("high 8 fps") << true << QSize(1278, 718) << 8 << "Good" << good;
    QTest::newRow("high 13 fps") << true << QSize(1278, 718) << 13 << "Good" << good;
    QTest::newRow("high 14 fps") << true << QSize(1278, 718) << 14 << "Best" << best;
    // These rows sample the inside of each band, not its borders.
    QTest::newRow("540p 5 fps") << true << QSize(960, 540) << 5 << "Poor" << poor;
    QTest::newRow("540p 9 fps") << true << QSize(960, 540) << 9 << "Good" << good;
    QTest::newRow("540p 13 fps") << true << QSize(960, 540) << 13 << "Best" << best;
    QTest::newRow("360p 6 fps") << true << QSize(640, 360) << 6 << "Good" << good;
    QTest::newRow("360p 10 fps") << true << QSize(640, 360) << 10 << "Best" << best;
    // A size outside the graded ones is Best even at 1 fps.
    QTest::newRow("other size, 1 fps") << true << QSize(800, 600) << 1 << "Best" << best;
}

void tst_ClientStreamGrades::networkGrade()
{
    QFETCH(bool, activePush);
    QFETCH(QSize, resolution);
    QFETCH(int, fps);
    QFETCH(QString, grade);
    QFETCH(QString, colour);
    // The bool is spelled as a JavaScript literal; the row "720p 12 fps" gives "true, 1280, 720,
    // 12".
    const QString args = QStringLiteral("%1, %2, %3, %4")
                             .arg(activePush ? "true" : "false")
                             .arg(resolution.width())
                             .arg(resolution.height())
                             .arg(fps);
    QCOMPARE(call(QStringLiteral("Grades.networkGrade(%1)").arg(args)).toString(), grade);
    QCOMPARE(call(QStringLiteral("Grades.gradeColor(Grades.networkGrade(%1))").arg(args)).toString(), colour);
}

void tst_ClientStreamGrades::systemGrade_data()
{
    QTest::addColumn<int>("cpu");
    QTest::addColumn<int>("ram");
    QTest::addColumn<int>("disk");
    QTest::addColumn<bool>("normal");
    QTest::newRow("all low") << 10 << 10 << 10 << true;
    // One load is raised at a time with the others at 0, so a single one is enough to fail: cpu
    // turns at 80, disk only at 90.
    QTest::newRow("cpu 79") << 79 << 0 << 0 << true;
    QTest::newRow("cpu 80") << 80 << 0 << 0 << false;
    QTest::newRow("ram 80") << 0 << 80 << 0 << false;
    QTest::newRow("disk 89") << 0 << 0 << 89 << true;
    QTest::newRow("disk 90") << 0 << 0 << 90 << false;
}

void tst_ClientStreamGrades::systemGrade()
{
    QFETCH(int, cpu);
    QFETCH(int, ram);
    QFETCH(int, disk);
    QFETCH(bool, normal);
    QCOMPARE(call(QStringLiteral("Grades.systemFine(%1, %2, %3)").arg(cpu).arg(ram).arg(disk)).toBool(), normal);
}

QTEST_GUILESS_MAIN(tst_ClientStreamGrades)
#include "tst_client_streamgrades.moc"
