#pragma once
// Status codes of the archive layer. zlib's own (negative) codes pass through unchanged.

namespace corvane::zip {

constexpr int kZipStatusOk = 0;
constexpr int kZipStatusIo = -1;             // a read or seek of the source failed
constexpr int kZipStatusEnd = -100;          // no further entry, or name not found
constexpr int kZipStatusBadArg = -102;
constexpr int kZipStatusBadZip = -103;       // not a zip archive, or a header that does not match
constexpr int kZipStatusNoMemory = -104;
constexpr int kZipStatusCrc = -105;          // CRC-32 of the produced data differs
constexpr int kZipStatusPassword = -106;
constexpr int kZipStatusSize = -107;         // data end early, or run past the declared size

}  // namespace corvane::zip
