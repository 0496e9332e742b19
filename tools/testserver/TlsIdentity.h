#pragma once
// A certificate and its private key for the test server's HTTPS mode.

#include <string>

namespace corvane::testserver {

struct TlsIdentity {
    std::string certificatePem;
    std::string privateKeyPem;

    // A fresh self-signed P-256 certificate for 127.0.0.1 and localhost, valid for a day.
    // No client trusts it unless told to (for example with the certificate as its CA file).
    static TlsIdentity SelfSigned();
};

}  // namespace corvane::testserver
