#ifndef HXCONTROLSTEST_H
#define HXCONTROLSTEST_H

#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>

// A QML engine that finds the staged HxQuick.Controls module and keeps every
// warning the engine reports, so a test can demand that there were none.
class HxControlsTestEngine : public QQmlEngine
{
public:
    HxControlsTestEngine()
    {
        addImportPath(qEnvironmentVariable("HX_STAGE_DIR") + QStringLiteral("/imports"));
        setOutputWarningsToStandardError(false);
        connect(this, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
            for (const QQmlError &e : list)
                warningList.append(e.toString());
        });
    }
    QStringList warningList;
};

#endif // HXCONTROLSTEST_H
