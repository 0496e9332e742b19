#include "tools/sign/Signer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace corvane::sign {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

}  // namespace

std::string SignFile(const std::filesystem::path& privateKeyPem, const std::filesystem::path& file,
                     const std::filesystem::path& signatureFile)
{
    std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(privateKeyPem.c_str(), "rb"));
    if (!keyFile)
        return "cannot open the key file " + privateKeyPem.string();
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(PEM_read_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return "the key file holds no Ed25519 private key";

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return "cannot open " + file.string();
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return "cannot read " + file.string();

    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    static const unsigned char kEmpty = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, data.empty() ? &kEmpty : data.data(), data.size()) != 1 ||
        length != sizeof signature)
        return "signing failed";

    std::ofstream out(signatureFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signature), static_cast<std::streamsize>(length));
    out.close();
    if (!out)
        return "cannot write " + signatureFile.string();
    return {};
}

}  // namespace corvane::sign
