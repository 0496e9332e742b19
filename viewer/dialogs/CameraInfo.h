#pragma once
// What the viewer's dialogs read of the inserted card: the camera description (the byte
// image of the card's "setting\setup.cfg", 764 bytes) and the card's root and size. The
// dialogs take one snapshot when they open and never change the card state.

#include "platform/sys/CString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr std::size_t kCameraDescriptionSize = 764;

struct CameraInfo {
    bool hasDescription = false;
    std::array<std::uint8_t, kCameraDescriptionSize> description{};
    CString cardRoot;          // empty: no card
    float cardSizeGB = 0.0F;

    // Fields of the description (8-bit texts end at their first zero byte or their width).
    CString ModelName() const;           // offset 8, 16 bytes
    CString FirmwareVersion() const;     // offset 40, 10 bytes
    std::array<std::uint8_t, 4> SafetyDbVersion() const;   // bytes 224..227
    CString SettingToolPath() const;     // offset 228, 128 bytes, relative to the card root
    CString MicomVersion() const;        // offset 356, 104 bytes
    std::int32_t RegionCode() const;     // offset 460, little-endian

    CString Text(std::size_t offset, std::size_t width) const;
};

// Where the snapshot comes from: the viewer's card state (g_pBlackBoxData, g_strCardRoot,
// g_fCardSizeGB; read on the UI thread) by default; tests install their own.
using CameraInfoReader = std::function<CameraInfo()>;
// Installs a reader (an empty one restores the default); returns the previous one.
CameraInfoReader SetCameraInfoReader(CameraInfoReader reader);
CameraInfo ReadCameraInfo();
