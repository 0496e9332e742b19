#pragma once
// Ed25519 detached signatures over whole files, checked with OpenSSL.
//
// Public key: either the PEM text of an Ed25519 SubjectPublicKeyInfo
// ("-----BEGIN PUBLIC KEY-----" ... as `openssl pkey -pubout` writes it) or the raw 32-byte key.
// Signature: the raw 64-byte Ed25519 signature (what tools/sign writes), by convention in a file
// named like the signed file plus ".sig".
//
// VerifiedFile reads the file once, checks the bytes it read and keeps them, so that whatever
// is later started or unpacked is exactly what was verified, even if the file on disk is
// replaced after the check.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace corvane::net {

enum class SignatureResult {
    Valid,
    Invalid,            // the signature does not match the bytes
    BadKey,             // the public key cannot be read or is not Ed25519
    BadSignature,       // the signature is not 64 bytes
    FileError,          // the file or the signature file cannot be read
    TooLarge,           // the file exceeds the size limit of the check
};

const char* ToString(SignatureResult result);

class Ed25519PublicKey {
public:
    // PEM text or the raw 32 bytes; nothing when neither form holds an Ed25519 key.
    static std::optional<Ed25519PublicKey> Parse(std::string_view key);
    ~Ed25519PublicKey();
    Ed25519PublicKey(Ed25519PublicKey&&) noexcept;
    Ed25519PublicKey& operator=(Ed25519PublicKey&&) noexcept;

    bool Verify(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature) const;

private:
    struct Key;
    explicit Ed25519PublicKey(std::unique_ptr<Key> key);
    std::unique_ptr<Key> m_key;
};

// Checks signature against data with the given key text (PEM or raw 32 bytes).
SignatureResult VerifySignature(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature,
                                std::string_view publicKey);

// Reads a whole regular file (not following a final symbolic link). Nothing on failure or when
// it exceeds maxBytes.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes);

class VerifiedFile {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{1} << 30;

    // Reads file and its detached signature file, and checks them against publicKey.
    // out holds the verified bytes only when the result is Valid.
    static SignatureResult Open(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                                std::string_view publicKey, VerifiedFile& out,
                                std::uint64_t maxBytes = kDefaultMaxBytes);

    bool IsValid() const { return m_valid; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    const std::filesystem::path& SourcePath() const { return m_source; }

    // Writes the verified bytes to destination through a temporary file and a rename, with the
    // given permission bits, so destination never holds partial or unverified content.
    bool WriteTo(const std::filesystem::path& destination, mode_t mode = 0644) const;

private:
    bool m_valid = false;
    std::filesystem::path m_source;
    std::vector<std::uint8_t> m_bytes;
};

// The conventional detached signature path: file + ".sig".
std::filesystem::path SignaturePathFor(const std::filesystem::path& file);

}  // namespace corvane::net
