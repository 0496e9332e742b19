#pragma once
// The 72-byte binary telemetry record of the AVI text stream (little-endian).

#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace corvane::recording {

struct TelemetryBlock {
    static constexpr size_t kSize = 72;
    std::array<uint8_t, kSize> bytes{};

    uint32_t U32(size_t at) const {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    float F32(size_t at) const {
        const uint32_t u = U32(at);
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }

    // Magic 0x1FF at 0 and 0x0A 0x26 0x03 at 4.
    bool HasMagic() const { return U32(0) == 0x1FF && (U32(4) & 0xFFFFFF) == 0x03260A; }
    uint8_t Flags() const { return bytes[8]; }
    bool IsUsable() const { return (Flags() & 0x0F) == 0; }
    uint32_t Time() const { return U32(12); }           // seconds since 1970 UTC
    uint32_t Slot() const { return (U32(24) >> 16) / 50; }
    float GX() const { return F32(40); }
    float GY() const { return F32(44); }
    float GZ() const { return F32(48); }
    float Knots() const { return F32(56); }
    float Latitude() const { return F32(60); }
    float Longitude() const { return F32(64); }

    // Local broken-down time of the block time (read as signed 32-bit), through the time-zone
    // rules of TZ. False for a time the camera cannot have written: a local date before 1970.
    bool LocalTime(std::tm& out) const;
};

}  // namespace corvane::recording
