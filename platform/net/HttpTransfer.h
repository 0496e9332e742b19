#pragma once
// One HTTP(S) transfer over libcurl that another thread can abort at any moment.
// Only the http and https schemes are allowed, for the first request and every redirect;
// peer certificates and host names are always verified.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::net {

enum class HttpVersion { Http10, Http11 };

struct TransferOptions {
    std::string url;
    std::optional<std::string> body;          // set: POST with this body; unset: GET
    std::vector<std::string> headers;         // complete "Name: value" lines, no line ends
    HttpVersion version = HttpVersion::Http11;
    bool followRedirects = true;
    long maxRedirects = 10;
    std::chrono::milliseconds connectTimeout{30000};
    long lowSpeedBytesPerSecond = 0;          // 0: no low-speed limit
    std::chrono::seconds lowSpeedTime{0};
};

// Why a transfer did not complete.
enum class TransferError {
    None,
    InvalidUrl,      // malformed, or a scheme other than http/https (also as a redirect target)
    Setup,           // libcurl refused an option
    Send,            // no answer head: resolve, connect, TLS (certificate), send, redirect failures
    Receive,         // the answer head arrived but the body could not be read completely
    TimedOut,        // connect or low-speed time-out
    TooLarge,        // the answer announced more than the limit
    Aborted,         // Abort() was called, or a callback asked to stop
};

struct TransferResult {
    TransferError error = TransferError::None;
    long status = 0;            // HTTP status of the last answer head received, 0 when none
    int curlCode = 0;           // CURLcode
    long osErrno = 0;           // CURLINFO_OS_ERRNO
    std::string message;        // libcurl's error text, for logs
    bool ok() const { return error == TransferError::None; }
};

class Transfer {
public:
    // Called once, when the final answer's head is known (before its first body byte, or at
    // the end for an empty body). contentLength is -1 when the server names no size.
    // Returning false stops the transfer with TransferError::Aborted.
    using HeadFn = std::function<bool(long status, std::int64_t contentLength)>;
    // Body bytes in order; returning false stops the transfer with TransferError::Aborted.
    using DataFn = std::function<bool(const char* data, std::size_t size)>;
    // Called often during the transfer (also while idle, about once a second); total is 0
    // while unknown. Returning false stops the transfer with TransferError::Aborted.
    using ProgressFn = std::function<bool(std::uint64_t received, std::uint64_t total)>;

    // Returns nothing when libcurl cannot create its handles.
    static std::unique_ptr<Transfer> Create();
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sets the request up; returns TransferError::None, InvalidUrl or Setup.
    TransferError Prepare(const TransferOptions& options);

    // Runs the transfer on the calling thread until it ends or is aborted.
    TransferResult Perform(DataFn onData, HeadFn onHead = {}, ProgressFn onProgress = {});

    // Thread-safe: makes a running or later Perform() end promptly with TransferError::Aborted.
    void Abort();
    bool Aborted() const { return m_aborted.load(); }

private:
    Transfer() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::atomic<bool> m_aborted{false};
};

// True when url parses and its scheme is http or https (any letter case).
bool IsHttpUrl(const std::string& url);

struct UrlParts {
    std::string scheme;        // lower case
    std::string host;
    int port = 0;              // the scheme's default when the URL names none
    std::string pathAndQuery;  // "/" at least
};
// Splits an absolute URL; nothing when it cannot be parsed or has no host.
std::optional<UrlParts> SplitUrl(const std::string& url);

// Percent-encodes a query value: letters, digits and - _ . ~ stay, every other byte
// becomes %XX (upper-case hex).
std::string PercentEncode(const std::string& value);

}  // namespace corvane::net
