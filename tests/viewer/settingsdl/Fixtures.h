#pragma once
// Test material made by the tests: an Ed25519 key pair, stored zip archives (also hostile
// ones), a memory card folder, and a snapshot of a folder tree to prove it did not change.

#include "platform/sys/Paths.h"
#include "viewer/dialogs/CameraInfo.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sdltest {

namespace fs = std::filesystem;

class TestKey {
public:
    TestKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {
        if (!m_key) throw std::runtime_error("keygen");
    }
    std::string PublicKey() const {
        std::string raw(32, '\0');
        std::size_t len = raw.size();
        EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &len);
        return raw;
    }
    std::string Sign(const std::string& data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        std::string sig(64, '\0');
        std::size_t len = sig.size();
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
            EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                           reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
            throw std::runtime_error("sign");
        return sig;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

struct ZipItem {
    std::string name;   // a folder ends in "/"
    std::string data;
    std::optional<std::uint32_t> crc = std::nullopt;   // a wrong CRC to declare
    bool symlink = false;
};

// A stored (uncompressed) archive.
inline std::string MakeZip(const std::vector<ZipItem>& items) {
    const auto u16 = [](std::string& s, unsigned v) { s += char(v & 0xFF); s += char((v >> 8) & 0xFF); };
    const auto u32 = [&](std::string& s, std::uint32_t v) { u16(s, v & 0xFFFF); u16(s, v >> 16); };
    std::string out, central;
    for (const ZipItem& it : items) {
        const auto crc = it.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), static_cast<uInt>(it.data.size()))));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const bool folder = !it.name.empty() && it.name.back() == '/';
        const auto size = static_cast<std::uint32_t>(it.data.size());
        out += "PK\x03\x04";
        u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0x21);
        u32(out, crc); u32(out, size); u32(out, size);
        u16(out, static_cast<unsigned>(it.name.size())); u16(out, 0);
        out += it.name + it.data;
        central += "PK\x01\x02";
        u16(central, 0x0314); u16(central, 20); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0x21);
        u32(central, crc); u32(central, size); u32(central, size);
        u16(central, static_cast<unsigned>(it.name.size())); u16(central, 0); u16(central, 0); u16(central, 0);
        u16(central, 0);
        const std::uint32_t mode = it.symlink ? 0120777u : folder ? 040755u : 0100644u;
        u32(central, (mode << 16) | (folder ? 0x10u : 0u));
        u32(central, offset);
        central += it.name;
    }
    const auto cdOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    out += "PK\x05\x06";
    u16(out, 0); u16(out, 0); u16(out, static_cast<unsigned>(items.size())); u16(out, static_cast<unsigned>(items.size()));
    u32(out, static_cast<std::uint32_t>(central.size())); u32(out, cdOffset); u16(out, 0);
    return out;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

inline void WriteFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every path below root (relative, "/" for folders, "@" for links) with the file contents.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        if (it->is_symlink()) out[rel + "@"] = fs::read_symlink(it->path()).string();
        else if (it->is_directory()) out[rel + "/"] = "";
        else out[rel] = ReadFile(it->path());
    }
    return out;
}

// A card folder with a SETTING folder and a camera description naming the tool.
struct Card {
    QTemporaryDir dir;
    fs::path root;
    fs::path setting;

    Card() {
        EXPECT_TRUE(dir.isValid());
        root = fs::path(dir.path().toStdString()) / "card";
        setting = root / "SETTING";
        fs::create_directories(setting);
    }
    CameraInfo Info(const char* toolPath = "SETTING/QC50_Setting.exe") const {
        CameraInfo info;
        info.hasDescription = true;
        info.cardRoot = corvane::FromPath(root) + u"/";
        info.cardSizeGB = 7.4F;
        std::memcpy(info.description.data() + 8, "QC50", 4);
        std::memcpy(info.description.data() + 228, toolPath, std::strlen(toolPath));
        return info;
    }
    fs::path Scratch() const { return fs::path(dir.path().toStdString()); }
};

}  // namespace sdltest
