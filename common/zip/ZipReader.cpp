/*
 * Implements the handle-based reader API. Each public function resolves a ZipHandle to its
 * ZipReader, runs one operation against the ZipCentralDirectory that reader owns, and passes the
 * outcome through StoreResult so the thread's last result matches the returned code. ZipReader
 * holds per-handle state: the entry kept open for piecewise memory extraction, a one-entry info
 * cache, a reusable output buffer, the output folder, the limits and the running total of admitted
 * bytes. Extraction to a path or descriptor first closes any piecewise read, checks the index,
 * reads the entry's info, applies limits and free-space checks, then streams data through Copy
 * into a sink. Memory extraction instead keeps its entry open across calls until the end or an
 * error.
 */
#include "common/zip/ZipReader.h"

#include "common/zip/SafeOutput.h"
#include "common/zip/ZipCentralDirectory.h"
#include "common/zip/ZipEntryInfo.h"
#include "common/zip/ZipStatus.h"
#include "platform/sys/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>

using namespace corvane::zip;

namespace corvane::zip {

namespace {
// The folder bound is in characters and applies to the current folder and to SetZipOutputFolder
// input. Entry names are capped at kMaxNameBytes bytes, and a searched name still longer than
// kMaxFindBytes after that cap is never looked up.
constexpr int kMaxFolderChars = 259;
constexpr std::size_t kMaxNameBytes = 259;
constexpr std::size_t kMaxFindBytes = 255;
constexpr std::size_t kOutputBufferSize = 16384;

// Appends '/' unless the text already ends in either separator, so an empty folder becomes "/".
CString WithTrailingSeparator(CString folder) {
    if (folder.IsEmpty() || (folder.Right(1) != "/" && folder.Right(1) != "\\")) folder += u'/';
    return folder;
}

// An unreadable current path, or one over kMaxFolderChars, yields an empty CString, which
// SetZipOutputFolder treats as failure.
CString CurrentFolder() {
    std::error_code ec;
    const CString cwd = FromPath(std::filesystem::current_path(ec));
    if (ec || cwd.GetLength() > kMaxFolderChars) return CString();
    return WithTrailingSeparator(cwd);
}

// Converts with WideToAnsi and turns every backslash into '/', so names written with either
// separator reach the POSIX calls in one form.
std::string ToSlashes(const CString& text) {
    std::string s = WideToAnsi(text);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// The archive layer's status of an entry that is being read, as the reader reports it.
ZipResult ReadStatusResult(std::int64_t status) {
    // A wrong password maps to ZIP_ERR_PASSWORD, a CRC or size mismatch to ZIP_ERR_CORRUPT, and
    // any other negative status to ZIP_ERR_FLATE.
    switch (status) {
    case kZipStatusPassword: return ZIP_ERR_PASSWORD;
    case kZipStatusCrc:
    case kZipStatusSize: return ZIP_ERR_CORRUPT;
    default: return ZIP_ERR_FLATE;
    }
}

ZipResult OpenStatusResult(int status) {
    // Any status other than a bad archive or lack of memory is reported as ZIP_ERR_FLATE.
    switch (status) {
    case kZipStatusBadZip: return ZIP_ERR_CORRUPT;
    case kZipStatusNoMemory: return ZIP_ERR_ALLOC;
    default: return ZIP_ERR_FLATE;
    }
}

// Available bytes are f_bavail * f_frsize. For example, 10000 blocks of 4096 bytes give 40960000;
// an entry of 40000000 with a reserve of 1000000 fails because only 960000 would stay free.
// Testing avail >= needed first keeps the subtraction from wrapping.
bool EnoughFreeSpace(int fd, std::uint64_t needed, std::uint64_t reserve) {
    struct statvfs vfs {};
    if (::fstatvfs(fd, &vfs) != 0) return true;   // no answer: the writes themselves will tell
    const std::uint64_t avail = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    return avail >= needed && avail - needed >= reserve;
}
}  // namespace

class ZipReader {
public:
    // The output folder is fixed to the current folder at open time, or empty if that is
    // unreadable. A null password leaves m_password unset, so Password() hands null, not an empty
    // string, to the directory.
    explicit ZipReader(std::unique_ptr<ZipCentralDirectory> directory, const char* password)
        : cd(std::move(directory)), outputFolder(CurrentFolder()) {
        if (password) m_password = password;
    }

    const char* Password() const { return m_password ? m_password->c_str() : nullptr; }

