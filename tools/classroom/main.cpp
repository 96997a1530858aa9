// hxclassroom: the local classroom stack for trying the client on one
// machine. It runs until SIGTERM or SIGINT and then stops its servers.
//
//   hxclassroom [--env-file <path>]
//
// The demo teacher's name is "demo" (HX_DEMO_TEACHER) and the pass code a
// fresh six-digit number (HX_DEMO_PASSCODE); a second teacher of the same
// room, who can take the live over, is "demo2" (HX_DEMO_TEACHER2,
// HX_DEMO_PASSCODE2). With --env-file, the client's settings are written
// there as shell assignments once everything runs, with the broker's port and
// a demo student's broker account for a simulated student.
#include "hxclassroom.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!write(s_signalPipe[1], &byte, 1);
}

void quitOnSignals()
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    auto *notifier
        = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    quitOnSignals();
    const QString teacher = qEnvironmentVariable("HX_DEMO_TEACHER", QStringLiteral("demo"));
    const QString passCode = qEnvironmentVariable(
        "HX_DEMO_PASSCODE", QString::number(QRandomGenerator::system()->bounded(100000, 1000000)));
    const QString teacher2 = qEnvironmentVariable("HX_DEMO_TEACHER2", QStringLiteral("demo2"));
    const QString passCode2 = qEnvironmentVariable(
        "HX_DEMO_PASSCODE2", QString::number(QRandomGenerator::system()->bounded(100000, 1000000)));
    HxClassroom classroom(teacher, passCode);
    classroom.addTeacher(teacher2, passCode2);
    if (!classroom.start()) {
        fprintf(stderr, "hxclassroom: %s\n", qPrintable(classroom.errorString()));
        return 1;
    }
    const QStringList arguments = app.arguments();
    const int envFile = arguments.indexOf(QStringLiteral("--env-file"));
    if (envFile > 0 && envFile + 1 < arguments.size()) {
        QFile file(arguments.at(envFile + 1));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        file.write(QStringLiteral("HX_WEB_BASE_URL='%1'\nHX_CLASSROOM_PROXY='%2'\nHX_DEMO_TEACHER='%3'\n"
                                  "HX_DEMO_PASSCODE='%4'\nHX_DEMO_ROOM='%5'\n"
                                  "export HX_CONVERT_HOST='%6'\nexport HX_TLS_CA_FILE='%7'\n"
                                  "HX_DEMO_TEACHER2='%8'\nHX_DEMO_PASSCODE2='%9'\n")
                       .arg(classroom.webBaseUrl(), classroom.proxyUrl(), teacher, passCode, classroom.room(),
                            classroom.convertHost(), classroom.caFile(), teacher2, passCode2)
                       .toUtf8());
        // For a simulated student (tools/classroom/hxstudent).
        const HxClassroom::Student student = classroom.students().first();
        file.write(QStringLiteral("export HX_RTC_SERVER_HOST='%1'\n").arg(classroom.rtcTopic()).toUtf8());
        file.write(QStringLiteral("HX_CLASSROOM_BROKER_PORT='%1'\nHX_DEMO_STUDENT='%2'\n"
                                  "HX_DEMO_STUDENT_NAME='%3'\nHX_DEMO_STUDENT_PASSWORD='%4'\n")
                       .arg(classroom.brokerPort())
                       .arg(student.id, student.nickname, student.password)
                       .toUtf8());
    }
    printf("classroom: web API %s, room %s\n", qPrintable(classroom.webBaseUrl()),
           qPrintable(classroom.room()));
    fflush(stdout);
    return app.exec();
}
