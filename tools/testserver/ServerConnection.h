#pragma once
// One accepted connection of the test server, plain or TLS. Internal to the test server.

#include "tools/testserver/TlsIdentity.h"

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

namespace corvane::testserver {

// A server-side TLS context built from an identity.
class TlsServerContext {
public:
    static std::unique_ptr<TlsServerContext> Create(const TlsIdentity& identity);
    ~TlsServerContext();
    void* Native() const { return m_ctx; }

private:
    TlsServerContext() = default;
    void* m_ctx = nullptr;   // SSL_CTX
};

class ServerConnection {
public:
    // tls may be null for plain HTTP. The fd stays owned by the caller.
    ServerConnection(int fd, const TlsServerContext* tls);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // The TLS handshake (nothing to do for plain HTTP).
    bool Accept();
    // <= 0 at the end of the stream or on error.
    ssize_t Recv(char* buffer, std::size_t size);
    bool SendAll(const char* data, std::size_t size);
    bool SendAll(const std::string& s) { return SendAll(s.data(), s.size()); }
    // Ends our direction of the stream, so the client sees the end of the answer.
    void FinishSending();

private:
    int m_fd;
    void* m_ssl = nullptr;   // SSL
};

}  // namespace corvane::testserver
