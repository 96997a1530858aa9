#pragma once

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

// A QGuiApplication (offscreen unless a platform is chosen) and a temporary
// folder of the benchmark's own for the nodes' files.
struct WhiteboardBenchEnvironment
{
    WhiteboardBenchEnvironment(int &argc, char **argv)
        : app(offscreenUnlessChosen(argc), argv)
    {
        qputenv("HX_TEMP_PATH", temp.path().toUtf8());
    }

    static int &offscreenUnlessChosen(int &argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    qint64 bytes() const
    {
        qint64 total = 0;
        for (const QFileInfo &info : QDir(temp.path()).entryInfoList(QDir::Files))
            total += info.size();
        return total;
    }
    int files() const { return QDir(temp.path()).entryList(QDir::Files).size(); }

    QGuiApplication app;
    QTemporaryDir temp;
};
