#include "tools/testserver/ServerConnection.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <sys/socket.h>

namespace corvane::testserver {

namespace {

// These deleters let unique_ptr release OpenSSL objects on every early return.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

// Copies a memory BIO's whole contents; gives an empty string when the BIO has no buffer.
std::string BioText(BIO* bio)
{
    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(bio, &mem);
    return mem ? std::string(mem->data, mem->length) : std::string();
}

}  // namespace

TlsIdentity TlsIdentity::SelfSigned()
{
    TlsIdentity id;
    // Any failure from here on returns id with its PEM strings still empty.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, X509Free> cert(X509_new());
    if (!key || !cert)
        return id;
    // Version value 2 is X.509 v3, which the extensions added below require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from one minute ago, so a client whose clock is slightly behind still accepts it,
    // until 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equals subject, and the key that signs below is the certified one, so the certificate
    // is self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (const char* ext : {"subjectAltName", "basicConstraints"}) {
        const char* value = std::string(ext) == "subjectAltName" ? "IP:127.0.0.1,DNS:localhost" : "critical,CA:TRUE";
        if (X509_EXTENSION* e = X509V3_EXT_conf(nullptr, &ctx, ext, value)) {
            X509_add_ext(cert.get(), e, -1);
            X509_EXTENSION_free(e);
        }
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return id;

    std::unique_ptr<BIO, BioFree> certBio(BIO_new(BIO_s_mem()));
    std::unique_ptr<BIO, BioFree> keyBio(BIO_new(BIO_s_mem()));
    // The private key is written unencrypted, with no cipher and no passphrase.
    if (PEM_write_bio_X509(certBio.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return id;
    id.certificatePem = BioText(certBio.get());
    id.privateKeyPem = BioText(keyBio.get());
    return id;
}

std::unique_ptr<TlsServerContext> TlsServerContext::Create(const TlsIdentity& identity)
{
    std::unique_ptr<BIO, BioFree> certBio(
        BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size())));
    std::unique_ptr<BIO, BioFree> keyBio(
        BIO_new_mem_buf(identity.privateKeyPem.data(), static_cast<int>(identity.privateKeyPem.size())));
    if (!certBio || !keyBio)
        return nullptr;
    std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    if (!cert || !key)
        return nullptr;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        return nullptr;
    // out owns the context before the certificate calls, so a failure there frees it through the
    // destructor.
    std::unique_ptr<TlsServerContext> out(new TlsServerContext());
    out->m_ctx = ctx;
    // Both calls take their own references, so freeing cert and key on return leaves the context
    // intact.
    if (SSL_CTX_use_certificate(ctx, cert.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, key.get()) != 1)
        return nullptr;
    return out;
}

TlsServerContext::~TlsServerContext() { SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx)); }

// When SSL_new fails, m_ssl stays null and the connection then works as plain.
ServerConnection::ServerConnection(int fd, const TlsServerContext* tls) : m_fd(fd)
{
    if (tls) {
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(tls->Native()));
        if (ssl)
            SSL_set_fd(ssl, fd);
        m_ssl = ssl;
    }
}

ServerConnection::~ServerConnection()
{
    // SSL_free accepts null, so plain connections need no check; clearing the error queue keeps
    // this thread's leftover OpenSSL errors from reaching later calls.
    SSL_free(static_cast<SSL*>(m_ssl));
    ERR_clear_error();
}

bool ServerConnection::Accept()
{
    if (!m_ssl)
        return true;
    // Any result other than 1 from SSL_accept counts as a failed handshake.
    return SSL_accept(static_cast<SSL*>(m_ssl)) == 1;
}

ssize_t ServerConnection::Recv(char* buffer, std::size_t size)
{
    if (m_ssl) {
        const int n = SSL_read(static_cast<SSL*>(m_ssl), buffer, static_cast<int>(size));
        // The TLS path maps every non-positive result, a clean close included, to -1, while the
        // plain path returns 0 at end of stream.
        return n > 0 ? n : -1;
    }
    // Retries only when a signal interrupted recv.
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

bool ServerConnection::SendAll(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n;
        if (m_ssl) {
            // size is cast to int for SSL_write; a partial write makes the loop send the rest.
            const int w = SSL_write(static_cast<SSL*>(m_ssl), data, static_cast<int>(size));
            n = w > 0 ? w : -1;
        } else {
            // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE on this send.
            n = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
        }
        // A zero is treated as failure too, since a send that writes nothing would otherwise loop
        // forever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The TLS close_notify goes out first, then the write side of the socket is shut; the peer sees
// end of stream and can still send.
void ServerConnection::FinishSending()
{
    if (m_ssl)
        SSL_shutdown(static_cast<SSL*>(m_ssl));
    ::shutdown(m_fd, SHUT_WR);
}

}  // namespace corvane::testserver
