#pragma once
// What the reader reports about an entry: its cleaned name, attributes and times.

#include "common/zip/ZipCentralDirectory.h"
#include "platform/sys/CString.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::zip {

// Drops drive prefixes, leading separators and leading or embedded ".." steps, until the name
// no longer changes.
CString CleanEntryName(const CString& name);
std::uint32_t EntryAttributes(const ZipCentralRecord& record);
bool IsUnixSymlink(const ZipCentralRecord& record);
// Permission bits for a file created from the entry.
unsigned EntryFileMode(const ZipCentralRecord& record, std::uint32_t attributes);

// DOS date and time read as local time, converted to FILETIME (UTC).
std::uint64_t DosDateTimeToFileTime(std::uint32_t dosDateTime);
std::uint64_t UnixTimeToFileTime(std::int64_t t);

struct EntryTimes {
    std::uint64_t access = 0, creation = 0, modification = 0;
};
// Applies the first extended-timestamp block ("UT") of a local extra field.
void ApplyExtendedTimestamp(const std::vector<std::uint8_t>& extra, EntryTimes& times);

}  // namespace corvane::zip
