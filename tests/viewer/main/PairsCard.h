/*
 * MakePairsCard makes the recordings once through CachedFixture, keyed by pair count and length,
 * then writes the card's setup file and copies the cached folder into its cont_rec folder.
 * Generator errors come back as a gtest failure.
 */
#pragma once
// A card of continuous recordings in pairs (a front and a rear file each), one after the
// other, small enough to make once and share (FixtureCache.h).

#include "tests/support/FixtureCache.h"
#include "tests/viewer/main/DialogTestFiles.h"
#include "tools/recgen/RecGen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace viewertest {

inline ::testing::AssertionResult MakePairsCard(const std::filesystem::path& card, int pairs, int seconds) {
    namespace fs = std::filesystem;
    std::string err;
    // The cache name carries both parameters, so 3 pairs of 60 seconds become "pairs-3x60s" and
    // never share files with another size.
    const fs::path recordings = corvane::testsupport::CachedFixture(
        "pairs-" + std::to_string(pairs) + "x" + std::to_string(seconds) + "s",
        [pairs, seconds](const fs::path& folder, std::string* error) {
            recgen::Mp4Options o;
            o.width = 160;
            o.height = 90;
            for (int i = 0; i < pairs; ++i) {
                // Each drive starts where the previous one ended: with 60 seconds, pair 2 starts
                // 120 seconds after pair 0.
                const recgen::Drive drive = recgen::MakeDrive(1797235200 + i * seconds, seconds);
                for (const char* channel : {"F", "R"})
                    if (!recgen::WriteMp4(
                            (folder / recgen::RecordingName("REC", drive.startUtc, channel, "mp4", false)).string(),
                            drive, o, error))
                        return false;
            }
            return true;
        },
        &err);
    // An empty path is taken as failure; err then holds the generator's message.
    if (recordings.empty()) return ::testing::AssertionFailure() << err;
    WriteSetupCfg(card, "QA20");
    fs::create_directories(card / "cont_rec");
    fs::copy(recordings, card / "cont_rec", fs::copy_options::recursive);
    return ::testing::AssertionSuccess();
}

}  // namespace viewertest
