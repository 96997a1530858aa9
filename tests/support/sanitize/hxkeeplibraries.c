/* Preloaded by hxtest-run.sh into the tests of a sanitizer build (and the
 * programs they start). Libraries stay loaded until the process ends, so the
 * leak report at exit still names the frames of a library that was unloaded
 * (Qt unloads its GL integration, and with it Mesa and LLVM): a leak inside a
 * system library can then be waived by that library's name, and is never
 * mistaken for one of ours. Built without sanitizers, for it is also loaded
 * into the peers the tests start (nginx, mosquitto, ffmpeg).
 */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
