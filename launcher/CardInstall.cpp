#include "launcher/CardInstall.h"

#include "common/zip/ZipReader.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Paths.h"

#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace launcher {

namespace {

struct StagedEntry {
    CString name;
    bool folder = false;
};

// Undo log of the move phase, replayed backwards on failure.
struct MoveLog {
    enum class Kind { CreatedFolder, CreatedFile, Replaced };
    struct Step {
        Kind kind;
        fs::path target;
        fs::path backup;
    };
    std::vector<Step> steps;

    void Rollback() {
        std::error_code ec;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            switch (it->kind) {
            case Kind::CreatedFile: fs::remove(it->target, ec); break;
            case Kind::CreatedFolder: fs::remove(it->target, ec); break;   // only when empty
            case Kind::Replaced: fs::rename(it->backup, it->target, ec); break;   // over the new file
            }
        }
        steps.clear();
    }
};

class ZipCloser {
public:
    explicit ZipCloser(ZipHandle h) : m_h(h) {}
    ~ZipCloser() { if (m_h) CloseZipHandle(m_h); }
    ZipCloser(const ZipCloser&) = delete;
    ZipCloser& operator=(const ZipCloser&) = delete;

private:
    ZipHandle m_h;
};

class StagingFolder {
public:
    explicit StagingFolder(const fs::path& cardRoot) {
        std::string tmpl = (cardRoot / ".corvane-update-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) m_path = tmpl;
    }
    ~StagingFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Creates the missing folders of dir below root, logging each.
bool EnsureFolders(const fs::path& root, const fs::path& dir, MoveLog& log) {
    std::error_code ec;
    const fs::path rel = dir.lexically_relative(root);
    fs::path cur = root;
    for (const fs::path& part : rel) {
        if (part == ".") continue;
        cur /= part;
        const fs::file_status st = fs::symlink_status(cur, ec);
        if (fs::is_directory(st)) continue;
        if (fs::exists(st)) return false;   // a file or link where a folder must be
        if (!fs::create_directory(cur, ec) || ec) return false;
        log.steps.push_back({MoveLog::Kind::CreatedFolder, cur, {}});
    }
    return true;
}

bool MoveIntoPlace(const fs::path& cardRoot, const fs::path& staging, const std::vector<StagedEntry>& entries,
                   MoveLog& log) {
    const fs::path backups = staging / ".replaced";
    std::error_code ec;
    int backupIndex = 0;
    for (const StagedEntry& e : entries) {
        const auto target = corvane::ResolveNoCase(cardRoot, e.name);
        if (!target || PathCrossesLink(cardRoot, *target)) return false;
        if (e.folder) {
            if (!EnsureFolders(cardRoot, *target, log)) return false;
            continue;
        }
        const auto staged = corvane::ResolveNoCase(staging, e.name);
        if (!staged || !fs::is_regular_file(fs::symlink_status(*staged, ec))) return false;
        if (!EnsureFolders(cardRoot, target->parent_path(), log)) return false;
        const fs::file_status st = fs::symlink_status(*target, ec);
        if (fs::exists(st)) {
            if (!fs::is_regular_file(st)) return false;
            fs::create_directories(backups, ec);
            const fs::path backup = backups / std::to_string(backupIndex++);
            fs::rename(*target, backup, ec);
            if (ec) return false;
            fs::rename(*staged, *target, ec);
            if (ec) {
                fs::rename(backup, *target, ec);
                return false;
            }
            log.steps.push_back({MoveLog::Kind::Replaced, *target, backup});
            continue;
        }
        fs::rename(*staged, *target, ec);
        if (ec) return false;
        log.steps.push_back({MoveLog::Kind::CreatedFile, *target, {}});
    }
    return true;
}

}  // namespace

bool PathCrossesLink(const fs::path& root, const fs::path& path) {
    std::error_code ec;
    fs::path cur = root;
    for (const fs::path& part : path.lexically_relative(root)) {
        if (part == "." || part.empty()) continue;
        if (part == "..") return true;
        cur /= part;
        const fs::file_status st = fs::symlink_status(cur, ec);
        if (fs::is_symlink(st)) return true;
        if (!fs::exists(st)) return false;
    }
    return false;
}

InstallResult UnpackPackageToCard(const fs::path& package, const fs::path& cardRoot, const std::atomic<bool>& cancel,
                                  CreatedPaths& created) {
    created.clear();
    const ZipHandle zip = OpenZip(corvane::FromPath(package), nullptr);
    if (!zip) return InstallResult::Failed;
    std::vector<StagedEntry> entries;
    StagingFolder staging(cardRoot);
    {
        ZipCloser closer(zip);
        if (staging.Path().empty()) return InstallResult::Failed;
        ZipEntry info;
        if (GetZipEntryInfo(zip, -1, &info) != ZIP_OK) return InstallResult::Failed;
        const int count = info.index;
        for (int i = 0; i < count; ++i) {
            if (cancel.load()) return InstallResult::Cancelled;
            ZipEntry entry;
            if (GetZipEntryInfo(zip, i, &entry) != ZIP_OK) return InstallResult::Failed;
            const bool folder = (entry.attributes & ZIP_ATTR_DIRECTORY) != 0;
            const CString target = corvane::FromPath(staging.Path()) + u'/' + entry.name;
            if (UnzipItem(zip, i, target) != ZIP_OK) return InstallResult::Failed;
            entries.push_back({entry.name, folder});
        }
    }
    if (cancel.load()) return InstallResult::Cancelled;

    MoveLog log;
    if (!MoveIntoPlace(cardRoot, staging.Path(), entries, log)) {
        log.Rollback();
        return InstallResult::Failed;
    }
    for (const auto& step : log.steps)
        if (step.kind != MoveLog::Kind::Replaced) created.push_back(step.target);
    return InstallResult::Ok;
}

bool CopyFileToCard(const fs::path& source, const fs::path& cardRoot, const char16_t* relative, CreatedPaths& created) {
    const auto target = corvane::ResolveNoCase(cardRoot, relative);
    if (!target || PathCrossesLink(cardRoot, *target)) return false;
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) return false;
    MoveLog log;
    if (!EnsureFolders(cardRoot, target->parent_path(), log)) {
        log.Rollback();
        return false;
    }
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(*target, ec));
    if (!corvane::WriteFileAtomically(*target, bytes.str())) {
        log.Rollback();
        return false;
    }
    for (const auto& step : log.steps) created.push_back(step.target);
    if (!existed) created.push_back(*target);
    return true;
}

}  // namespace launcher
