#pragma once
// A work folder with a unique name (prefix and six random characters) made in a parent folder,
// removed with all it holds when its owner goes, unless released.

#include <filesystem>
#include <string_view>

namespace corvane::install {

class StagingFolder {
public:
    StagingFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return m_path; }
    // Hands the folder to the caller, who removes it.
    std::filesystem::path Release();

private:
    std::filesystem::path m_path;
};

}  // namespace corvane::install
