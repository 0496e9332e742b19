#pragma once
// Confined output of extracted entries: which names may be written, where a target's components
// are created without following symbolic links, and files that appear under their name only
// once they are complete.

#include "platform/sys/CString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::zip {

// An owned descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = other.Release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// A stored entry name that may be written below a folder: relative, no drive prefix, no ".",
// ".." or empty components (a folder entry may end in one separator), no NUL byte.
bool IsSafeEntryName(std::string_view stored, bool folder);

// Where a target goes: base is a folder the caller named (created as needed, followed as
// given); parts are created beneath it one by one without following symbolic links.
struct OutputPlan {
    std::string base;                  // UTF-8, "/" separators
    std::vector<std::string> parts;    // folders, then the file's own name for a file entry
};

enum class PlanResult { Ok, BadArgument, Unsafe, TooLong };

// target: absolute, or relative to outputFolder. When an absolute target ends in the entry's
// own name, those components are the ones placed beneath the rest of the target.
PlanResult PlanOutput(const CString& target, const CString& entryName, const CString& outputFolder,
                      bool folder, OutputPlan& plan);

// Opens base (creating it) and then each of dirs below it, creating missing ones; a symbolic
// link or non-folder among dirs fails. Invalid descriptor on failure.
UniqueFd OpenOutputFolder(const std::string& base, const std::vector<std::string>& dirs);

// Writes all length bytes to fd, going on after interrupted and partial writes; false on an error.
bool WriteAll(int fd, const void* data, std::size_t length);

// A file written under a temporary name in a folder and renamed onto its name by Commit.
// Until then (and after any failure) nothing carries the final name; the destructor removes
// an uncommitted temporary file.
class AtomicFile {
public:
    AtomicFile(int dirFd, std::string name);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the name is taken by a folder, or the temporary file cannot be created.
    bool Create(unsigned mode);
    bool Write(const void* data, std::size_t length);
    // Sets the access and modification times (FILETIME units), closes and renames.
    bool Commit(std::uint64_t accessTime, std::uint64_t modificationTime);
    int Fd() const { return m_fd.Get(); }

private:
    int m_dirFd;
    std::string m_name;
    std::string m_tempName;
    UniqueFd m_fd;
    bool m_committed = false;
};

}  // namespace corvane::zip
