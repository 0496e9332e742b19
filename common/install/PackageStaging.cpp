#include "common/install/PackageStaging.h"

#include "platform/sys/Paths.h"

namespace fs = std::filesystem;

namespace corvane::install {

InstallResult StageArchive(ZipHandle zip, const fs::path& staging, const std::atomic<bool>& cancel,
                           const EntryNameCheck& acceptName, std::vector<StagedEntry>& entries) {
    entries.clear();
    ZipEntry info;
    if (GetZipEntryInfo(zip, -1, &info) != ZIP_OK) return InstallResult::Failed;
    const int count = info.index;
    for (int i = 0; i < count; ++i) {
        if (cancel.load()) return InstallResult::Cancelled;
        ZipEntry entry;
        if (GetZipEntryInfo(zip, i, &entry) != ZIP_OK) return InstallResult::Failed;
        const CString& name = entry.name;
        if (acceptName && !acceptName(name)) return InstallResult::Failed;
        // A name ending in "/" names a folder (the reader refuses to unpack it as a file).
        const bool folder = (entry.attributes & ZIP_ATTR_DIRECTORY) != 0 || name.Right(1) == u"/";
        // The reader refuses names that would leave the staging folder.
        if (UnzipItem(zip, i, corvane::FromPath(staging) + u'/' + name) != ZIP_OK) return InstallResult::Failed;
        entries.push_back({name, folder});
    }
    return cancel.load() ? InstallResult::Cancelled : InstallResult::Ok;
}

}  // namespace corvane::install
