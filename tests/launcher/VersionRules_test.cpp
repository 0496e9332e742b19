/*
 * Table tests for the launcher's version and name rules, all pure functions of their arguments.
 * They cover weighting of dotted version texts, the viewer and firmware update decisions built on
 * it, database version numbers from server bytes and from the card, per-model marker names and
 * database exemptions, and the model name used as a file component. Each row carries its expected
 * result, and the failure message prints the input.
 */
#include "launcher/VersionRules.h"

#include <gtest/gtest.h>

using namespace launcher;

TEST(WeightedVersion, FollowsSplitTrimAndIntegerRules) {
    const struct { const char16_t* text; bool viewer; int expected; } cases[] = {
        {u"1.5.2.0", true, 15200},
        {u"1.5.3", true, 15300},
        {u"1.6.0.0", true, 16000},
        {u"1.5.10.0", true, 16000},         // weights, not a part-by-part comparison
        {u"1..5", true, 15000},             // a run of dots separates once
        {u".1.5.", true, 15000},            // dots at the ends separate nothing
        {u" 1 . 2x . -3", true, 10000 + 2000 - 300},
        {u"abc", true, 0},
        {u"", false, 0},
        {u"1.02.05", false, 10205},
        {u"1.03.00.99", false, 10300},      // parts beyond the weights are ignored
        {u"99999999999.1", false, 2147483647},   // saturates instead of overflowing
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeightedVersion(c.text, c.viewer ? std::span<const int>(kViewerWeights)
                                                   : std::span<const int>(kFirmwareWeights)),
                  c.expected)
            << CString(c.text).ToUtf8();
}

TEST(VersionRules, FirstDigitAndViewerRule) {
    // Cuts the text at its first digit; a text with no digit is returned as it is.
    EXPECT_EQ(FromFirstDigit(u"V1.02.05"), CString(u"1.02.05"));
    EXPECT_EQ(FromFirstDigit(u"none"), CString(u"none"));
    // The installed weight 15200 is below 15300 for 1.5.3, so an update is needed; an equal weight
    // is not enough.
    EXPECT_TRUE(IsViewerUpdateNeeded(15200, u"1.5.3"));
    EXPECT_FALSE(IsViewerUpdateNeeded(15200, u"1.5.2"));
    EXPECT_FALSE(IsViewerUpdateNeeded(16000, u"1.5.10.0"));
    // A negative installed weight never asks for an update, even against 9.9.9.
    EXPECT_FALSE(IsViewerUpdateNeeded(-1, u"9.9.9"));
}

// A non-empty marker replaces the current version in the comparison. For QC30, the rows show a
// last part of 05 or 07 giving NotAutomatic, while 10 and 16 take the region from the middle part
// and compare as 1.00.<last>; 1.12.10 thus becomes 10010 against 10011. A last part of 17 is
// compared as written. Only the exact name QC30 gets these rules.
TEST(VersionRules, FirmwareRuleWithMarkerAndQc30) {
    const struct {
        const char16_t *model, *version, *marker, *newest;
        FirmwareDecision decision;
        int region;   // -2: none derived
    } cases[] = {
        {u"QA20", u"V1.02.05", u"", u"1.02.06", FirmwareDecision::Update, -2},
        {u"QA20", u"V1.02.05", u"", u"1.02.05", FirmwareDecision::NoUpdate, -2},
        {u"QA20", u"1.02.00", u"1.03.00", u"1.03.00", FirmwareDecision::NoUpdate, -2},   // marker decides
        {u"QA20", u"1.02.00", u"1.02.50", u"1.03.00", FirmwareDecision::Update, -2},
        {u"QC30", u"1.02.05", u"", u"9.00.00", FirmwareDecision::NotAutomatic, -2},
        {u"QC30", u"1.02.07", u"", u"9.00.00", FirmwareDecision::NotAutomatic, -2},
        {u"QC30", u"1.12.10", u"", u"1.00.11", FirmwareDecision::Update, 12},   // current becomes 10010
        {u"QC30", u"1.12.10", u"", u"1.00.10", FirmwareDecision::NoUpdate, 12},
        {u"QC30", u"1.03.16", u"", u"1.00.17", FirmwareDecision::Update, 3},
        {u"QC30", u"1.03.17", u"", u"1.03.18", FirmwareDecision::Update, -2},
        {u"qc30", u"1.02.05", u"", u"1.02.06", FirmwareDecision::Update, -2},     // exact name only
    };
    for (const auto& c : cases) {
        const FirmwareCheck r = CheckFirmwareUpdate(c.model, c.version, c.marker, c.newest);
        EXPECT_EQ(r.decision, c.decision) << CString(c.model).ToUtf8() << " " << CString(c.version).ToUtf8();
        EXPECT_EQ(r.regionCode.value_or(-2), c.region) << CString(c.version).ToUtf8();
    }
}

