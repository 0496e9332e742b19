/*
 * Round-trips LauncherDeviceInfo through EncodeDeviceInfo and DecodeDeviceInfo, checks that
 * overlong texts are cut to their field widths, and checks that the decoder rejects any byte
 * layout other than the one the encoder writes.
 */
#include "platform/sys/DeviceInfoMessage.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(DeviceInfoMessage, RoundTripsFullRootAndNegativeRegion) {
    // A root longer than 300 bytes, containing a space, shows that the card root is not held to a
    // short fixed field.
    const std::string longRoot = "/media/user/" + std::string(300, 'x') + "/Kamera Karte";
    const LauncherDeviceInfo cases[] = {
        {"1.02.05", "QA20", "/media/user/CARD", 12},
        {"V1.0", "Umbra_K7(2CH)", longRoot, -1},
        {"", "", "", -1},
        {"0123456789", "0123456789ABCDEF", "/m/\xc3\xa9t\xc3\xa9", 999},
    };
    for (const auto& info : cases) {
        const auto bytes = EncodeDeviceInfo(info);
        // The encoded size is the header plus exactly the root's bytes, so the root carries no
        // terminator.
        EXPECT_EQ(bytes.size(), kDeviceInfoHeaderSize + info.cardRoot.size());
        const auto back = DecodeDeviceInfo(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, info);
    }
    // A default-constructed info decodes as the no-card state.
    EXPECT_TRUE(DecodeDeviceInfo(EncodeDeviceInfo({}))->IsNoCard());
}

TEST(DeviceInfoMessage, CutsOverlongTextsToTheirFields) {
    // The firmware text is cut to 10 bytes ("1.02.05-bu"), the model to 16, and the root to
    // kMaxCardRootBytes.
    const LauncherDeviceInfo info{"1.02.05-build77", "ABCDEFGHIJKLMNOPQRS", std::string(5000, 'r'), 3};
    const auto back = DecodeDeviceInfo(EncodeDeviceInfo(info));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->firmwareVersion, "1.02.05-bu");
    EXPECT_EQ(back->modelName, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(back->cardRoot.size(), kMaxCardRootBytes);
    // A zero byte inside a text field ends that field on decode, so "1.0\0xx" comes back as "1.0".
    const auto zero = DecodeDeviceInfo(EncodeDeviceInfo({std::string("1.0\0xx", 6), "QA\0Z", "/r", 0}));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->firmwareVersion, "1.0");
    EXPECT_EQ(zero->modelName, "QA");
}

TEST(DeviceInfoMessage, RejectsOtherLayouts) {
    const auto good = EncodeDeviceInfo({"1.0", "QA20", "/media/card", 5});
    std::vector<std::vector<std::uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<std::uint8_t>(36, 0));   // the old fixed-size forms
    bad.push_back(std::vector<std::uint8_t>(44, 0));
    auto v = good; v[0] = 'X'; bad.push_back(v);                            // magic
    v = good; v[4] = 2; bad.push_back(v);                                   // layout version
    v = good; v[6] = 1; bad.push_back(v);                                   // reserved bytes
    v = good; v.pop_back(); bad.push_back(v);                               // root shorter than declared
    v = good; v.push_back('z'); bad.push_back(v);                           // trailing bytes
    // Bytes 38 and 39 hold the declared root length; 0xFFFF is above the limit and does not match
    // the real size.
    v = good; v[38] = 0xFF; v[39] = 0xFF; bad.push_back(v);                 // length beyond the limit
    // Byte 2 of the root is set to zero, which would otherwise cut the path short without notice.
    v = good; v[kDeviceInfoHeaderSize + 2] = 0; bad.push_back(v);           // zero byte inside the root
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(DecodeDeviceInfo(bad[i])) << "case " << i;
}
