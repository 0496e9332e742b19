/*
 * Turns a LauncherDeviceInfo into the fixed 40-byte header followed by the card-root bytes, and
 * back again. It hands the encoded bytes to the local-message channel under COPYDATA_DEVICE_INFO.
 * Encoding cuts each text at its first zero byte or at its field width. Decoding accepts only a
 * payload that is exactly one layout-1 record.
 */
#include "platform/sys/DeviceInfoMessage.h"

#include "platform/sys/LocalMessage.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

constexpr std::uint8_t kMagic[4] = {'C', 'V', 'D', 'I'};

// Keeps the text before its first zero byte, and at most max bytes of it. find returns npos when
// there is no zero, so min leaves max as the limit. Example: "ABC\0D" with max 2 gives "AB".
std::string UpToZero(std::string_view s, std::size_t max) {
    s = s.substr(0, std::min(s.find('\0'), max));
    return std::string(s);
}

// strnlen stops at the first zero or at width. A field filled to its last byte has no terminator
// and still yields width bytes.
std::string FieldText(const std::uint8_t* p, std::size_t width) {
    const auto* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, width));
}

}  // namespace

std::vector<std::uint8_t> EncodeDeviceInfo(const LauncherDeviceInfo& info) {
    const std::string version = UpToZero(info.firmwareVersion, kDeviceInfoVersionBytes);
    const std::string model = UpToZero(info.modelName, kDeviceInfoModelBytes);
    const std::string root = UpToZero(info.cardRoot, kMaxCardRootBytes);
    // The buffer is zero-filled, which gives the field padding and the zero bytes 6 and 7. A
    // 12-byte root makes a 52-byte payload.
    std::vector<std::uint8_t> out(kDeviceInfoHeaderSize + root.size(), 0);
    std::memcpy(out.data(), kMagic, 4);
    out[4] = static_cast<std::uint8_t>(kDeviceInfoLayoutVersion & 0xFF);
    out[5] = static_cast<std::uint8_t>(kDeviceInfoLayoutVersion >> 8);
    std::memcpy(out.data() + 8, version.data(), version.size());
    std::memcpy(out.data() + 18, model.data(), model.size());
    const auto region = static_cast<std::uint32_t>(info.regionCode);
    // The region is written as little-endian bytes, so -1 becomes FF FF FF FF.
    for (int i = 0; i < 4; ++i) out[34 + i] = static_cast<std::uint8_t>(region >> (8 * i));
    // The root is at most kMaxCardRootBytes (4096), so its length fits in two bytes. Example: 300
    // is written as 2C 01.
    out[38] = static_cast<std::uint8_t>(root.size() & 0xFF);
    out[39] = static_cast<std::uint8_t>(root.size() >> 8);
    std::memcpy(out.data() + kDeviceInfoHeaderSize, root.data(), root.size());
    return out;
}

std::optional<LauncherDeviceInfo> DecodeDeviceInfo(std::span<const std::uint8_t> p) {
    if (p.size() < kDeviceInfoHeaderSize || std::memcmp(p.data(), kMagic, 4) != 0) return std::nullopt;
    const unsigned version = p[4] | (p[5] << 8);
    // The pad bytes 6 and 7 must be zero; otherwise the record counts as unknown.
    if (version != kDeviceInfoLayoutVersion || p[6] != 0 || p[7] != 0) return std::nullopt;
    const std::size_t rootLen = p[38] | (p[39] << 8);
    // The length must match exactly, so a payload with trailing or missing bytes is rejected.
    if (rootLen > kMaxCardRootBytes || p.size() != kDeviceInfoHeaderSize + rootLen) return std::nullopt;
    LauncherDeviceInfo info;
    info.firmwareVersion = FieldText(p.data() + 8, kDeviceInfoVersionBytes);
    info.modelName = FieldText(p.data() + 18, kDeviceInfoModelBytes);
    std::uint32_t region = 0;
    for (int i = 0; i < 4; ++i) region |= std::uint32_t(p[34 + i]) << (8 * i);
    info.regionCode = static_cast<std::int32_t>(region);
    info.cardRoot.assign(reinterpret_cast<const char*>(p.data() + kDeviceInfoHeaderSize), rootLen);
    // A root with an embedded zero cannot come from EncodeDeviceInfo, which cuts at the first
    // zero, so it is refused.
    if (info.cardRoot.find('\0') != std::string::npos) return std::nullopt;
    return info;
}

// Reports what SendLocalMessage reports: false when no launcher listens, the peer is another user,
// or no acknowledgement arrives within timeoutMs.
bool SendDeviceInfoToLauncher(const LauncherDeviceInfo& info, int timeoutMs) {
    const std::vector<std::uint8_t> payload = EncodeDeviceInfo(info);
    return SendLocalMessage(kLauncherEndpoint, COPYDATA_DEVICE_INFO, payload, timeoutMs);
}

}  // namespace corvane
