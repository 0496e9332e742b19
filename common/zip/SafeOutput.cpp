/*
 * Writes unpacked zip entries without leaving the chosen folder. IsSafeEntryName screens stored
 * names, and PlanOutput splits a target into a base folder and relative parts. OpenOutputFolder
 * then walks those parts by descriptor without following links. AtomicFile writes into a temporary
 * file in that folder and renames it over the final name only on Commit.
 */
#include "common/zip/SafeOutput.h"

#include "common/zip/ZipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace corvane::zip {

namespace {
constexpr int kMaxPathChars = 259;
// Seconds between the FILETIME epoch of 1601 and the Unix epoch; FILETIME counts 100-nanosecond
// units.
constexpr std::int64_t kFileTimeUnixOffset = 11644473600LL;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ULL;

std::string ToSlashes(const CString& text) {
    std::string s = WideToAnsi(text);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Empty components are kept: "a//b" gives a, "", b, and "a/" gives a, "", which later checks
// reject or trim.
std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find('/', start);
        if (at == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        parts.emplace_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool IsPlainComponent(std::string_view c) { return !c.empty() && c != "." && c != ".."; }

bool AllPlain(const std::vector<std::string>& parts) {
    for (const auto& p : parts)
        if (!IsPlainComponent(p)) return false;
    return true;
}

timespec ToTimespec(std::uint64_t fileTime) {
    timespec ts{};
    if (fileTime == 0) {
        // A zero time means unknown, and UTIME_OMIT tells futimens to leave that timestamp as it
        // is.
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    // Example: 116444736000000005 gives tv_sec 0 and tv_nsec 500.
    ts.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(fileTime / kFileTimeUnitsPerSecond) - kFileTimeUnixOffset);
    ts.tv_nsec = static_cast<long>((fileTime % kFileTimeUnitsPerSecond) * 100);
    return ts;
}
}  // namespace

void UniqueFd::Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
}

bool IsSafeEntryName(std::string_view stored, bool folder) {
    // Rejects empty names, embedded NULs, names starting with either slash and names with a drive
    // letter. After backslashes become slashes, every component must be non-empty and not "." or
    // "..", except for one trailing slash on a folder.
    if (stored.empty() || stored.find('\0') != std::string_view::npos) return false;
    if (stored[0] == '/' || stored[0] == '\\') return false;
    if (stored.size() >= 2 && stored[1] == ':') return false;
    std::string name(stored);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (folder && name.back() == '/') name.pop_back();
    return AllPlain(Split(name));
}

PlanResult PlanOutput(const CString& target, const CString& entryName, const CString& outputFolder, bool folder,
                      OutputPlan& plan) {
    plan = OutputPlan{};
    const std::string t = ToSlashes(target);
    if (t.empty() || (t.size() >= 2 && t[1] == ':')) return PlanResult::BadArgument;

    // A relative target is placed below outputFolder, which must itself be absolute.
    if (t[0] != '/') {
        plan.base = ToSlashes(outputFolder);
        if (plan.base.empty() || plan.base[0] != '/') return PlanResult::BadArgument;
        plan.parts = Split(t);
        if (folder && plan.parts.back().empty()) plan.parts.pop_back();
        if (!AllPlain(plan.parts)) return PlanResult::Unsafe;
    } else {
        std::vector<std::string> comps = Split(std::string_view(t).substr(1));
        if (folder && !comps.empty() && comps.back().empty()) comps.pop_back();
        std::string name = ToSlashes(entryName);
        if (folder && !name.empty() && name.back() == '/') name.pop_back();
        const std::vector<std::string> own = name.empty() ? std::vector<std::string>{} : Split(name);
        // For an absolute target, the entry's own path is peeled off the end when it matches:
        // target "/mnt/card/a/b.txt" with entry "a/b.txt" gives base "/mnt/card" and parts a,
        // b.txt. Without a match, a file keeps only its last component as its part, and a folder
        // becomes the whole base with no parts.
        std::size_t keep = comps.size();
        if (!own.empty() && AllPlain(own) && own.size() <= comps.size() &&
            std::equal(own.begin(), own.end(), comps.end() - static_cast<std::ptrdiff_t>(own.size()))) {
            keep = comps.size() - own.size();
            plan.parts = own;
        } else if (!folder) {
            if (comps.empty() || !IsPlainComponent(comps.back())) return PlanResult::BadArgument;
            keep = comps.size() - 1;
            plan.parts = {comps.back()};
        }
        plan.base = "/";
        for (std::size_t i = 0; i < keep; ++i) {
            if (comps[i].empty()) continue;
            if (plan.base.size() > 1) plan.base += '/';
            plan.base += comps[i];
        }
    }
    std::string full = plan.base;
    for (const auto& p : plan.parts) {
        if (full.back() != '/') full += '/';
        full += p;
    }
    // The length limit is counted in wide characters over base and parts joined.
    if (AnsiToWide(full).GetLength() > kMaxPathChars) return PlanResult::TooLong;
    return PlanResult::Ok;
}

UniqueFd OpenOutputFolder(const std::string& base, const std::vector<std::string>& dirs) {
    EnsureDirectory(CString(), AnsiToWide(base));
    UniqueFd dir(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const auto& d : dirs) {
        if (!dir.Valid()) break;
        // A folder that already exists is accepted and then opened just like a new one.
        if (::mkdirat(dir.Get(), d.c_str(), 0777) != 0 && errno != EEXIST) return UniqueFd();
        // O_NOFOLLOW: a symbolic link planted in the tree must not carry the entry elsewhere.
        dir = UniqueFd(::openat(dir.Get(), d.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return dir;
}

AtomicFile::AtomicFile(int dirFd, std::string name) : m_dirFd(dirFd), m_name(std::move(name)) {}

AtomicFile::~AtomicFile() {
    if (!m_committed && !m_tempName.empty()) {
        m_fd.Reset();
        ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }
}

bool AtomicFile::Create(unsigned mode) {
    struct stat st {};
    // An existing folder at the final name is refused up front, since the closing rename could not
    // put a file there.
    if (::fstatat(m_dirFd, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return false;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name combines the process id with a process-wide counter. O_EXCL makes sure the file
        // is new, and a clash retries with the next number, up to 100 times.
        std::string temp = ".zip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = ::openat(m_dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                static_cast<mode_t>(mode));
        if (fd >= 0) {
            m_fd.Reset(fd);
            m_tempName = std::move(temp);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Loops over partial writes and retries when a signal interrupts the call.
bool WriteAll(int fd, const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t length) { return WriteAll(m_fd.Get(), data, length); }

bool AtomicFile::Commit(std::uint64_t accessTime, std::uint64_t modificationTime) {
    const timespec times[2] = {ToTimespec(accessTime), ToTimespec(modificationTime)};
    ::futimens(m_fd.Get(), times);   // cards without time support still get the data
    // A failed close reports failure before the rename, leaving the temporary file for the
    // destructor to remove.
    if (::close(m_fd.Release()) != 0) return false;
    // rename replaces the name itself: an existing link or read-only file there is not followed.
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_name.c_str()) != 0) return false;
    // The file is marked committed only after the rename, so the destructor removes the temporary
    // file on every earlier failure.
    m_committed = true;
    return true;
}

}  // namespace corvane::zip
