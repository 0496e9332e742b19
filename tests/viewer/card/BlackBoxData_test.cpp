/*
 * Checks how BlackBoxData is built from a setup.cfg image or from blackbox.cfg values, and how
 * ReadCardDescription and ResolveSettingTool find files under a card root. The images come from
 * SetupCfg, which writes each field at a fixed offset, so these tests pin field offsets, widths
 * and the model-name rules. Text from "(" on is cut, a name of k7 in any case is renamed, and a
 * full 16-byte field needs no terminator. The CardFiles fixture gives each test its own temporary
 * root and removes it afterwards; the paths mix letter case to show that lookup ignores it.
 */
#include "viewer/card/BlackBoxData.h"

#include "CardTestUtil.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace cardtest;

// One model-name case: name labels the generated test, written goes into the setup.cfg model
// field, and shown is what ModelName must return.
struct ModelCase {
    const char* name;
    const char* written;
    const char* shown;
};

class SetupCfgModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(SetupCfgModel, ModelNameIsCutAndRenamed) {
    const auto data = BlackBoxFromSetupCfg(SetupCfg(GetParam().written));
    EXPECT_EQ(data->ModelName(), CString(GetParam().shown));
}

// The lambda turns each case's name into the test name suffix. Umbra_K70 is kept while umbra_k7 is
// renamed, so the rename matches the whole cut name, not a prefix.
INSTANTIATE_TEST_SUITE_P(Models, SetupCfgModel,
                         ::testing::Values(ModelCase{"ChannelSuffixCut", "QA20(2CH)", "QA20"},
                                           ModelCase{"PlainName", "QA20", "QA20"},
                                           ModelCase{"K7Renamed", "umbra_k7", "K_Series"},
                                           ModelCase{"K7WithSuffixRenamed", "UMBRA_K7(1CH)", "K_Series"},
                                           ModelCase{"K70Kept", "Umbra_K70", "Umbra_K70"},
                                           ModelCase{"OnlySuffixGivesEmpty", "(X)", ""},
                                           // 16 bytes without a terminator end at the field.
                                           ModelCase{"FullFieldWithoutTerminator", "ABCDEFGHIJKLMNOP",
                                                     "ABCDEFGHIJKLMNOP"}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

// The DB version comes from the bytes 7, 3, 1, 2 at offsets 224 to 227, shown last byte first as
// 2.1.3.7.
TEST(BlackBoxData, FieldsOfSetupCfg) {
    const auto data = BlackBoxFromSetupCfg(SetupCfg("QA20", "1.04.12", 45));
    EXPECT_EQ(data->FirmwareVersion(), CString("1.04.12"));
    EXPECT_EQ(data->DbVersionText(), CString("2.1.3.7"));
    EXPECT_EQ(data->SettingToolPath(), CString("SETTING/QC50_Setting.exe"));
    EXPECT_EQ(data->McuVersion(), CString("MCU 2.0.5"));
    EXPECT_EQ(data->RegionCode(), 45);
}

TEST(BlackBoxData, LongFileIsCutShortFileLeavesZeros) {
    // The 1000-byte image still parses: the stray 0x55 at 800 changes nothing, and the region
    // keeps its sign as -3.
    auto longFile = SetupCfg("QA20", "1.0", -3, 1000);
    longFile[800] = 0x55;
    const auto data = BlackBoxFromSetupCfg(longFile);
    EXPECT_EQ(data->RegionCode(), -3);
    EXPECT_EQ(data->ModelName(), CString("QA20"));

    // Ten bytes cover only the first two bytes of the model field at offset 8, so the model is
    // "AA" and every later field stays zero, giving empty firmware and region 0.
    const std::vector<std::uint8_t> tiny(10, 'A');
    const auto small = BlackBoxFromSetupCfg(tiny);
    EXPECT_EQ(small->ModelName(), CString("AA"));   // bytes 8 and 9 only
    EXPECT_EQ(small->FirmwareVersion(), CString(""));
    EXPECT_EQ(small->RegionCode(), 0);

    // Eight bytes end just before the model field, so the name is empty.
    const std::vector<std::uint8_t> eight(8, 'A');
    EXPECT_EQ(BlackBoxFromSetupCfg(eight)->ModelName(), CString(""));
}

TEST(BlackBoxData, BlackboxValuesAreLimited) {
    // The firmware keeps 9 characters, 1.2.3.4.5, and the model 14, MODEL(123)4567. The setup.cfg
    // "(" rule is not applied, and the tool path uses a backslash.
    const auto data = BlackBoxFromBlackboxValues(u"1.2.3.4.5.6.7", u"MODEL(123)456789XYZ");
    EXPECT_EQ(data->FirmwareVersion(), CString("1.2.3.4.5"));
    EXPECT_EQ(data->ModelName(), CString("MODEL(123)4567"));   // no "(" cut here
    EXPECT_EQ(data->SettingToolPath(), CString("SETTING\\QC50_Setting.exe"));
    EXPECT_EQ(data->RegionCode(), 0);
}

TEST(BlackBoxData, MultiByteTextIsNotCutInsideACharacter) {
    BlackBoxData d;
    // The two-byte UTF-8 sequence \xC3\xA9 starts at the ninth byte and does not fit in the field,
    // so both of its bytes are dropped rather than one.
    d.SetField(BlackBoxData::kFirmwareOffset, BlackBoxData::kFirmwareWidth, "12345678\xC3\xA9xyz");
    EXPECT_EQ(d.FirmwareBytes(), "12345678");
}

class CardFiles : public ::testing::Test {
protected:
    void SetUp() override { root = MakeTempDir("card"); }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// Both files exist; setup.cfg is used with its model cut to QA20, and blackbox.cfg's OLD is
// ignored.
TEST_F(CardFiles, SetupCfgWinsOverBlackboxCfg) {
    WriteFile(root / "Setting" / "SETUP.CFG", SetupCfg("QA20(2CH)"));
    WriteText(root / "SETTING" / "blackbox.cfg", "[blackbox]\nversion=9.9\nmodel=OLD\n");
    const auto read = ReadCardDescription(root);
    ASSERT_EQ(read.kind, CardFileKind::SetupCfg);
    EXPECT_EQ(read.data->ModelName(), CString("QA20"));
}

TEST_F(CardFiles, BlackboxCfgWithAndWithoutKeys) {
    // CRLF line endings are accepted in blackbox.cfg.
    WriteText(root / "setting" / "BlackBox.cfg", "[blackbox]\r\nversion=2.10\r\nmodel=QC50(A)\r\n");
    auto read = ReadCardDescription(root);
    ASSERT_EQ(read.kind, CardFileKind::BlackboxCfg);
    EXPECT_EQ(read.data->FirmwareVersion(), CString("2.10"));
    EXPECT_EQ(read.data->ModelName(), CString("QC50(A)"));

    // Without a [blackbox] section the file still counts as BlackboxCfg, and the missing keys read
    // as the text "0".
    WriteText(root / "setting" / "BlackBox.cfg", "[other]\nversion=1\n");
    read = ReadCardDescription(root);
    ASSERT_EQ(read.kind, CardFileKind::BlackboxCfg);
    EXPECT_EQ(read.data->FirmwareVersion(), CString("0"));
    EXPECT_EQ(read.data->ModelName(), CString("0"));
}

TEST_F(CardFiles, NoCardFileOrADirectoryInItsPlace) {
    EXPECT_EQ(ReadCardDescription(root).kind, CardFileKind::None);
    // A directory named setup.cfg is not taken for the file, so the result is still None; a real
    // blackbox.cfg added next to it is then found.
    fs::create_directories(root / "setting" / "setup.cfg");
    EXPECT_EQ(ReadCardDescription(root).kind, CardFileKind::None);
    WriteText(root / "SETTING" / "blackbox.cfg", "[blackbox]\nmodel=QC50\n");
    EXPECT_EQ(ReadCardDescription(root).kind, CardFileKind::BlackboxCfg);
    // A root that does not exist gives None rather than an error.
    EXPECT_EQ(ReadCardDescription(root / "missing").kind, CardFileKind::None);
}

TEST_F(CardFiles, SettingToolStaysOnTheCard) {
    WriteText(root / "setting" / "qc50_setting.exe", "tool");
    BlackBoxData d;
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"SETTING/QC50_Setting.exe", true}, {"SETTING\\QC50_Setting.exe", true}, {"", false},
        {"../outside.exe", false},           {"/etc/passwd", false},             {"SETTING\\..\\..\\x", false},
        {"SETTING/missing.exe", false},      {"SETTING", false},
    };
    // Only paths naming an existing file inside the root resolve, with either slash and with
    // letter case ignored against qc50_setting.exe. Empty, absolute, parent-escaping, missing and
    // directory paths all fail.
    for (const auto& c : cases) {
        d.SetField(BlackBoxData::kToolOffset, BlackBoxData::kToolWidth, c.path);
        EXPECT_EQ(ResolveSettingTool(root, d).has_value(), c.ok) << c.path;
    }
    // A link on the card that leads off it is refused.
    const fs::path outside = MakeTempDir("outside");
    WriteText(outside / "tool.exe", "x");
    // The link sits inside setting, but its target is outside the root, so the check has to look
    // at where the link leads.
    fs::create_symlink(outside / "tool.exe", root / "setting" / "link.exe");
    d.SetField(BlackBoxData::kToolOffset, BlackBoxData::kToolWidth, "setting/link.exe");
    EXPECT_FALSE(ResolveSettingTool(root, d).has_value());
    fs::remove_all(outside);
}
