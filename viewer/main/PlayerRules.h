#pragma once
// Small rules of the player: rate table, volume icon, night-vision steps, button debounce,
// channels of names, which pane is mirrored, and the start-up language.

#include "platform/sys/CString.h"

#include <cstdint>
#include <utility>

namespace corvane::viewer {

// Playback rate of the rate slider's index 0-6 (clamped).
float RateForIndex(int index);
// Volume button icon 0-5 for a volume 0-100.
int VolumeIconIndex(int volume);
// Brightness and contrast (percent above the default) of night-vision mode 0-2.
std::pair<float, float> NightVisionValues(int mode);

// A repeated click of the same button within the interval is ignored. Tick counts wrap.
class CDebounce {
public:
    // TRUE when the click is to be ignored; otherwise remembers id and now.
    bool IsDebounced(int id, std::uint32_t intervalMs, std::uint32_t nowMs);

private:
    int m_id = 0;
    std::uint32_t m_tick = 0;
};

// Channel of a map key: the first of "_F", "_R", "_SL", "_SR" found at index 1 or later.
int ChannelOfKey(const CString& key);

struct MirrorState {
    bool main = false;
    bool sub = false;
};
// paired: both views play and the manager has the partner file.
MirrorState MirrorFor(bool paired, int channel, bool mirrorRear, bool mirrorSide);

// The channel shown in the main pane.
int FocusedChannel(int channel, bool singleView, bool paired, bool reverse);

// The fourteen interface languages, in the language menu's order.
const CString* LanguageNames();   // 14 entries
inline constexpr int kLanguageCount = 14;
// The language to load at start-up: the settings value when it names one of the languages
// exactly (letter case counts), else "english".
CString StartupLanguage(bool configLoaded, const CString& value);

}  // namespace corvane::viewer
