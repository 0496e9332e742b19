#pragma once
// Where skin pictures come from: the image library (g_hImageDll, "png/<name>"), or, for
// tests and tools, a folder of PNG files. Every call reads the file anew (no cache).

#include "platform/sys/CString.h"

#include <QByteArray>

#include <filesystem>
#include <optional>

namespace corvane {

// An empty path returns to the image library.
void SetSkinPictureFolder(const std::filesystem::path& folder);
std::optional<QByteArray> LoadSkinPictureBytes(const CString& name);

}  // namespace corvane
