#pragma once
// URL-to-file download over HTTP(S) with progress, cancel, time-outs and a size cap.
// The body goes to a temporary file beside the destination, which is renamed onto the
// destination only when the whole body arrived; a cancel or a failure leaves neither the
// temporary file nor a changed destination behind.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace corvane::net {

enum class DownloadResult {
    Ok,
    Cancelled,        // the progress callback returned false or the cancel flag was set
    UnsupportedUrl,   // not http/https (also when a redirect leads elsewhere), or malformed
    HttpError,        // the server answered with a status outside 200-299
    TooLarge,         // the body exceeds DownloadOptions::maxBytes
    TimedOut,         // connect time-out, or slower than the low-speed limit for too long
    NetworkError,     // resolve/connect/TLS failure, or the body ended early
    FileError,        // the temporary file could not be written or renamed
};

struct DownloadOptions {
    std::chrono::milliseconds connectTimeout{30000};
    // The download fails when fewer than lowSpeedBytesPerSecond arrive per second for
    // lowSpeedTime in a row (a stalled server).
    long lowSpeedBytesPerSecond = 1;
    std::chrono::seconds lowSpeedTime{60};
    std::uint64_t maxBytes = std::uint64_t{1} << 30;
    // Called on the downloading thread: first with (0, total) when the answer's head arrives,
    // then whenever the byte count changes; total is 0 when the server names no size.
    // Return false to cancel.
    std::function<bool(std::uint64_t received, std::uint64_t total)> progress;
    // Optional flag another thread sets to cancel; read at least every 200 ms.
    const std::atomic<bool>* cancel = nullptr;
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::NetworkError;
    long httpStatus = 0;
    std::uint64_t bytes = 0;     // body bytes written
    std::string message;         // for logs
    bool ok() const { return result == DownloadResult::Ok; }
};

// Downloads url into destination (replacing it only on success). Blocks the calling thread.
DownloadOutcome DownloadToFile(const std::string& url, const std::filesystem::path& destination,
                               const DownloadOptions& options = {});

const char* ToString(DownloadResult result);

}  // namespace corvane::net
