#pragma once
// A private home for a viewer under test: its settings folder seeded with the default
// corvane.ini, a runtime folder, and the card roots, all below one temporary folder; then the
// settings and the English texts are loaded, no card is known, and the main dialog runs
// without its splash and without waiting for a card to settle.

#include "common/config/Config.h"
#include "tests/support/ScopedEnv.h"
#include "viewer/card/CardState.h"
#include "viewer/main/CorvaneDlg.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace viewertest {

// The settings and runtime folders of the home in use; leaving puts back the caller's.
struct HomeFolders {
    explicit HomeFolders(const std::filesystem::path& base)
        : config("XDG_CONFIG_HOME", (base / "config").string()), runtime("XDG_RUNTIME_DIR", (base / "run").string()) {}
    corvane::testsupport::ScopedEnv config, runtime;
};

inline std::optional<HomeFolders>& HomeFoldersInUse() {
    static std::optional<HomeFolders> folders;
    return folders;
}

inline void UseViewerHome(const std::filesystem::path& base, const std::filesystem::path& card) {
    namespace fs = std::filesystem;
    fs::create_directories(base / "config" / "corvane");
    fs::copy_file(fs::path(CORVANE_SOURCE_DIR) / "resources" / "corvane.ini", base / "config" / "corvane" / "corvane.ini");
    fs::create_directories(base / "run");
    fs::permissions(base / "run", fs::perms::owner_all);
    HomeFoldersInUse().reset();
    HomeFoldersInUse().emplace(base);
    setenv("CORVANE_CARD_ROOTS", card.c_str(), 1);
    LoadConfig();
    LoadLanguage(u"english");
    corvane::card::ClearCardState();
    CCorvaneDlg::SetDeviceChangeDelay(1);
    CCorvaneDlg::SetParsePause(0);
    CCorvaneDlg::SetShowSplash(false);
}

inline void LeaveViewerHome(const std::filesystem::path& base) {
    corvane::card::ClearCardState();
    unsetenv("CORVANE_CARD_ROOTS");
    HomeFoldersInUse().reset();
    std::filesystem::remove_all(base);
}

}  // namespace viewertest
