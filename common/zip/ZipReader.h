#pragma once
// Handle-based reading and extraction of zip archives.
//
// Extraction to a path is confined: an entry whose stored name is absolute, has a drive prefix,
// "." / ".." or empty components, or is a symbolic link is refused (ZIP_ERR_UNSAFE); the entry's
// own path components are created beneath the folder the target puts them in without following
// symbolic links; data go to a temporary file that is renamed onto the target only when the
// entry was read complete with a matching size and CRC-32. Each handle has limits against
// archives that expand without bound (ZIP_ERR_LIMIT) and checks the target's free space
// (ZIP_ERR_DISKFULL).

#include "common/zip/ZipResult.h"
#include "platform/sys/CString.h"

#include <cstdint>
#include <memory>

namespace corvane::zip {
class ZipReader;
}

// File attributes as the archive records them.
constexpr std::uint32_t ZIP_ATTR_READONLY = 0x01;
constexpr std::uint32_t ZIP_ATTR_HIDDEN = 0x02;
constexpr std::uint32_t ZIP_ATTR_SYSTEM = 0x04;
constexpr std::uint32_t ZIP_ATTR_DIRECTORY = 0x10;
constexpr std::uint32_t ZIP_ATTR_ARCHIVE = 0x20;

constexpr std::uint32_t ZIP_HANDLE_KIND_ARCHIVE = 1;

struct ZipHandleData {
    std::uint32_t kind = 0;
    std::unique_ptr<corvane::zip::ZipReader> reader;
    ZipHandleData();
    ~ZipHandleData();
};
using ZipHandle = ZipHandleData*;

// One entry's information. Times are FILETIME values: 100 ns units since 1601-01-01 UTC.
struct ZipEntry {
    std::int32_t index = 0;              // for index -1: the number of entries
    CString name;                        // at most 259 characters
    std::uint32_t attributes = 0;
    std::uint64_t accessTime = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
};

// Limits that one handle's extractions (to paths and descriptors) must stay within.
struct ZipLimits {
    std::uint32_t maxEntries = 10000;                    // archives with more entries are not extracted
    std::uint64_t maxTotalBytes = 4ull * 1024 * 1024 * 1024;   // sum of the entries extracted so far
    std::uint64_t freeSpaceReserve = 0;                  // bytes to leave free on the target
};

ZipHandle OpenZip(const CString& fileName, const char* password);
ZipHandle OpenZip(const void* data, std::uint32_t length, const char* password);
// From the descriptor's current position; the descriptor stays open and owned by the caller.
ZipHandle OpenZipFromHandle(int fd, const char* password);

ZipResult GetZipEntryInfo(ZipHandle handle, int index, ZipEntry* entry);
ZipResult FindZipEntry(ZipHandle handle, const CString& name, bool ignoreCase, int* index, ZipEntry* entry);
ZipResult UnzipItem(ZipHandle handle, int index, const CString& target);
ZipResult UnzipItemToHandle(ZipHandle handle, int index, int fd);
// Fills buffer with the next part of the entry: ZIP_MORE while data remain, ZIP_OK at the end.
ZipResult UnzipItemToMemory(ZipHandle handle, int index, void* buffer, std::uint32_t size);
ZipResult SetZipOutputFolder(ZipHandle handle, const CString& folder);
ZipResult SetZipLimits(ZipHandle handle, const ZipLimits& limits);
ZipResult CloseZipHandle(ZipHandle handle);
bool IsOpenZipHandle(ZipHandle handle);

// Creates base (one level) when missing, then path's parents and path below base. An empty base
// means path stands alone. "\" and "/" both separate. Failures are not reported.
void EnsureDirectory(const CString& base, const CString& path);
