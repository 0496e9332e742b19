#pragma once
// The first half of installing a zip package: every entry is unpacked with the zip reader's
// confined extraction into a staging folder, so that nothing reaches its place before the whole
// archive has been read complete and checked.

#include "common/zip/ZipReader.h"
#include "platform/sys/CString.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::install {

enum class InstallResult { Ok, Cancelled, Failed };

// One unpacked entry.
struct StagedEntry {
    CString name;   // as the archive names it
    bool folder = false;
};

struct ZipHandleCloser {
    void operator()(ZipHandle h) const {
        if (h) CloseZipHandle(h);
    }
};
// An open archive, closed when it goes.
using UniqueZip = std::unique_ptr<ZipHandleData, ZipHandleCloser>;

// The caller's own rule on entry names, asked before an entry is unpacked; false refuses it.
using EntryNameCheck = std::function<bool(const CString& name)>;

// Unpacks every entry of zip, in archive order, into staging and lists them in entries.
// cancel is read before each entry and once more after the last. Failed at the first entry that
// acceptName (when given) or the reader refuses, or that cannot be read complete.
InstallResult StageArchive(ZipHandle zip, const std::filesystem::path& staging, const std::atomic<bool>& cancel,
                           const EntryNameCheck& acceptName, std::vector<StagedEntry>& entries);

}  // namespace corvane::install