    // The directory has a single current entry, so every operation other than a continued memory
    // read calls this first. An openIndex of -1 means no piecewise read is open.
    void CloseOpenEntry() {
        if (openIndex != -1) {
            cd->CloseCurrentEntry();
            openIndex = -1;
        }
    }

    // Negative indexes are rejected before the unsigned cast, so -1 cannot wrap to a large value
    // that then gets compared.
    bool ValidIndex(int index) const { return index >= 0 && static_cast<std::uint32_t>(index) < cd->EntryCount(); }

    // Entry information of index (0 .. count-1), from the cache when it is the last one asked.
    ZipResult Entry(int index, ZipEntry& entry) {
        // The cache is keyed only by index and is filled only after a full success, so a failed
        // lookup leaves the previous entry cached.
        if (index == cachedIndex) {
            entry = cachedEntry;
            return ZIP_OK;
        }
        // The local header and its extra field are read as well as the central record, because the
        // extended timestamp in the local extra field may override the times.
        if (cd->GoToEntry(static_cast<std::uint32_t>(index)) != kZipStatusOk) return ZIP_ERR_CORRUPT;
        ZipLocalHeaderInfo local;
        if (cd->CheckLocalHeader(local) != kZipStatusOk) return ZIP_ERR_CORRUPT;
        std::vector<std::uint8_t> extra;
        if (cd->ReadLocalExtra(extra) != kZipStatusOk) return ZIP_ERR_READ;

        const ZipCentralRecord& r = cd->Current();
        // The buffer is zeroed and one byte longer than requested so the name is terminated.
        // storedLength keeps the shorter of the record's name length and 259, so a 300-byte name
        // yields 259 bytes.
        char stored[kMaxNameBytes + 1] = {};
        if (cd->CurrentInfo(nullptr, stored, kMaxNameBytes, nullptr, 0, nullptr, 0) != kZipStatusOk)
            return ZIP_ERR_READ;
        const std::size_t storedLength = std::min<std::size_t>(r.nameLength, kMaxNameBytes);

        ZipEntry e;
        e.index = index;
        e.name = CleanEntryName(AnsiToWide(stored, storedLength)).Left(static_cast<int>(kMaxNameBytes));
        e.attributes = EntryAttributes(r);
        EntryTimes times;
        // All three times start from the DOS date-time, and ApplyExtendedTimestamp may replace any
        // of them from the local extra field.
        times.access = times.creation = times.modification = DosDateTimeToFileTime(r.dosDateTime);
        ApplyExtendedTimestamp(extra, times);
        e.accessTime = times.access;
        e.creationTime = times.creation;
        e.modificationTime = times.modification;
        e.compressedSize = r.compressedSize;
        e.uncompressedSize = r.uncompressedSize;
        cachedEntry = e;
        cachedIndex = index;
        entry = e;
        return ZIP_OK;
    }

    // Checks common to extraction to a path or a descriptor: the entry may be written, and the
    // handle's limits allow it.
    ZipResult Admit(const ZipEntry& entry) {
        // The entry-count limit applies to the whole archive, so an archive over maxEntries
        // refuses every entry. With the default 4 GiB total and 3.5 GiB already admitted, a 600
        // MiB entry is refused.
        if (cd->EntryCount() > limits.maxEntries) return ZIP_ERR_LIMIT;
        if (extractedBytes + entry.uncompressedSize > limits.maxTotalBytes) return ZIP_ERR_LIMIT;
        return ZIP_OK;
    }

    // Streams the current entry into write(); returns the result.
    template <typename Sink>
    ZipResult Copy(int index, Sink&& write) {
        // Copy positions the directory itself, so it does not depend on which entry its caller
        // last visited.
        if (cd->GoToEntry(static_cast<std::uint32_t>(index)) != kZipStatusOk) return ZIP_ERR_CORRUPT;
        const int st = cd->OpenCurrentEntry(Password());
        if (st != kZipStatusOk) return OpenStatusResult(st);
        // Allocated on first use and kept for the handle's lifetime.
        if (!outputBuffer) outputBuffer = std::make_unique<std::array<unsigned char, kOutputBufferSize>>();
        ZipResult result = ZIP_OK;
        for (;;) {
            bool end = false;
            const std::int64_t n = cd->ReadCurrentEntry(outputBuffer->data(), kOutputBufferSize, end);
            if (n < 0) {
                result = ReadStatusResult(n);
                break;
            }
            // Bytes are written before the end flag is checked, because the final read may carry
            // data. A zero-byte read without the end flag would otherwise repeat forever, so it
            // becomes ZIP_ERR_FLATE.
            if (n > 0 && !write(outputBuffer->data(), static_cast<std::size_t>(n))) {
                result = ZIP_ERR_WRITE;
                break;
            }
            if (end) break;
            if (n == 0) {
                result = ZIP_ERR_FLATE;
                break;
            }
        }
        // The entry is closed on every path. A CRC mismatch found here replaces only a success, so
        // an earlier error is kept.
        if (cd->CloseCurrentEntry() == kZipStatusCrc && result == ZIP_OK) result = ZIP_ERR_CORRUPT;
        return result;
    }

