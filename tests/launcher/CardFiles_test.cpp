/*
 * Checks how a card's description is read. ParseSetupCfg decodes a fixed-layout binary settings
 * image, DetectCard walks candidate roots and takes the first one that holds a settings file, and
 * ReadCardDescription reads a single root. SetupImage builds the binary image for the parser
 * cases, and CardTest gives each test a fresh temporary folder to write card files into. The
 * expectations pin the field offsets, the length caps and what a short or out-of-range image
 * yields.
 */
#include "launcher/CardFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using namespace launcher;

namespace {

// Builds a zeroed image of at least 764 bytes, then writes the model at offset 8 (up to 16 bytes)
// and the version at offset 40 (up to 10 bytes). It stores db and region little-endian at 224 and
// 460, then cuts the image to size, so a small size drops the later fields. No terminator is
// written, so a 16-character model fills its whole field.
std::vector<std::uint8_t> SetupImage(std::size_t size, const char* model, const char* version, std::uint32_t db,
                                     std::int32_t region) {
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 764), 0);
    std::memcpy(b.data() + 8, model, std::min<std::size_t>(std::strlen(model), 16));
    std::memcpy(b.data() + 40, version, std::min<std::size_t>(std::strlen(version), 10));
    for (int i = 0; i < 4; ++i) b[224 + i] = static_cast<std::uint8_t>(db >> (8 * i));
    for (int i = 0; i < 4; ++i) b[460 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(region) >> (8 * i));
    b.resize(size);
    return b;
}

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder named after the process id keeps parallel runs apart, and removing it first
        // clears any leftovers before the test starts.
        base = fs::temp_directory_path() / ("corvane_card_" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }
    // Creates the parent folders first, so a path such as SETTING/Setup.CFG can be written in one
    // call.
    void Write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void WriteText(const fs::path& p, const std::string& text) { Write(p, {text.begin(), text.end()}); }
    fs::path base;
};

}  // namespace

TEST(SetupCfg, FieldsAndLimits) {
    // Each row holds the image size, the stored region, the expected region and whether dbVersion
    // survives. The region field spans bytes 460..463, so a 463-byte image reads -1 while a
    // 464-byte image reads the stored 0. The db field spans 224..227, so 226 bytes read 0 and 228
    // keep the value. Regions 12 and 999 pass, while 1000 and -5 read -1.
    const struct { std::size_t size; std::int32_t region; int expectRegion; bool db; } cases[] = {
        {764, 12, 12, true}, {764, 999, 999, true}, {764, 1000, -1, true}, {764, -5, -1, true},
        {300, 12, -1, true}, {463, 12, -1, true}, {464, 0, 0, true}, {226, 3, -1, false}, {228, 3, -1, true},
    };
    for (const auto& c : cases) {
        const auto d = ParseSetupCfg(SetupImage(c.size, "QA20", "1.02.05", 0x02030400, c.region));
        EXPECT_EQ(d.devName, CString(u"QA20"));
        EXPECT_EQ(d.devVersion, CString(u"1.02.05"));
        EXPECT_EQ(d.regionCode, c.expectRegion) << c.size << " " << c.region;
        EXPECT_EQ(d.dbVersion, c.db ? 0x02030400u : 0u);
    }
    const auto full = ParseSetupCfg(SetupImage(764, "ABCDEFGHIJKLMNOPQR", "0123456789AB", 0, 0));
    EXPECT_EQ(full.devName, CString(u"ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(full.devVersion, CString(u"0123456789"));
    // Ten bytes end inside the model field at offset 8, so both strings come back empty. The
    // 45-byte image holds the whole model field (bytes 8..23) but cuts the version field that
    // starts at 40.
    const auto tiny = ParseSetupCfg(SetupImage(10, "QA20", "1", 0, 0));
    EXPECT_TRUE(tiny.devName.IsEmpty());
    EXPECT_TRUE(tiny.devVersion.IsEmpty());
    const auto partial = ParseSetupCfg(SetupImage(45, "QA20", "1.02.05", 0, 0));   // version field cut
    EXPECT_EQ(partial.devName, CString(u"QA20"));
    EXPECT_TRUE(partial.devVersion.IsEmpty());
}

TEST_F(CardTest, DetectsFirstRootWithAFileAndPrefersSetupCfg) {
    const fs::path empty = base / "a", second = base / "b", third = base / "c";
    fs::create_directories(empty);
    Write(second / "SETTING" / "Setup.CFG", SetupImage(764, "QA20", "1.02.05", 0x01000000, 7));
    WriteText(second / "SETTING" / "blackbox.cfg", "[blackbox]\nversion=9.9\nmodel=OTHER\n");
    WriteText(third / "SETTING" / "blackbox.cfg", "[blackbox]\nversion = 1.2.3.4.5.6.7\nmodel=ABCDEFGHIJKLMNOPQ\n");
    // Roots are tried in order. The missing folder and the empty one are passed over, and the
    // second root wins even though the third also has a file. In the second root both files exist,
    // and the binary settings win over blackbox.cfg, whose OTHER model is ignored.
    auto card = DetectCard({base / "missing", empty, second, third});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->root, second);
    EXPECT_EQ(card->description.devName, CString(u"QA20"));
    EXPECT_EQ(card->description.regionCode, 7);

    // With only blackbox.cfg present, spaces around '=' are accepted and the values are capped at
    // 9 and 14 characters. This format carries no region or database, so those read -1 and 0.
    card = DetectCard({empty, third});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->root, third);
    EXPECT_EQ(card->description.devVersion, CString(u"1.2.3.4.5"));   // 9 characters
    EXPECT_EQ(card->description.devName, CString(u"ABCDEFGHIJKLMN"));  // 14 characters
    EXPECT_EQ(card->description.regionCode, -1);
    EXPECT_EQ(card->description.dbVersion, 0u);
    // When no root has a file, the result is empty rather than a default description.
    EXPECT_FALSE(DetectCard({empty, base / "missing"}));
}

TEST_F(CardTest, BlackboxWithoutKeysReadsZero) {
    WriteText(base / "SETTING" / "blackbox.cfg", "[blackbox]\nversion=2.0\n");
    const auto d = ReadCardDescription(base);
    ASSERT_TRUE(d);
    // A blackbox.cfg without a model key still yields a description, with the name read as "0"
    // rather than left empty.
    EXPECT_EQ(d->devName, CString(u"0"));
    EXPECT_EQ(d->devVersion, CString(u"2.0"));
}
