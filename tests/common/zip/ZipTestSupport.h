/*
 * Gives each zip test a private scratch folder that is removed with it, and helpers to write and
 * read whole files in binary, list a tree, run python3 or shell commands through std::system, and
 * make sample data. Tests usually create a TempDir, write inputs under it, then check results with
 * ReadFile and Listing.
 */
#pragma once
// Temporary folders, file helpers and archive tools shared by the zip tests.

#include "ZipTestWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ziptest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        // Shared by every TempDir in the process; with the process id it gives each instance a
        // distinct name, e.g. the third one made by process 4120 ends in 4120_2.
        static std::atomic<int> counter{0};
        m_path = fs::temp_directory_path() /
                 ("corvane_zip_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Clears anything left under that name by an earlier process that had the same id, so each
        // folder starts empty.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

inline void WriteFile(const fs::path& p, const std::string& data) {
    // Creates missing parent folders first, so a nested name under a TempDir can be written at
    // once; trunc drops any earlier content.
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every path below root, relative, sorted.
inline std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> names;
    // A missing root gives an empty list instead of an iterator error; folders are listed as well
    // as files.
    if (!fs::exists(root)) return names;
    for (const auto& e : fs::recursive_directory_iterator(root))
        names.push_back(fs::relative(e.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a Python script (python3) with the given arguments; true on exit code 0.
inline bool RunPython(const TempDir& dir, const std::string& script, const std::string& args) {
    const fs::path file = dir / "make.py";
    WriteFile(file, script);
    // The script always lands at make.py in dir, replacing the previous one; args are appended as
    // given, so the caller quotes them.
    const std::string cmd = "python3 '" + file.string() + "' " + args;
    return std::system(cmd.c_str()) == 0;
}

inline bool RunCommand(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

// Mixed data: text-like runs that compress and pseudo-random bytes that do not.
inline std::string SampleData(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Bytes alternate in 512-byte blocks: for i 0..511 letters from a 26-cycle that compress,
        // for 512..1023 the generator's top byte. The generator steps on every byte, so a seed
        // always gives the same string.
        s[i] = (i / 512) % 2 ? static_cast<char>(x >> 24) : static_cast<char>('a' + (i * 7 + seed) % 26);
    }
    return s;
}

}  // namespace ziptest