TEST(VersionRules, MarkerNamesDatabaseNumbersAndModels) {
    // Exactly these four names use dlver2; any other spelling, including a lower-case one, one
    // with a trailing space, or an empty name, gets dlver.
    for (const char16_t* m : {u"QA10", u"QA30", u"QC20", u"QC40"})
        EXPECT_EQ(FirmwareMarkerPath(m), CString(u"setting\\dlver2"));
    for (const char16_t* m : {u"QA20", u"qa10", u"QA10 ", u""}) EXPECT_EQ(FirmwareMarkerPath(m), CString(u"setting\\dlver"));

    // Three bytes weighted 10000, 100 and 1: 2 × 10000 + 10 × 100 + 5 = 21005.
    EXPECT_EQ(SafetyDbServerNumber(std::string("\x02\x0a\x05", 3)), 21005);
    // On the card, the three high bytes carry the same weights: 0x02, 0x0a and 0x05 give 21005,
    // and the lowest byte is ignored.
    EXPECT_EQ(SafetyDbCardNumber(0x020a0500u), 21005);   // bytes 224..227 = 0, 5, 10, 2
    // The first server byte is signed: 0x80 counts -128, so -128 × 10000 + 0 + 1.
    EXPECT_EQ(SafetyDbServerNumber(std::string("\x80\x00\x01", 3)), -1280000 + 1);   // byte 4 >= 0x80 is negative
    EXPECT_EQ(SafetyDbCardNumber(0xFF0000FFu), 2550000);   // byte 0 unused

    // Only the exact names QD10 and QD20 skip the database.
    EXPECT_TRUE(SkipsSafetyDb(u"QD10"));
    EXPECT_TRUE(SkipsSafetyDb(u"QD20"));
    for (const char16_t* m : {u"qd10", u"QD10 ", u"QD30", u""}) EXPECT_FALSE(SkipsSafetyDb(m));
}

TEST(VersionRules, ReceivedVersionTrimming) {
    // The rows show QA20 dropping the first three characters, QB10 the last two, and QA30 keeping
    // the text. QC10 turns the two-character text "ab" into an empty one.
    EXPECT_EQ(TrimReceivedVersion(u"QA20", u"1.2.3.4"), CString(u".3.4"));
    EXPECT_EQ(TrimReceivedVersion(u"QC10", u"ab"), CString(u""));
    EXPECT_EQ(TrimReceivedVersion(u"QB10", u"1.02.05"), CString(u"1.02."));
    EXPECT_EQ(TrimReceivedVersion(u"QA30", u"1.02.05"), CString(u"1.02.05"));
}

TEST(VersionRules, ModelNamesNeverLeaveTheirFolder) {
    // Slashes, backslashes, newlines and non-ASCII characters each become '_', and leading dots
    // are stripped: ".._.._etc_passwd" loses its first two dots. A name left empty becomes
    // "firmware", and the result keeps at most 32 characters.
    const struct { const char16_t *in, *out; } cases[] = {
        {u"QA20", u"QA20"},
        {u"Umbra_K7(2CH)", u"Umbra_K7(2CH)"},
        {u"../../etc/passwd", u"_.._etc_passwd"},
        {u"..", u"firmware"},
        {u"", u"firmware"},
        {u"a\\b/c\nd", u"a_b_c_d"},
        {u"K\u00e4mera", u"K_mera"},
        {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const auto& c : cases) {
        const CString got = ModelFileComponent(c.in);
        EXPECT_EQ(got, CString(c.out)) << CString(c.in).ToUtf8();
        // Checked for every row: no path separator and no leading dot, so the result cannot leave
        // its folder.
        EXPECT_EQ(got.FindOneOf(u"/\\"), -1);
        EXPECT_NE(got[0], u'.');
    }
}
