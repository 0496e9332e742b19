/*
 * Tests detached signatures checked by VerifiedFile and VerifySignature. Each test generates its
 * own Ed25519 keys through OpenSSL and gets signatures from SignFile or the corvane_sign program.
 * SetUp makes a fresh directory, a key pair, a private key file and a content file, and Sign
 * writes the signature to SignaturePathFor(file). The cases cover PEM and raw public keys,
 * malformed or mismatched signatures and keys, files changed after signing, symbolic links, empty
 * and oversized files, and the installation of the verified bytes. VerifiedFile keeps the bytes it
 * checked, so WriteTo installs them even if the file on disk changes later.
 */
#include "platform/net/Signature.h"

#include "tools/sign/Signer.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the tool runs with this process's environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace corvane::net;

namespace {

// The fields stay empty when key generation fails. Callers check privatePem and publicRaw before
// use.
struct KeyPair {
    std::string privatePem;
    std::string publicPem;
    std::string publicRaw;   // 32 bytes
};

// Deleters that let unique_ptr free OpenSSL keys and BIOs.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// BIO_get_mem_data returns the length and points data at the buffer. The buffer has no terminating
// NUL, so the length is used.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

// "ED25519" goes through EVP_PKEY_Q_keygen, and any other type makes a P-256 EC key, which is used
// as a key of the wrong kind. The private PEM is written unencrypted. publicRaw is set only when
// OpenSSL returns a raw public key that fits in 32 bytes.
KeyPair MakeKeyPair(const char* type = "ED25519")
{
    KeyPair kp;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(std::string(type) == "ED25519" ? EVP_PKEY_Q_keygen(nullptr, nullptr, type)
                                                                            : EVP_EC_gen("P-256"));
    if (!key)
        return kp;
    std::unique_ptr<BIO, BioFree> priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub.get(), key.get());
    kp.privatePem = BioText(priv.get());
    kp.publicPem = BioText(pub.get());
    unsigned char raw[32];
    std::size_t len = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &len) == 1)
        kp.publicRaw.assign(reinterpret_cast<char*>(raw), len);
    return kp;
}

void WriteFile(const fs::path& p, const std::string& data)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << data;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// posix_spawn does not search PATH, so args[0] must be a full path. Returns the exit code, or -1
// if the program could not start or did not exit normally. The argv pointers point into args,
// which outlives the child.
int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("corvane_sig_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        keys = MakeKeyPair();
        // A raw public key of exactly 32 bytes is required, because later tests verify with it.
        ASSERT_FALSE(keys.privatePem.empty());
        ASSERT_EQ(keys.publicRaw.size(), 32u);
        keyFile = dir / "private.pem";
        WriteFile(keyFile, keys.privatePem);
        ::chmod(keyFile.c_str(), 0600);
        file = dir / "setup.bin";
        // The content is 16 text bytes, then 3 control bytes, then 100000 'z', for 100019 bytes in
        // all. OversizedFileIsNotRead depends on this size.
        content = "installer bytes \x01\x02\x03";
        content += std::string(100000, 'z');
        WriteFile(file, content);
    }
    void TearDown() override { fs::remove_all(dir); }

    // SignFile returns an empty string on success, and any other text is its error.
    void Sign() { ASSERT_EQ(corvane::sign::SignFile(keyFile, file, SignaturePathFor(file)), ""); }

    fs::path dir;
    KeyPair keys;
    fs::path keyFile;
    fs::path file;
    std::string content;
};

// The signature file is 64 bytes. The PEM key and the raw key must each verify it, and Bytes must
// equal the content exactly.
TEST_F(SignatureTest, GoodSignatureVerifiesWithPemAndRawKey)
{
    Sign();
    EXPECT_EQ(fs::file_size(SignaturePathFor(file)), 64u);
    for (const std::string& key : {keys.publicPem, keys.publicRaw}) {
        VerifiedFile vf;
        EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), key, vf), SignatureResult::Valid);
        EXPECT_TRUE(vf.IsValid());
        EXPECT_EQ(std::string(vf.Bytes().begin(), vf.Bytes().end()), content);
    }
}

// The tool writes to the file's path plus ".sig" unless a second path is given. It exits with 2
// when --key is missing, and with 1 for a key file that does not exist or holds a public key.
TEST_F(SignatureTest, SigningToolWritesASignatureThatVerifies)
{
    const std::string tool = std::string(CORVANE_BIN_DIR) + "/corvane_sign";
    ASSERT_TRUE(fs::exists(tool));
    ASSERT_EQ(RunProgram({tool, "--key", keyFile.string(), file.string()}), 0);
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, file.string() + ".sig", keys.publicPem, vf), SignatureResult::Valid);

    const fs::path other = dir / "other.sig";
    ASSERT_EQ(RunProgram({tool, "--key", keyFile.string(), file.string(), other.string()}), 0);
    EXPECT_EQ(VerifiedFile::Open(file, other, keys.publicPem, vf), SignatureResult::Valid);

    EXPECT_EQ(RunProgram({tool, file.string()}), 2);                                        // no key
    EXPECT_EQ(RunProgram({tool, "--key", (dir / "none.pem").string(), file.string()}), 1);  // missing key
    WriteFile(dir / "pub.pem", keys.publicPem);
    EXPECT_EQ(RunProgram({tool, "--key", (dir / "pub.pem").string(), file.string()}), 1);   // not private
}

