/*
 * Formats log lines and sends each to one of two places. With a callback set, the line goes there
 * whatever its level and "log.conf" is not read; otherwise the settings are read anew, the level
 * is checked against the mask and the line is appended to the log file. The settings, the open
 * file and the callback pair are shared by all threads and guarded by logLock. The file is opened
 * by the first line that needs it and stays open until CloseLogFile.
 */
#include "sdklog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace {

// Longest message of a line: in the file, and in the text handed to the
// callback (which carries no time prefix).
constexpr int FileMessageLength = 1020;
constexpr int CallbackMessageLength = 1013;

std::mutex logLock;
CLogSettings settings;
std::string openPath;
FILE *logFile = nullptr;
HX_CALLBACK_LOG logCallback = nullptr;
void *logUser = nullptr;

std::string workingFolder()
{
    char cwd[512];
    if (!getcwd(cwd, sizeof cwd))
        return ".";
    return cwd;
}

std::string localDate()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char date[32];
    strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

unsigned char maskOf(const char *word)
{
    if (!strcmp(word, "INF"))
        return LOGLEVEL_INF;
    if (!strcmp(word, "DEBUGG"))
        return LOGLEVEL_DEBUGG;
    if (!strcmp(word, "ERRORR"))
        return LOGLEVEL_ERRORR;
    if (!strcmp(word, "NONE"))
        return 0;
    // An unknown word or a missing "level=" line sets every bit, so no level that fits a byte is
    // held back.
    return 255;
}

const char *levelName(int level)
{
    switch (level) {
    case LOGLEVEL_INF:
        return "INF";
    case LOGLEVEL_DEBUGG:
        return "DEBUGG";
    case LOGLEVEL_ERRORR:
        return "ERRORR";
    default:
        return "UNKNOWN";
    }
}

// An empty folder (no "path=" line) means the working folder, where the
// log goes without a "log.conf" too.
std::string logPathIn(const std::string &folder, const std::string &cwd)
{
    return (folder.empty() ? cwd : folder) + "/" + localDate() + ".log";
}

CLogSettings readSettings(CLogSettings stored)
{
    const std::string cwd = workingFolder();
    const std::string conf = cwd + "/log.conf";
    if (access(conf.c_str(), F_OK) != 0) {
        stored.path = logPathIn(std::string(), cwd);
        stored.mask = 1;
        return stored;
    }
    FILE *file = fopen(conf.c_str(), "r");
    // The file exists but cannot be read: the path of an earlier call is kept, and WriteLog fills
    // in one that is still empty.
    if (!file) {
        stored.mask = 1;
        return stored;
    }
    std::string folder;
    std::string level;
    char line[1024];
    while (fgets(line, sizeof line, file)) {
        char word[512];
        // The first "path=" and the first "level=" line win. The key must start the line, and the
        // value ends at the first blank.
        if (folder.empty() && sscanf(line, "path=%511s", word) == 1)
            folder = word;
        else if (level.empty() && sscanf(line, "level=%511s", word) == 1)
            level = word;
    }
    fclose(file);
    const std::string path = logPathIn(folder, cwd);
    if (path != stored.path)
        stored.path = path;
    stored.mask = maskOf(level.c_str());
    return stored;
}

} // namespace

CLogSettings GetLogSet()
{
    std::lock_guard<std::mutex> guard(logLock);
    settings = readSettings(settings);
    return settings;
}

int WriteLog(int level, const char *format, ...)
{
    std::unique_lock<std::mutex> guard(logLock);
    if (logCallback) {
        // Both are copied under the lock, so that they belong together, and the call is made after
        // unlocking: a callback that itself logs or sets another callback would otherwise deadlock
        // on logLock.
        const HX_CALLBACK_LOG callback = logCallback;
        void *user = logUser;
        guard.unlock();
        // Two bytes more than the message: vsnprintf writes at most 1013 characters and a
        // terminator, and the newline then takes the terminator's place with a new one behind it.
        char text[CallbackMessageLength + 2];
        va_list args;
        va_start(args, format);
        const int written = vsnprintf(text, CallbackMessageLength + 1, format, args);
        va_end(args);
        size_t length = written < 0 ? 0 : strlen(text);
        text[length] = '\n';
        text[length + 1] = 0;
        callback(nullptr, static_cast<LOGLEVEL>(level), text, user);
        return 0;
    }

    settings = readSettings(settings);
    // Levels are bits: with mask 1 a level-4 line gives 1 & 4 = 0, which is not 4, and is dropped
    // with -1.
    if ((settings.mask & level) != level)
        return -1;

    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char timeText[64];
    strftime(timeText, sizeof timeText, "%Y-%m-%d %H:%M:%S", &local);

    if (settings.path.empty())
        settings.path = logPathIn(std::string(), workingFolder());
    openPath = settings.path;
    if (!logFile) {
        logFile = fopen(openPath.c_str(), "a+");
        if (!logFile) {
            fputs("Open Log File Fail!\n", stderr);
            return -1;
        }
    }

    char message[FileMessageLength + 1];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (written < 0)
        message[0] = 0;
    // One fprintf per line under the lock: lines of several threads never mix.
    fprintf(logFile, "[%s] [%s]:[%s\n", levelName(level), timeText, message);
    // Flushed line by line, so that lines already written survive a crash of the process.
    fflush(logFile);
    return 0;
}

void SetLogCallback(HX_CALLBACK_LOG callback, void *user)
{
    std::lock_guard<std::mutex> guard(logLock);
    // A null callback sends the lines back to the file.
    logCallback = callback;
    logUser = user;
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> guard(logLock);
    // A later line opens the file again in append mode, so nothing already written is lost.
    if (logFile) {
        fclose(logFile);
        logFile = nullptr;
    }
}
