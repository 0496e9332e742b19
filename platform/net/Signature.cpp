/*
 * Checks Ed25519 signatures through OpenSSL and reads files under a size bound.
 * Ed25519PublicKey::Parse accepts a 32-byte raw key or a PEM public key, and Verify checks a
 * 64-byte signature over the whole message in one call. VerifiedFile::Open reads the signature and
 * the data into memory and verifies them. It keeps the verified bytes, so WriteTo writes exactly
 * those bytes instead of reading the source again. WriteTo writes to a temporary file in the
 * destination's directory and renames it into place.
 */
#include "platform/net/Signature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::net {

namespace {

// Sizes of a raw Ed25519 public key and of an Ed25519 signature, in bytes.
constexpr std::size_t kRawKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

// These deleters let unique_ptr free the OpenSSL objects on every return path.
struct PkeyDeleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioDeleter {
    void operator()(BIO* p) const { BIO_free(p); }
};

// Owns a descriptor; release() hands it back so the caller can call close itself and check the
// result without a second close in the destructor.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

}  // namespace

struct Ed25519PublicKey::Key {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey;
};

Ed25519PublicKey::Ed25519PublicKey(std::unique_ptr<Key> key) : m_key(std::move(key)) {}
Ed25519PublicKey::~Ed25519PublicKey() = default;
Ed25519PublicKey::Ed25519PublicKey(Ed25519PublicKey&&) noexcept = default;
Ed25519PublicKey& Ed25519PublicKey::operator=(Ed25519PublicKey&&) noexcept = default;

// Input of exactly 32 bytes is always taken as a raw key. Other input is read as PEM only when it
// contains the public-key marker and is under 64 KiB, which keeps the int cast in range. A key
// that parses but is not Ed25519, such as an RSA PEM key, gives nothing.
std::optional<Ed25519PublicKey> Ed25519PublicKey::Parse(std::string_view key)
{
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey;
    if (key.size() == kRawKeySize) {
        pkey.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(key.data()), key.size()));
    } else if (key.find("-----BEGIN PUBLIC KEY-----") != std::string_view::npos && key.size() < 64 * 1024) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(key.data(), static_cast<int>(key.size())));
        if (bio)
            pkey.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    }
    if (!pkey || EVP_PKEY_get_id(pkey.get()) != EVP_PKEY_ED25519)
        return std::nullopt;
    auto k = std::make_unique<Key>();
    k->pkey = std::move(pkey);
    return Ed25519PublicKey(std::move(k));
}

// Returns false for a moved-from key (null m_key) or a signature that is not 64 bytes long. The
// digest is null because Ed25519 uses none.
bool Ed25519PublicKey::Verify(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature) const
{
    if (!m_key || signature.size() != kSignatureSize)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, m_key->pkey.get()) != 1)
        return false;
    // Ed25519 is one-shot: the whole message in one call.
    static const std::uint8_t kEmpty = 0;
    // An empty span may have a null data pointer, so a valid byte is passed with length 0.
    const std::uint8_t* msg = data.empty() ? &kEmpty : data.data();
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), msg, data.size()) == 1;
}

// Parses the key on each call and keeps a bad key, a wrong-length signature and a mismatch apart
// as separate results.
SignatureResult VerifySignature(std::span<const std::uint8_t> data, std::span<const std::uint8_t> signature,
                                std::string_view publicKey)
{
    const std::optional<Ed25519PublicKey> key = Ed25519PublicKey::Parse(publicKey);
    if (!key)
        return SignatureResult::BadKey;
    if (signature.size() != kSignatureSize)
        return SignatureResult::BadSignature;
    return key->Verify(data, signature) ? SignatureResult::Valid : SignatureResult::Invalid;
}

// O_NOFOLLOW refuses a symlink as the last path component. fstat on the opened descriptor makes
// the type and size checks apply to the file actually read. Reading continues until EOF rather
// than trusting st_size, with the limit checked again per chunk; with maxBytes 4096, a file
// growing to 5000 bytes gives nothing.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file, std::uint64_t maxBytes)
{
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
            return std::nullopt;   // grew while being read
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// out is reset first, so every failure leaves it invalid. The signature file is capped at 4096
// bytes and must then be exactly 64. file_size lets an oversized file report TooLarge; when
// file_size fails, ReadWholeFile decides, and a file that grows past the limit during the read
// gives FileError.
SignatureResult VerifiedFile::Open(const std::filesystem::path& file, const std::filesystem::path& signatureFile,
                                   std::string_view publicKey, VerifiedFile& out, std::uint64_t maxBytes)
{
    out = VerifiedFile();
    const std::optional<Ed25519PublicKey> key = Ed25519PublicKey::Parse(publicKey);
    if (!key)
        return SignatureResult::BadKey;
    const auto signature = ReadWholeFile(signatureFile, 4096);
    if (!signature)
        return SignatureResult::FileError;
    if (signature->size() != kSignatureSize)
        return SignatureResult::BadSignature;

    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > maxBytes)
        return SignatureResult::TooLarge;
    auto bytes = ReadWholeFile(file, maxBytes);
    if (!bytes)
        return SignatureResult::FileError;
    if (!key->Verify(*bytes, *signature))
        return SignatureResult::Invalid;
    out.m_valid = true;
    out.m_source = file;
    out.m_bytes = std::move(*bytes);
    return SignatureResult::Valid;
}

// The temporary file sits beside the destination, so rename replaces it in one step. The loop
// retries EINTR and partial writes. fchmod sets the final mode, and fsync runs before the rename.
// Any failure unlinks the temporary file and leaves the destination unchanged. Empty bytes produce
// an empty file.
bool VerifiedFile::WriteTo(const std::filesystem::path& destination, mode_t mode) const
{
    if (!m_valid || !destination.has_filename())
        return false;
    const std::filesystem::path dir = destination.has_parent_path() ? destination.parent_path()
                                                                    : std::filesystem::path(".");
    std::string temp = (dir / ("." + destination.filename().string() + ".part-XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    bool ok = true;
    const std::uint8_t* p = m_bytes.data();
    std::size_t left = m_bytes.size();
    while (ok && left > 0) {
        const ssize_t n = ::write(fd.get(), p, left);
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
    // close runs even after an earlier failure so the descriptor is always closed, and its result
    // is checked too.
    ok = (::close(fd.release()) == 0) && ok;
    if (ok && ::rename(temp.c_str(), destination.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// Appends to the whole file name instead of replacing the extension, so "pkg.tar.gz" becomes
// "pkg.tar.gz.sig".
std::filesystem::path SignaturePathFor(const std::filesystem::path& file)
{
    std::filesystem::path sig = file;
    sig += ".sig";
    return sig;
}

const char* ToString(SignatureResult result)
{
    switch (result) {
    case SignatureResult::Valid: return "valid";
    case SignatureResult::Invalid: return "signature does not match";
    case SignatureResult::BadKey: return "unusable public key";
    case SignatureResult::BadSignature: return "malformed signature";
    case SignatureResult::FileError: return "cannot read the file or its signature";
    case SignatureResult::TooLarge: return "file too large to check";
    }
    // Reached only for a value outside the named enumerators.
    return "unknown";
}

}  // namespace corvane::net
