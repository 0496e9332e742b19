/*
 * Stateless lookups and small decisions for the player dialog; only the debouncer keeps state,
 * namely the last accepted click.
 */
#include "viewer/main/PlayerRules.h"

#include <algorithm>
#include <array>

namespace corvane::viewer {

float RateForIndex(int index) {
    static constexpr float rates[] = {0.2f, 0.5f, 0.7f, 1.0f, 2.0f, 3.0f, 4.0f};
    // Out-of-range slider values take the end rates: -3 gives 0.2 and 9 gives 4.0.
    return rates[std::clamp(index, 0, 6)];
}

int VolumeIconIndex(int volume) {
    if (volume <= 0) return 0;
    if (volume >= 80) return 5;
    // Bands of twenty: 1-19 gives 1, 20-39 gives 2, 60-79 gives 4; 80 and above is caught earlier
    // as 5.
    return volume / 20 + 1;
}

std::pair<float, float> NightVisionValues(int mode) {
    switch (mode) {
        case 1: return {8.0f, 10.0f};
        case 2: return {25.0f, 15.0f};
        default: return {0.0f, 0.0f};
    }
}

bool CDebounce::IsDebounced(int id, std::uint32_t intervalMs, std::uint32_t nowMs) {
    // Unsigned subtraction keeps the elapsed time right across a tick wrap: last 0xFFFFFFF0 and
    // now 0x10 gives 32 ms. A different id always passes and becomes the remembered one.
    if (id == m_id && static_cast<std::uint32_t>(nowMs - m_tick) < intervalMs) return true;
    m_id = id;
    m_tick = nowMs;
    return false;
}

int ChannelOfKey(const CString& key) {
    static const std::pair<const char16_t*, int> suffixes[] = {{u"_F", 1}, {u"_R", 2}, {u"_SL", 3}, {u"_SR", 4}};
    for (const auto& [suffix, channel] : suffixes)
        if (key.Find(CString(suffix), 1) >= 0) return channel;
    return 0;
}

MirrorState MirrorFor(bool paired, int channel, bool mirrorRear, bool mirrorSide) {
    const bool side = channel == 3 || channel == 4;
    if (paired) {
        // Paired front or rear: the main pane is not mirrored and the sub pane follows the rear
        // flag.
        if (channel == 1 || channel == 2) return {false, mirrorRear};
        if (side) return {mirrorSide, mirrorSide};
        return {};
    }
    if (channel == 2) return {mirrorRear, false};
    if (side) return {mirrorSide, false};
    return {};
}

int FocusedChannel(int channel, bool singleView, bool paired, bool reverse) {
    // When both panes show the pair, a rear focus counts as front.
    if (!singleView && channel == 2 && paired) channel = 1;
    if (reverse) {
        static constexpr int swapped[] = {0, 2, 1, 4, 3};
        // Reverse swaps front with rear and left with right; 0 and values outside 0-4 are kept.
        if (channel >= 0 && channel <= 4) channel = swapped[channel];
    }
    return channel;
}

const CString* LanguageNames() {
    static const std::array<CString, kLanguageCount> names = {
        u"english", u"korean",  u"spanish", u"chinesesimplified", u"portuguese", u"french", u"russian",
        u"german",  u"italian", u"japanese", u"chinesetraditional", u"czech",    u"arabic", u"hebrew",
    };
    return names.data();
}

CString StartupLanguage(bool configLoaded, const CString& value) {
    if (configLoaded) {
        const CString* names = LanguageNames();
        for (int i = 0; i < kLanguageCount; ++i)
            if (names[i] == value) return value;
    }
    return u"english";
}

}  // namespace corvane::viewer
