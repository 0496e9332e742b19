/*
 * Builds card folders for the card tests: a fresh temporary directory, files written with their
 * parent folders created, and a setup.cfg image with fields at fixed offsets.
 */
#pragma once
// Small memory cards in a temporary folder.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cardtest {

inline std::filesystem::path MakeTempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("corvane-" + tag + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated buffer rather
    // than the string's own data.
    return mkdtemp(buf.data());
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary, so the file is written and closed before the function returns.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    WriteFile(p, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A setup.cfg image of size bytes.
inline std::vector<std::uint8_t> SetupCfg(const std::string& model, const std::string& firmware = "1.0.3",
                                          std::int32_t region = 82, std::size_t size = 764) {
    // The image is built at least 764 bytes long so every offset below is in range, then resized
    // to size. A smaller size cuts fields off the end, and a larger one leaves zero padding.
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 764), 0);
    // The model at offset 8 takes at most 16 bytes, and a 16-byte name gets no terminator;
    // firmware at 40 takes at most 10.
    std::memcpy(&b[8], model.data(), std::min<std::size_t>(model.size(), 16));
    std::memcpy(&b[40], firmware.data(), std::min<std::size_t>(firmware.size(), 10));
    b[224] = 7; b[225] = 3; b[226] = 1; b[227] = 2;
    const char tool[] = "SETTING/QC50_Setting.exe";
    std::memcpy(&b[228], tool, sizeof tool - 1);
    const char mcu[] = "MCU 2.0.5";
    std::memcpy(&b[356], mcu, sizeof mcu - 1);
    // The region is copied as four raw bytes in host byte order, so negative values round-trip.
    std::memcpy(&b[460], &region, 4);
    b.resize(size);
    return b;
}

}  // namespace cardtest
