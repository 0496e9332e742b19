#pragma once
// Fixture of the launcher's end-to-end tests: a temporary program folder holding a copy of the
// real launcher, a stub viewer and an image library made for the test; a temporary card, config
// and runtime folder; a loopback server playing the version service and the download servers.

#include "tests/support/TestSigningKeys.h"
#include "tests/support/TestZip.h"
#include "tools/testserver/TestHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace launchertest {

using corvane::testsupport::MakeZip;
using corvane::testsupport::TestKey;

struct Switches {
    bool firmware = true, safetyDb = true, viewer = true;
};

class LauncherRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the image library with these switches.
    void Brand(const Switches& s, const std::string& viewerModel = "CorvaneViewer");
    // Writes SETTING/setup.cfg of a card.
    static void SetupCfg(const std::filesystem::path& card, const std::string& model, const std::string& version,
                         std::uint32_t dbVersion, std::int32_t region);
    // Standard answers: database version (bytes 4..6), firmware, viewer, result reports.
    void ServeDatabase(const std::string& versionBytes, int region);
    void ServeFirmware(const std::string& version, const std::string& package, bool goodSignature = true);
    void ServeViewer(const std::string& version, const std::string& installer, bool goodSignature = true);

    // Runs the launcher to its end (at most 25 s) with the script; returns its exit status.
    int Run(const std::string& script, const std::map<std::string, std::string>& env = {});
    // Lines the stub programs wrote, once they settled.
    std::vector<std::string> Started(int expectAtLeast);
    std::vector<std::string> LogLines() const;   // the launcher's test log
    std::vector<std::string> Targets() const;    // request targets in order, for messages
    std::size_t Count(const std::string& pathPart) const;
    static std::string Read(const std::filesystem::path& p);
    static std::vector<std::string> Listing(const std::filesystem::path& dir);

    std::filesystem::path base, bin, card, config, runtime, stubLog, testLog;
    corvane::testserver::TestHttpServer server;
    TestKey key;
    std::string versionServiceUrl, downloadServerUrl;
};

}  // namespace launchertest
