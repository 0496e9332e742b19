#pragma once
// The package pointer "SETTING\url.cfg" on the card: 8-bit text lines, the address taken from
// the first line in which "http:" (or "https:") stands at index 1 or later, from there to the
// line's end. The file comes from the card and is untrusted: it is read up to a size limit,
// and only an address that parses as an http or https URL is taken.

#include "platform/sys/CString.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace settingsdl {

inline constexpr std::size_t kMaxUrlConfigBytes = 64 * 1024;
inline constexpr std::size_t kMaxPackageUrlLength = 2048;

enum class UrlConfigResult { Found, NoAddress, CannotOpen };

// The address of the text (the file's content); NoAddress when no line holds one.
UrlConfigResult FindPackageAddress(std::string_view text, CString& address);
// Reads the file (at most kMaxUrlConfigBytes) and finds the address.
UrlConfigResult ReadPackageAddress(const std::filesystem::path& file, CString& address);

}  // namespace settingsdl
