#include "viewer/settingsdl/SettingPackage.h"

#include "common/zip/ZipReader.h"
#include "platform/sys/Paths.h"

#include <stdlib.h>

#include <string>

namespace fs = std::filesystem;

namespace settingsdl {

namespace {

class ZipCloser {
public:
    explicit ZipCloser(ZipHandle h) : m_h(h) {}
    ~ZipCloser() {
        if (m_h) CloseZipHandle(m_h);
    }
    ZipCloser(const ZipCloser&) = delete;
    ZipCloser& operator=(const ZipCloser&) = delete;

private:
    ZipHandle m_h;
};

// A folder with a unique name in parent, removed with its content unless released.
class TempFolder {
public:
    TempFolder(const fs::path& parent, const char* prefix) {
        std::string tmpl = (parent / (std::string(prefix) + "XXXXXX")).string();
        if (::mkdtemp(tmpl.data())) m_path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_path; }
    fs::path Release() { return std::exchange(m_path, fs::path()); }

private:
    fs::path m_path;
};

}  // namespace

bool PathLeavesRoot(const fs::path& root, const fs::path& path) {
    const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
    if (rel.empty() || *rel.begin() == "..") return true;
    std::error_code ec;
    fs::path cur = root;
    for (const fs::path& part : rel) {
        if (part == "." || part.empty()) continue;
        if (part == "..") return true;
        cur /= part;
        const fs::file_status st = fs::symlink_status(cur, ec);
        if (fs::is_symlink(st)) return true;
        if (!fs::exists(st)) return false;
    }
    return false;
}

CSettingPackageInstall::~CSettingPackageInstall() {
    if (m_pending) Rollback();
}

InstallResult CSettingPackageInstall::Install(std::span<const std::uint8_t> package, const fs::path& settingDir,
                                              const std::atomic<bool>& cancel) {
    if (m_pending) Commit();
    m_steps.clear();
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(settingDir, ec))) return InstallResult::Failed;
    if (package.empty() || package.size() > 0xFFFFFFFFu) return InstallResult::Failed;

    TempFolder staging(settingDir, ".corvane-staging-");
    if (staging.Path().empty()) return InstallResult::Failed;
    std::vector<Entry> entries;
    {
        const ZipHandle zip = OpenZip(package.data(), static_cast<std::uint32_t>(package.size()), nullptr);
        if (!zip) return InstallResult::Failed;
        ZipCloser closer(zip);
        ZipEntry info;
        if (GetZipEntryInfo(zip, -1, &info) != ZIP_OK) return InstallResult::Failed;
        for (int i = 0; i < info.index; ++i) {
            if (cancel.load()) return InstallResult::Cancelled;
            ZipEntry entry;
            if (GetZipEntryInfo(zip, i, &entry) != ZIP_OK) return InstallResult::Failed;
            const CString& name = entry.name;
            if (name.Find(u'\\') >= 0) return InstallResult::Failed;   // "/" is the archive's separator
            const bool folder = (entry.attributes & ZIP_ATTR_DIRECTORY) != 0 || name.Right(1) == u"/";
            // The reader refuses names that would leave the staging folder.
            if (UnzipItem(zip, i, corvane::FromPath(staging.Path()) + u'/' + entry.name) != ZIP_OK)
                return InstallResult::Failed;
            const fs::path rel = corvane::ToPath(name).lexically_normal();
            if (rel.empty() || rel.is_absolute()) return InstallResult::Failed;
            entries.push_back({rel, folder});
        }
    }
    if (cancel.load()) return InstallResult::Cancelled;

    TempFolder backups(settingDir, ".corvane-replaced-");
    if (backups.Path().empty()) return InstallResult::Failed;
    m_backupDir = backups.Path();
    if (!MoveIntoPlace(settingDir, staging.Path(), entries)) {
        Undo();
        m_backupDir.clear();
        return InstallResult::Failed;
    }
    m_backupDir = backups.Release();
    m_pending = true;
    return InstallResult::Ok;
}

bool CSettingPackageInstall::EnsureFolders(const fs::path& root, const fs::path& dir) {
    std::error_code ec;
    fs::path cur = root;
    for (const fs::path& part : dir.lexically_relative(root)) {
        if (part == "." || part.empty()) continue;
        if (part == "..") return false;
        cur /= part;
        const fs::file_status st = fs::symlink_status(cur, ec);
        if (fs::is_directory(st)) continue;
        if (fs::exists(st)) return false;   // a file or a link where a folder must be
        if (!fs::create_directory(cur, ec) || ec) return false;
        m_steps.push_back({Step::Kind::CreatedFolder, cur, {}});
    }
    return true;
}

bool CSettingPackageInstall::MoveIntoPlace(const fs::path& settingDir, const fs::path& staging,
                                           const std::vector<Entry>& entries) {
    std::error_code ec;
    int backupIndex = 0;
    for (const Entry& e : entries) {
        const CString relative = corvane::FromPath(e.relative);
        const auto target = corvane::ResolveNoCase(settingDir, relative);
        if (!target || PathLeavesRoot(settingDir, *target)) return false;
        if (e.folder) {
            if (!EnsureFolders(settingDir, *target)) return false;
            continue;
        }
        const fs::path staged = staging / e.relative;
        if (!fs::is_regular_file(fs::symlink_status(staged, ec))) return false;
        if (!EnsureFolders(settingDir, target->parent_path())) return false;
        const fs::file_status st = fs::symlink_status(*target, ec);
        if (fs::exists(st)) {
            if (!fs::is_regular_file(st)) return false;
            const fs::path backup = m_backupDir / std::to_string(backupIndex++);
            fs::rename(*target, backup, ec);
            if (ec) return false;
            fs::rename(staged, *target, ec);
            if (ec) {
                fs::rename(backup, *target, ec);
                return false;
            }
            m_steps.push_back({Step::Kind::Replaced, *target, backup});
            continue;
        }
        fs::rename(staged, *target, ec);
        if (ec) return false;
        m_steps.push_back({Step::Kind::CreatedFile, *target, {}});
    }
    return true;
}

void CSettingPackageInstall::Undo() {
    std::error_code ec;
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        switch (it->kind) {
        case Step::Kind::CreatedFile: fs::remove(it->target, ec); break;
        case Step::Kind::CreatedFolder: fs::remove(it->target, ec); break;   // only when empty
        case Step::Kind::Replaced: fs::rename(it->backup, it->target, ec); break;
        }
    }
    m_steps.clear();
}

void CSettingPackageInstall::DropBackups() {
    std::error_code ec;
    if (!m_backupDir.empty()) fs::remove_all(m_backupDir, ec);
    m_backupDir.clear();
}

void CSettingPackageInstall::Commit() {
    m_steps.clear();
    DropBackups();
    m_pending = false;
}

void CSettingPackageInstall::Rollback() {
    Undo();
    DropBackups();
    m_pending = false;
}

std::vector<fs::path> CSettingPackageInstall::Placed() const {
    std::vector<fs::path> out;
    for (const Step& s : m_steps) out.push_back(s.target);
    return out;
}

}  // namespace settingsdl
