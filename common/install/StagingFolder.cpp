/*
 * Creates a uniquely named folder under a parent with mkdtemp and removes it with its contents on
 * destruction, unless Release has emptied the path.
 */
#include "common/install/StagingFolder.h"

#include <stdlib.h>

#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace corvane::install {

StagingFolder::StagingFolder(const fs::path& parent, std::string_view prefix) {
    std::string tmpl = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(tmpl.data())) m_path = tmpl;
}

StagingFolder::~StagingFolder() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
}

fs::path StagingFolder::Release() { return std::exchange(m_path, fs::path()); }

}  // namespace corvane::install
