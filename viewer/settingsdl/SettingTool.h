#pragma once
// The camera's settings tool on the card: where the camera description says it is (never a
// place outside the card root), and starting it only after its detached signature (the file
// beside it named like it plus ".sig") verified. What is started is a private copy of exactly
// the verified bytes, with an argument vector and no shell.

#include "viewer/dialogs/CameraInfo.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settingsdl {

// Starts a program with an argument vector from a working folder (empty: the current one);
// false when it cannot start.
using ProgramStarter = std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          const std::filesystem::path& workDir)>;

// Starts a detached process (no shell).
bool StartDetachedProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir);

// The tool's path: the card root joined with the description's tool path ("/" and "\" both
// separate, letter case ignored as on FAT). Nothing without a card, a description or a tool
// path, or when the path is absolute, has a ".." component or passes a symbolic link.
std::optional<std::filesystem::path> SettingToolPath(const CameraInfo& info);
// The tool's path when it is an existing regular file.
std::optional<std::filesystem::path> ExistingSettingTool(const CameraInfo& info);

enum class ToolStart {
    Started,
    NotSigned,        // no signature file beside the tool
    SignatureFails,   // the signature does not verify (or cannot be read)
    NoKey,            // no usable signing key is configured
    StartFailed,      // verified, but the copy could not be written or started
};

// Verifies tool against tool + ".sig" with publicKey (PEM or raw 32 bytes), writes the verified
// bytes to runFolder (created 0700) under the tool's file name, and starts that copy with no
// arguments in workDir.
ToolStart StartVerifiedTool(const std::filesystem::path& tool, const std::filesystem::path& workDir,
                            std::string_view publicKey, const std::filesystem::path& runFolder,
                            const ProgramStarter& start);

// The signing key of the service settings as raw bytes; empty when none is configured.
std::string SigningKeyFromSettings();
// Where verified tool copies are started from: a folder in the user's runtime folder.
std::filesystem::path DefaultToolRunFolder();

}  // namespace settingsdl