    std::unique_ptr<ZipCentralDirectory> cd;
    int openIndex = -1;
    ZipEntry cachedEntry;
    int cachedIndex = -1;
    std::unique_ptr<std::array<unsigned char, kOutputBufferSize>> outputBuffer;
    CString outputFolder;
    ZipLimits limits;
    std::uint64_t extractedBytes = 0;

private:
    std::optional<std::string> m_password;
};

namespace {

// A null handle gives ZIP_ERR_ARGS; a handle of another kind, or one without a reader, gives
// ZIP_ERR_MODE.
ZipReader* Reader(ZipHandle handle, ZipResult& result) {
    if (!handle) {
        result = ZIP_ERR_ARGS;
        return nullptr;
    }
    if (handle->kind != ZIP_HANDLE_KIND_ARCHIVE || !handle->reader) {
        result = ZIP_ERR_MODE;
        return nullptr;
    }
    return handle->reader.get();
}

// The released handle belongs to the caller until CloseZipHandle takes it back.
ZipHandle MakeHandle(std::unique_ptr<ZipSource> source, const char* password) {
    auto cd = ZipCentralDirectory::Open(std::move(source));
    if (!cd) {
        StoreResult(ZIP_ERR_OPEN);
        return nullptr;
    }
    auto handle = std::make_unique<ZipHandleData>();
    handle->kind = ZIP_HANDLE_KIND_ARCHIVE;
    handle->reader = std::make_unique<ZipReader>(std::move(cd), password);
    StoreResult(ZIP_OK);
    return handle.release();
}

// Safety is judged on the raw stored name, not the cleaned display name, and Unix symlink entries
// are refused before anything is created on disk.
ZipResult ExtractToPath(ZipReader& z, int index, const CString& target) {
    z.CloseOpenEntry();
    if (!z.ValidIndex(index)) return ZIP_ERR_ARGS;
    ZipEntry entry;
    ZipResult result = z.Entry(index, entry);
    if (result != ZIP_OK) return result;
    if (z.cd->GoToEntry(static_cast<std::uint32_t>(index)) != kZipStatusOk) return ZIP_ERR_CORRUPT;
    std::string stored;
    if (z.cd->CurrentName(stored) != kZipStatusOk) return ZIP_ERR_READ;
    const bool folder = (entry.attributes & ZIP_ATTR_DIRECTORY) != 0;
    if (!IsSafeEntryName(stored, folder) || IsUnixSymlink(z.cd->Current())) return ZIP_ERR_UNSAFE;
    if ((result = z.Admit(entry)) != ZIP_OK) return result;

    OutputPlan plan;
    switch (PlanOutput(target, entry.name, z.outputFolder, folder, plan)) {
    case PlanResult::Ok: break;
    case PlanResult::BadArgument: return ZIP_ERR_ARGS;
    case PlanResult::Unsafe: return ZIP_ERR_UNSAFE;
    case PlanResult::TooLong: return ZIP_ERR_OPEN;
    }
    // A folder entry only creates its directory chain beneath the planned base.
    if (folder) return OpenOutputFolder(plan.base, plan.parts).Valid() ? ZIP_OK : ZIP_ERR_OPEN;

    // The last planned part is the file name; the remaining parts are opened as directories, and
    // the file is created relative to the last of them.
    const std::string fileName = plan.parts.back();
    plan.parts.pop_back();
    const UniqueFd dir = OpenOutputFolder(plan.base, plan.parts);
    if (!dir.Valid()) return ZIP_ERR_OPEN;
    if (!EnoughFreeSpace(dir.Get(), entry.uncompressedSize, z.limits.freeSpaceReserve)) return ZIP_ERR_DISKFULL;
    AtomicFile file(dir.Get(), fileName);
    if (!file.Create(EntryFileMode(z.cd->Current(), entry.attributes))) return ZIP_ERR_OPEN;
    // The declared size is counted before copying, so a failed copy still uses up part of
    // maxTotalBytes.
    z.extractedBytes += entry.uncompressedSize;
    // The file is committed with the entry's access and modification times only after Copy
    // returned ZIP_OK.
    result = z.Copy(index, [&](const unsigned char* p, std::size_t n) { return file.Write(p, n); });
    if (result != ZIP_OK) return result;
    return file.Commit(entry.accessTime, entry.modificationTime) ? ZIP_OK : ZIP_ERR_WRITE;
}

// No name checks are needed because nothing is created by name. A directory entry succeeds without
// writing anything. Free space is checked only when fstat succeeds and shows a regular file.
ZipResult ExtractToFd(ZipReader& z, int index, int fd) {
    z.CloseOpenEntry();
    if (!z.ValidIndex(index) || fd < 0) return ZIP_ERR_ARGS;
    ZipEntry entry;
    ZipResult result = z.Entry(index, entry);
    if (result != ZIP_OK) return result;
    if (entry.attributes & ZIP_ATTR_DIRECTORY) return ZIP_OK;
    if ((result = z.Admit(entry)) != ZIP_OK) return result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        !EnoughFreeSpace(fd, entry.uncompressedSize, z.limits.freeSpaceReserve))
        return ZIP_ERR_DISKFULL;
    z.extractedBytes += entry.uncompressedSize;
    return z.Copy(index, [fd](const unsigned char* p, std::size_t n) { return WriteAll(fd, p, n); });
}

// The same index continues the open entry; a different index closes it, discarding its unread
// data, and opens the new one. Each chunk that is not the last returns ZIP_MORE.
ZipResult ExtractToMemory(ZipReader& z, int index, void* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return ZIP_ERR_ARGS;
    if (index != z.openIndex) {
        z.CloseOpenEntry();
        if (!z.ValidIndex(index)) return ZIP_ERR_ARGS;
        if (z.cd->GoToEntry(static_cast<std::uint32_t>(index)) != kZipStatusOk) return ZIP_ERR_CORRUPT;
        const int st = z.cd->OpenCurrentEntry(z.Password());
        if (st != kZipStatusOk) return OpenStatusResult(st);
        z.openIndex = index;
    }
    bool end = false;
    const std::int64_t n = z.cd->ReadCurrentEntry(buffer, size, end);
    if (n <= 0) z.CloseOpenEntry();   // the end, or an error: the next call starts afresh
    if (n < 0) return ReadStatusResult(n);
    if (end) return ZIP_OK;
    return n > 0 ? ZIP_MORE : ZIP_ERR_FLATE;
}

}  // namespace
}  // namespace corvane::zip

