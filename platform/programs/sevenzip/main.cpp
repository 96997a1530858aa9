// "7z.exe": the archive tool the client starts by full path to unpack the
// conversion service's archives. It hands its arguments unchanged to p7zip's
// 7z and ends with its exit code.
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (tool.isEmpty()) {
        std::fprintf(stderr, "7z.exe: p7zip's 7z is not installed\n");
        return 2;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(tool, app.arguments().mid(1));
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return 2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 2;
}
