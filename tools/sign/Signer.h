#pragma once
// Ed25519 detached signing of a file, for release tooling and tests. The private key is a PEM
// file ("-----BEGIN PRIVATE KEY-----", as `openssl genpkey -algorithm ed25519` writes it);
// the signature is the raw 64 bytes that the viewer and launcher check.

#include <filesystem>
#include <string>

namespace corvane::sign {

// Signs file with the key in privateKeyPem and writes the 64-byte signature to signatureFile.
// Returns an empty text on success, else what went wrong.
std::string SignFile(const std::filesystem::path& privateKeyPem, const std::filesystem::path& file,
                     const std::filesystem::path& signatureFile);

}  // namespace corvane::sign
