#pragma once

#include <QString>

class QCoreApplication;
class QUrl;

// What the entry point sets up besides the scene, shared with the tests so
// they drive the module exactly as the program registers it.
namespace HxPlayerModule {

// Registers "HxQuick.OfflinePlayer" 1.0. The HxKernel singleton is made
// with `linkPassword` (the password of a sign-in link, or empty).
void registerTypes(const QString &linkPassword);

// Installs a translator for every catalogue under ":/translations" (whatever
// its suffix); returns how many were installed.
int installTranslations(QCoreApplication *app);

// Loads the scene and runs the event loop: -1 ("engine load error") when
// the scene gives no root object, else the loop's exit code. Adds the
// program's "../imports" to the engine's import path.
int runScene(const QUrl &scene);

// What the log file line carries in place of the message.
QString encipheredLogText(const QString &message);

} // namespace HxPlayerModule