ZipHandleData::ZipHandleData() = default;
ZipHandleData::~ZipHandleData() = default;

// The descriptor is checked with fstat so that only regular files and block devices are accepted.
// It is closed on rejection; otherwise it goes to FromFile with true, unlike OpenZipFromHandle,
// whose descriptor the caller keeps.
ZipHandle OpenZip(const CString& fileName, const char* password) {
    const std::string path = ToSlashes(fileName);
    // O_NONBLOCK: a FIFO under the name must fail, not wait for a writer.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        if (fd >= 0) ::close(fd);
        StoreResult(ZIP_ERR_OPEN);
        return nullptr;
    }
    return MakeHandle(ZipSource::FromFile(fd, true), password);
}

ZipHandle OpenZip(const void* data, std::uint32_t length, const char* password) {
    return MakeHandle(ZipSource::FromMemory(data, length), password);
}

// A source that cannot be built from the descriptor is reported as ZIP_ERR_SEEK.
ZipHandle OpenZipFromHandle(int fd, const char* password) {
    auto source = ZipSource::FromFile(fd, false);
    if (!source) {
        StoreResult(ZIP_ERR_SEEK);
        return nullptr;
    }
    return MakeHandle(std::move(source), password);
}

// Index -1 returns an empty entry whose index holds the entry count; for a 12-entry archive,
// entry->index is 12. Any piecewise read is closed even then.
ZipResult GetZipEntryInfo(ZipHandle handle, int index, ZipEntry* entry) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    if (!entry || index < -1 || (index >= 0 && !z->ValidIndex(index))) return StoreResult(ZIP_ERR_ARGS);
    z->CloseOpenEntry();
    if (index == -1) {
        *entry = ZipEntry{};
        entry->index = static_cast<std::int32_t>(z->cd->EntryCount());
        return StoreResult(ZIP_OK);
    }
    return StoreResult(z->Entry(index, *entry));
}

