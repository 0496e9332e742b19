#pragma once
// Result codes of the zip reader, their texts, and the most recent result of the calling thread.

#include <cstdint>

using ZipResult = std::uint32_t;

constexpr ZipResult ZIP_OK = 0;
constexpr ZipResult ZIP_ERR_DUPHANDLE = 0x100;
constexpr ZipResult ZIP_ERR_OPEN = 0x200;
constexpr ZipResult ZIP_ERR_ALLOC = 0x0300;
constexpr ZipResult ZIP_ERR_WRITE = 0x400;
constexpr ZipResult ZIP_ERR_NOTFOUND = 0x0500;
constexpr ZipResult ZIP_MORE = 0x600;
constexpr ZipResult ZIP_ERR_CORRUPT = 0x700;
constexpr ZipResult ZIP_ERR_READ = 0x800;
// Codes of this port's extraction checks.
constexpr ZipResult ZIP_ERR_UNSAFE = 0x900;      // entry name or type refused for extraction to a path
constexpr ZipResult ZIP_ERR_LIMIT = 0xA00;       // entry count or total size over the handle's limits
constexpr ZipResult ZIP_ERR_DISKFULL = 0xB00;    // target lacks the free space the entry needs
constexpr ZipResult ZIP_ERR_PASSWORD = 0x1000;
constexpr ZipResult ZIP_ERR_ARGS = 0x10000;
constexpr ZipResult ZIP_ERR_NOTMEMORY = 0x20000;
constexpr ZipResult ZIP_ERR_MEMSIZE = 0x00030000;
constexpr ZipResult ZIP_ERR_PREVIOUS = 0x40000;
constexpr ZipResult ZIP_ERR_ENDED = 0x00050000;
constexpr ZipResult ZIP_ERR_MISSIZE = 0x60000;
constexpr ZipResult ZIP_ERR_PARTIAL = 0x70000;
constexpr ZipResult ZIP_ERR_MODE = 0x80000;
constexpr ZipResult ZIP_ERR_NOTINITED = 0x1000000;
constexpr ZipResult ZIP_ERR_SEEK = 0x2000000;
constexpr ZipResult ZIP_ERR_NOCHANGE = 0x4000000;
constexpr ZipResult ZIP_ERR_FLATE = 0x05000000;

// Code 1 asks for the text of the calling thread's most recent result.
constexpr ZipResult ZIP_LAST_RESULT = 1;

// Copies the code's text into buffer (cut to size - 1 characters and terminated) and returns the
// full text's length. A null buffer or a size of 0 copies nothing.
int ZipResultMessage(ZipResult code, char16_t* buffer, int size);

namespace corvane::zip {
// The most recent result is kept per thread: two threads with their own handles never see each
// other's results.
ZipResult LastResult();
ZipResult StoreResult(ZipResult result);
const char* ResultText(ZipResult code);
}  // namespace corvane::zip
