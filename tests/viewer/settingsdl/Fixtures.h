#pragma once
// Test material made by the tests: an Ed25519 key pair, stored zip archives (also hostile
// ones), a memory card folder, and a snapshot of a folder tree to prove it did not change.

#include "platform/sys/Paths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestSigningKeys.h"
#include "tests/support/TestZip.h"
#include "viewer/dialogs/CameraInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sdltest {

namespace fs = std::filesystem;

using corvane::testsupport::MakeZip;
using corvane::testsupport::ReadFile;
using corvane::testsupport::Snapshot;
using corvane::testsupport::TestKey;
using corvane::testsupport::WriteFile;
using corvane::testsupport::ZipItem;

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A card folder with a SETTING folder and a camera description naming the tool.
struct Card {
    QTemporaryDir dir;
    fs::path root;
    fs::path setting;

    Card() {
        EXPECT_TRUE(dir.isValid());
        root = fs::path(dir.path().toStdString()) / "card";
        setting = root / "SETTING";
        fs::create_directories(setting);
    }
    CameraInfo Info(const char* toolPath = "SETTING/QC50_Setting.exe") const {
        CameraInfo info;
        info.hasDescription = true;
        info.cardRoot = corvane::FromPath(root) + u"/";
        info.cardSizeGB = 7.4F;
        std::memcpy(info.description.data() + 8, "QC50", 4);
        std::memcpy(info.description.data() + 228, toolPath, std::strlen(toolPath));
        return info;
    }
    fs::path Scratch() const { return fs::path(dir.path().toStdString()); }
};

}  // namespace sdltest
