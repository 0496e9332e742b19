#pragma once
// The version record that the build embeds in each program (cmake: corvane_embed_version) and
// its reader, which finds it in an ELF file without running the file.
//
// The record is the content of the ELF section ".corvane.version": the line
// "CORVANE-VERSION-RECORD-1", then "Key=Value" lines ("FileVersion", "ProductVersion",
// "ProductName"), each ended by a line feed, the whole ended by a NUL byte.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::string_view kVersionSectionName = ".corvane.version";
inline constexpr std::string_view kVersionRecordMagic = "CORVANE-VERSION-RECORD-1\n";
// Largest record the reader accepts.
inline constexpr std::size_t kMaxVersionRecordSize = 64 * 1024;

enum class VersionRecordStatus {
    Ok,
    NoRecord,    // not readable, not a 64-bit little-endian ELF file, or no record section
    BadRecord,   // the section exists but does not hold a record
};

// Reads the record of an ELF file. On Ok, values holds its entries (keys as written).
// Every offset and size in the file is checked against the file before it is used.
VersionRecordStatus ReadVersionRecord(const std::filesystem::path& file,
                                      std::map<std::string, std::string>& values);

// Parses record bytes (exposed for tests).
VersionRecordStatus ParseVersionRecord(std::string_view bytes, std::map<std::string, std::string>& values);

}  // namespace corvane
