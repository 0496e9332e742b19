#pragma once
// The device-info message the viewer sends the launcher (dwData COPYDATA_DEVICE_INFO), in one
// payload layout both programs share. Little-endian, versioned, carrying the full card root:
//
//   bytes  0..3   "CVDI"
//   bytes  4..5   layout version (1)
//   bytes  6..7   0
//   bytes  8..17  firmware version, 8-bit text, zero-padded (at most 10 bytes)
//   bytes 18..33  model name, 8-bit text, zero-padded (at most 16 bytes)
//   bytes 34..37  region code, signed 32-bit (-1: none)
//   bytes 38..39  length n of the card root (at most kMaxCardRootBytes)
//   bytes 40..    card root, UTF-8, n bytes, no terminator
//
// The "no card" form is a payload with empty texts, region code -1 and an empty root.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

inline constexpr std::uint32_t COPYDATA_DEVICE_INFO = 2014;
inline constexpr std::uint16_t kDeviceInfoLayoutVersion = 1;
inline constexpr std::size_t kDeviceInfoHeaderSize = 40;
inline constexpr std::size_t kDeviceInfoVersionBytes = 10;
inline constexpr std::size_t kDeviceInfoModelBytes = 16;
inline constexpr std::size_t kMaxCardRootBytes = 4096;

struct LauncherDeviceInfo {
    std::string firmwareVersion;   // 8-bit text as on the card
    std::string modelName;         // 8-bit text as on the card
    std::string cardRoot;          // UTF-8 path; empty: no card
    std::int32_t regionCode = -1;

    bool IsNoCard() const { return cardRoot.empty(); }
    friend bool operator==(const LauncherDeviceInfo&, const LauncherDeviceInfo&) = default;
};

// Texts longer than their fields are cut (the root to kMaxCardRootBytes); a text stops at its
// first zero byte.
std::vector<std::uint8_t> EncodeDeviceInfo(const LauncherDeviceInfo& info);
// Nothing for a payload that is not exactly one layout-1 record.
std::optional<LauncherDeviceInfo> DecodeDeviceInfo(std::span<const std::uint8_t> payload);

// The viewer's side: sends the description to a running launcher. False when none listens.
bool SendDeviceInfoToLauncher(const LauncherDeviceInfo& info, int timeoutMs = 5000);

}  // namespace corvane
