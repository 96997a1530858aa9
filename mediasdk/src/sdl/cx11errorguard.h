#ifndef CX11ERRORGUARD_H
#define CX11ERRORGUARD_H

// A caller may destroy its window at any moment, also between the check
// before a picture and SDL's drawing of it. Xlib reports the failed request
// to the process-wide error handler, whose default ends the process. While a
// window is drawn into, its id is held here, and an error handler of ours,
// put in front of whatever handler the process has (SDL's, the host's),
// swallows the errors about that window only; every other error goes on to
// the handler that was there before.
//
// SDL puts back the handler it found when its video subsystem quits, so
// Hold() puts the guard in front again whenever it is not.
namespace CX11ErrorGuard {

void Hold(unsigned long window);
void Release(unsigned long window);

} // namespace CX11ErrorGuard

#endif // CX11ERRORGUARD_H
