// The server's file-check list, read as the server list and as the installed
// one, then merged: whatever it holds, no accepted path may leave the folders
// it is joined under, and the plan and totals stay consistent.

#include "fuzzinput.h"
#include "hxupdate_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzInputFile(data, size);
    HxUpdatePrivate d;
    d.installDir = QStringLiteral("/nonexistent-install/");
    const bool server = d.pareseFileCheckConfig(path, false);
    const bool local = d.pareseFileCheckConfig(path, true);
    if (server != local || d.serverList.size() != d.installedList.size())
        std::abort();
    for (const HxUpdateFileInfo &info : qAsConst(d.serverList)) {
        if (!HxUpdatePrivate::isPlainRelativePath(info.zipPath)
            || !HxUpdatePrivate::isPlainRelativePath(info.filePath) || info.fileSize < 0
            || info.zipFileSize < 0)
            std::abort();
    }
    d.mergeUpdateList();
    // Nothing exists under the install folder: everything is planned.
    if (d.plan.size() != d.serverList.size() || d.unpackTotal != d.copyTotal || d.downloadTotal < 0)
        std::abort();
    return 0;
}
