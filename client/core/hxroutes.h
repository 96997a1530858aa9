#pragma once

#include <QString>

class QObject;

// The bodies of the client's five routes, one per process (MvScheduler).
// Each returns the object that keeps its process going, or null when the
// route failed, which ends the process.
namespace HxRoutes {

QObject *core();
QObject *login();
QObject *ready();
QObject *liveCore();
QObject *cleanup();

// The ready and live-core routes bring the media libraries (the players,
// the live kernel) and the web engine, which the dynamic loader would
// otherwise resolve in every process of the program before main(). Their
// bodies are in modules of their own beside the program
// ("libMivonLiveTVRoute<Ready|LiveCore>.so"): ready() and liveCore() load the
// module in their own process and run its body, so the core and the login
// window's process start without them.
QObject *readyBody();
QObject *liveCoreBody();

// Installs every catalogue of `folder` ("*.qm", and the online view's
// "ReRaduVivuzu_da.ru", whose name does not say so); one that fails to load
// stays uninstalled without stopping the others. Returns how many loaded.
// The QML module "HxQuick.Teacher" of the login process, and of the ready
// process (the login types and the ready process's replicas).
void registerCommonTypes();
void registerReadyTypes();

int installTranslations(const QString &folder = QStringLiteral(":/translations"));

} // namespace HxRoutes
