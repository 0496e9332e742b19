#pragma once
// The camera description read from a memory card: the byte image of "setting\setup.cfg"
// (764 bytes, little-endian, 8-bit zero-terminated texts), or the same record filled from the
// INI file "SETTING\blackbox.cfg" of older cameras.

#include "platform/sys/CString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct BlackBoxData {
    static constexpr std::size_t kSize = 764;
    static constexpr std::size_t kModelOffset = 8, kModelWidth = 16;
    static constexpr std::size_t kFirmwareOffset = 40, kFirmwareWidth = 10;
    static constexpr std::size_t kDbVersionOffset = 224;
    static constexpr std::size_t kToolOffset = 228, kToolWidth = 128;
    static constexpr std::size_t kMcuOffset = 356, kMcuWidth = 104;
    static constexpr std::size_t kRegionOffset = 460;

    std::array<std::uint8_t, kSize> bytes{};

    // 8-bit texts of the fields, each ending at its first zero byte or at the field's end.
    std::string ModelBytes() const { return Field(kModelOffset, kModelWidth); }
    std::string FirmwareBytes() const { return Field(kFirmwareOffset, kFirmwareWidth); }
    CString ModelName() const { return AnsiToWide(ModelBytes()); }
    CString FirmwareVersion() const { return AnsiToWide(FirmwareBytes()); }
    // Relative to the card root; "/" and "\" both separate.
    CString SettingToolPath() const { return AnsiToWide(Field(kToolOffset, kToolWidth)); }
    CString McuVersion() const { return AnsiToWide(Field(kMcuOffset, kMcuWidth)); }
    // The safety-camera database version, bytes 227, 226, 225, 224: "%d.%d.%d.%d".
    CString DbVersionText() const;
    std::int32_t RegionCode() const;

    // Writes text into a field, cut to leave its terminating zero and never inside a UTF-8
    // sequence; the rest of the field becomes zero.
    void SetField(std::size_t offset, std::size_t width, const std::string& text);

private:
    std::string Field(std::size_t offset, std::size_t width) const;
};

// The setup.cfg record of a file's leading bytes (at most kSize used; missing bytes are zero),
// with the model name cut at its first "(" and "Umbra_K7" in any letter case renamed "K_Series".
std::unique_ptr<BlackBoxData> BlackBoxFromSetupCfg(std::span<const std::uint8_t> bytes);

// The record for a blackbox.cfg's two values: version (at most 9 characters) and model (at most
// 14), settings tool "SETTING\QC50_Setting.exe". No "(" cut, no renaming.
std::unique_ptr<BlackBoxData> BlackBoxFromBlackboxValues(const CString& version, const CString& model);

enum class CardFileKind { None, SetupCfg, BlackboxCfg };

struct CardDescriptionRead {
    CardFileKind kind = CardFileKind::None;
    std::unique_ptr<BlackBoxData> data;
};

// Reads the description of the card at root: "setting\setup.cfg" first, else
// "SETTING\blackbox.cfg", both found case-insensitively. Only regular files count; at most
// kSize bytes of setup.cfg are read.
CardDescriptionRead ReadCardDescription(const std::filesystem::path& root);

// The camera's settings tool on the card: the record's path resolved below root. Nothing when
// the path is empty, absolute, climbs out with "..", or does not name a regular file inside root.
std::optional<std::filesystem::path> ResolveSettingTool(const std::filesystem::path& root, const BlackBoxData& data);
