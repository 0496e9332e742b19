#pragma once
// Temporary cards with recordings: placeholder files (enough for the folder scan) or real ones.

#include "platform/sys/CString.h"
#include "tools/recgen/RecGen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace libtest {

inline std::filesystem::path MakeTempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("corvane-" + tag + "-XXXXXX")).string();
    return mkdtemp(tmpl.data());
}

// A non-empty file that the scan takes as a recording.
inline std::filesystem::path Touch(const std::filesystem::path& p, const std::string& bytes = "placeholder") {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A real two-second MP4 with telemetry.
inline bool RealMp4(const std::filesystem::path& p, int seed = 1) {
    std::filesystem::create_directories(p.parent_path());
    recgen::DriveOptions d;
    d.seed = static_cast<uint32_t>(seed);
    const auto drive = recgen::MakeDrive(1797235200 + seed * 60, 2, d);
    recgen::Mp4Options o;
    o.audio = false;
    std::string err;
    return recgen::WriteMp4(p.string(), drive, o, &err);
}

}  // namespace libtest
