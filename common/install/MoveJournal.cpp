/*
 * Moves staged entries below a root and appends a Step to m_steps for each folder made, file
 * created or file replaced. MoveIntoPlace drives it and calls EnsureFolders for parents. Undo
 * replays the steps newest first and clears them, while Created and Placed only read them. Steps
 * accumulate across calls until Undo or Forget.
 */
#include "common/install/MoveJournal.h"

#include "platform/sys/Paths.h"

#include <string>

namespace fs = std::filesystem;

namespace corvane::install {

// Folders that already exist are not logged, so Undo never removes them; symlink_status makes a
// link, even one to a folder, an obstacle that fails the call.
bool MoveJournal::EnsureFolders(const fs::path& root, const fs::path& dir) {
    std::error_code ec;
    fs::path cur = root;
    // With root /card and dir /card/a/b this visits /card/a and then /card/a/b; a dir outside root
    // starts with ".." and fails.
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

bool MoveJournal::MoveIntoPlace(const fs::path& root, const fs::path& staging, const std::vector<StagedEntry>& entries,
                                const fs::path& backups, PathRefusal refuse) {
    std::error_code ec;
    // Backups within one call are numbered 0, 1, 2 and so on, one per replaced file.
    int backupIndex = 0;
    for (const StagedEntry& e : entries) {
        const auto target = corvane::ResolveNoCase(root, e.name);
        // The refusal check runs before anything for this entry is touched.
        if (!target || refuse(root, *target)) return false;
        if (e.folder) {
            if (!EnsureFolders(root, *target)) return false;
            continue;
        }
        const auto staged = corvane::ResolveNoCase(staging, e.name);
        // The staged source must be a regular file, not a link.
        if (!staged || !fs::is_regular_file(fs::symlink_status(*staged, ec))) return false;
        if (!EnsureFolders(root, target->parent_path())) return false;
        const fs::file_status st = fs::symlink_status(*target, ec);
        if (fs::exists(st)) {
            if (!fs::is_regular_file(st)) return false;
            fs::create_directories(backups, ec);
            const fs::path backup = backups / std::to_string(backupIndex++);
            // The old file moves aside before the new one comes in; if the second rename fails it
            // is moved back and nothing is logged, so the journal holds only completed swaps.
            fs::rename(*target, backup, ec);
            if (ec) return false;
            fs::rename(*staged, *target, ec);
            if (ec) {
                fs::rename(backup, *target, ec);
                return false;
            }
            m_steps.push_back({Step::Kind::Replaced, *target, backup});
            continue;
        }
        fs::rename(*staged, *target, ec);
        if (ec) return false;
        m_steps.push_back({Step::Kind::CreatedFile, *target, {}});
    }
    return true;
}

void MoveJournal::Undo() {
    std::error_code ec;
    // Newest first, so files go before the folders that hold them and a folder is empty by the
    // time its own step comes.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        switch (it->kind) {
        case Step::Kind::CreatedFile: fs::remove(it->target, ec); break;
        case Step::Kind::CreatedFolder: fs::remove(it->target, ec); break;   // only when empty
        case Step::Kind::Replaced: fs::rename(it->backup, it->target, ec); break;   // over the new file
        }
    }
    m_steps.clear();
}

std::vector<fs::path> MoveJournal::Created() const {
    std::vector<fs::path> out;
    for (const Step& s : m_steps)
        if (s.kind != Step::Kind::Replaced) out.push_back(s.target);
    return out;
}

std::vector<fs::path> MoveJournal::Placed() const {
    std::vector<fs::path> out;
    for (const Step& s : m_steps) out.push_back(s.target);
    return out;
}

}  // namespace corvane::install