// An empty name, or one over 255 bytes after the cut to 259, is reported as not found without a
// lookup, and the outputs are set to -1. The piecewise read is closed only after a successful
// Locate has moved the current entry.
ZipResult FindZipEntry(ZipHandle handle, const CString& name, bool ignoreCase, int* index, ZipEntry* entry) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    std::string utf8 = WideToAnsi(name);
    if (utf8.size() > kMaxNameBytes) utf8.resize(kMaxNameBytes);
    const bool found = utf8.size() <= kMaxFindBytes && z->cd->Locate(utf8, ignoreCase) == kZipStatusOk;
    if (!found) {
        if (index) *index = -1;
        if (entry) {
            *entry = ZipEntry{};
            entry->index = -1;
        }
        return StoreResult(ZIP_ERR_NOTFOUND);
    }
    z->CloseOpenEntry();
    // Locate leaves the found entry current, so its number is the index returned.
    const int at = static_cast<int>(z->cd->CurrentNumber());
    if (index) *index = at;
    ZipEntry found_entry;
    result = z->Entry(at, found_entry);
    if (entry) *entry = found_entry;
    return StoreResult(result);
}

ZipResult UnzipItem(ZipHandle handle, int index, const CString& target) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    return StoreResult(ExtractToPath(*z, index, target));
}

ZipResult UnzipItemToHandle(ZipHandle handle, int index, int fd) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    return StoreResult(ExtractToFd(*z, index, fd));
}

ZipResult UnzipItemToMemory(ZipHandle handle, int index, void* buffer, std::uint32_t size) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    return StoreResult(ExtractToMemory(*z, index, buffer, size));
}

ZipResult SetZipOutputFolder(ZipHandle handle, const CString& folder) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    if (folder.GetLength() > kMaxFolderChars) return StoreResult(ZIP_ERR_ARGS);
    // Only a leading separator counts as absolute. The length limit is checked before the current
    // folder is joined, and an empty folder becomes the current folder itself.
    CString absolute = folder;
    if (absolute.IsEmpty() || (absolute[0] != u'/' && absolute[0] != u'\\')) {
        // Relative folders are taken from the current folder now, not at each extraction.
        const CString cwd = CurrentFolder();
        if (cwd.IsEmpty()) return StoreResult(ZIP_ERR_ARGS);
        absolute = cwd + folder;
    }
    z->outputFolder = WithTrailingSeparator(absolute);
    return StoreResult(ZIP_OK);
}

ZipResult SetZipLimits(ZipHandle handle, const ZipLimits& limits) {
    ZipResult result = ZIP_OK;
    ZipReader* z = Reader(handle, result);
    if (!z) return StoreResult(result);
    // The limits are replaced whole, but extractedBytes is not reset, so a new maxTotalBytes still
    // counts earlier extractions.
    z->limits = limits;
    return StoreResult(ZIP_OK);
}

ZipResult CloseZipHandle(ZipHandle handle) {
    ZipResult result = ZIP_OK;
    if (!Reader(handle, result)) return StoreResult(result);
    // owned frees the handle and its reader on return, so the handle must not be used after this
    // call.
    std::unique_ptr<ZipHandleData> owned(handle);
    owned->reader->CloseOpenEntry();
    owned->kind = 0;
    return StoreResult(ZIP_OK);
}

// Only the kind field is checked.
bool IsOpenZipHandle(ZipHandle handle) { return handle && handle->kind == ZIP_HANDLE_KIND_ARCHIVE; }

// For path "a/b/c" the recursion first handles "a/b", then "a", so directories are made top-down:
// a, a/b, a/b/c. Base gets a mkdir attempt at each recursion level; existing paths are skipped by
// stat, and mkdir failures are ignored.
void EnsureDirectory(const CString& base, const CString& path) {
    const std::string b = ToSlashes(base);
    const std::string p = ToSlashes(path);
    if (!b.empty()) ::mkdir(b.c_str(), 0777);
    const std::size_t last = p.find_last_of('/');
    if (last != std::string::npos && last > 0) EnsureDirectory(base, AnsiToWide(p.substr(0, last)));
    const std::string full = b.empty() ? p : (b.back() == '/' ? b + p : b + "/" + p);
    struct stat st {};
    if (!full.empty() && ::stat(full.c_str(), &st) != 0) ::mkdir(full.c_str(), 0777);
}
