#pragma once
// Files for tests: write and read whole files, and a snapshot of a folder tree to prove that an
// operation left it as it was.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace corvane::testsupport {

// Writes content to file, creating its folders.
inline void WriteFile(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every path below root (relative, "/" for folders, "@" for links) with the file contents.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink()) out[rel + "@"] = fs::read_symlink(it->path()).string();
        else if (it->is_directory()) out[rel + "/"] = "";
        else out[rel] = ReadFile(it->path());
    }
    return out;
}

}  // namespace corvane::testsupport
