// Stands in for the installed application: records where it was started and
// with which arguments into $HX_RECORD_FILE, one line each.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const char *path = std::getenv("HX_RECORD_FILE");
    if (!path)
        return 1;
    FILE *file = std::fopen(path, "a");
    if (!file)
        return 1;
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::fprintf(file, "run\ncwd=%s\nprogram=%s\n", cwd, argv[0]);
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "arg=%s\n", argv[i]);
    std::fclose(file);
    return 0;
}
