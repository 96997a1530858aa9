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

// Installs every catalogue of `folder` ("*.qm", and the online view's
// "ReRaduVivuzu_da.ru", whose name does not say so); one that fails to load
// stays uninstalled without stopping the others. Returns how many loaded.
// The QML module "HxQuick.Teacher" of the login process, and of the ready
// process (the login types and the ready process's replicas).
void registerCommonTypes();
void registerReadyTypes();

int installTranslations(const QString &folder = QStringLiteral(":/translations"));

} // namespace HxRoutes