// A 64-byte signature that does not match the content is Invalid, and a signature of any other
// length is BadSignature. After every failure vf stays invalid and its Bytes stay empty. A missing
// signature file or a missing content file is FileError.
TEST_F(SignatureTest, BadSignaturesAreRejected)
{
    Sign();
    const std::string good = ReadFile(SignaturePathFor(file));
    struct Case {
        const char* name;
        std::string signature;
        SignatureResult want;
    };
    std::string flipped = good;
    flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
    const Case cases[] = {
        {"flipped bit", flipped, SignatureResult::Invalid},
        {"zeros", std::string(64, '\0'), SignatureResult::Invalid},
        {"short", good.substr(0, 63), SignatureResult::BadSignature},
        {"long", good + "x", SignatureResult::BadSignature},
        {"empty", "", SignatureResult::BadSignature},
    };
    const fs::path sig = dir / "case.sig";
    for (const Case& c : cases) {
        WriteFile(sig, c.signature);
        VerifiedFile vf;
        EXPECT_EQ(VerifiedFile::Open(file, sig, keys.publicPem, vf), c.want) << c.name;
        EXPECT_FALSE(vf.IsValid()) << c.name;
        EXPECT_TRUE(vf.Bytes().empty()) << c.name;
    }
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, dir / "missing.sig", keys.publicPem, vf), SignatureResult::FileError);
    EXPECT_EQ(VerifiedFile::Open(dir / "missing.bin", SignaturePathFor(file), keys.publicPem, vf),
              SignatureResult::FileError);
}

// Another Ed25519 key gives Invalid in both PEM and raw form. An EC key, an empty key, 31 raw
// bytes or a broken PEM gives BadKey.
TEST_F(SignatureTest, AnotherKeyOrAnUnusableKeyIsRejected)
{
    Sign();
    const KeyPair other = MakeKeyPair();
    const KeyPair ec = MakeKeyPair("EC");
    ASSERT_FALSE(ec.publicPem.empty());
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), other.publicPem, vf), SignatureResult::Invalid);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), other.publicRaw, vf), SignatureResult::Invalid);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), ec.publicPem, vf), SignatureResult::BadKey);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), "", vf), SignatureResult::BadKey);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicRaw.substr(0, 31), vf),
              SignatureResult::BadKey);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), "-----BEGIN PUBLIC KEY-----\ngarbage\n", vf),
              SignatureResult::BadKey);
    EXPECT_FALSE(vf.IsValid());
}

// WriteFile truncates, so the three writes test a single changed byte, a different file renamed
// into place, and the original content extended by one byte. All three must be Invalid.
TEST_F(SignatureTest, FileChangedOrSwappedAfterSigningFails)
{
    Sign();
    // One byte changed in place.
    std::string changed = content;
    changed[5] = 'X';
    WriteFile(file, changed);
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf), SignatureResult::Invalid);
    // Another file renamed over it.
    const fs::path swap = dir / "evil.bin";
    WriteFile(swap, "something else entirely");
    fs::rename(swap, file);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf), SignatureResult::Invalid);
    // Extended by one byte.
    WriteFile(file, content + "!");
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf), SignatureResult::Invalid);
}

// Open keeps the bytes it read, so rewriting the file afterwards does not change Bytes. WriteTo
// writes those bytes with mode 0755 and leaves only the four expected names in the directory.
TEST_F(SignatureTest, WhatIsInstalledIsWhatWasVerifiedEvenIfTheFileIsSwappedLater)
{
    Sign();
    VerifiedFile vf;
    ASSERT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf), SignatureResult::Valid);
    WriteFile(file, "swapped after the check");
    EXPECT_EQ(std::string(vf.Bytes().begin(), vf.Bytes().end()), content);
    const fs::path installed = dir / "setup.exe";
    ASSERT_TRUE(vf.WriteTo(installed, 0755));
    EXPECT_EQ(ReadFile(installed), content);
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"private.pem", "setup.bin", "setup.bin.sig", "setup.exe"}));
}

// Verifying through a symbolic link must fail with FileError, even though the link points at a
// correctly signed file.
TEST_F(SignatureTest, SymbolicLinkIsNotFollowed)
{
    Sign();
    const fs::path link = dir / "link.bin";
    fs::create_symlink(file, link);
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(link, SignaturePathFor(file), keys.publicPem, vf), SignatureResult::FileError);
}

// An empty file must sign and verify. VerifySignature must accept an empty span with the same
// signature and reject a single byte as Invalid.
TEST_F(SignatureTest, EmptyFileCanBeSignedAndChecked)
{
    WriteFile(file, "");
    Sign();
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicRaw, vf), SignatureResult::Valid);
    EXPECT_TRUE(vf.Bytes().empty());
    const std::string sig = ReadFile(SignaturePathFor(file));
    const std::vector<std::uint8_t> sigBytes(sig.begin(), sig.end());
    EXPECT_EQ(VerifySignature({}, sigBytes, keys.publicPem), SignatureResult::Valid);
    const std::uint8_t one[] = {1};
    EXPECT_EQ(VerifySignature(one, sigBytes, keys.publicPem), SignatureResult::Invalid);
}

// A limit of 1000 is below the 100019-byte content, so Open gives TooLarge. A limit equal to the
// size passes, so the limit is inclusive.
TEST_F(SignatureTest, OversizedFileIsNotRead)
{
    Sign();
    VerifiedFile vf;
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf, 1000), SignatureResult::TooLarge);
    EXPECT_EQ(VerifiedFile::Open(file, SignaturePathFor(file), keys.publicPem, vf, content.size()),
              SignatureResult::Valid);
}

}  // namespace
