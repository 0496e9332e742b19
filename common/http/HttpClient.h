#pragma once
// CHttpClient: one HTTP(S) request on a worker thread, its answer copied into a byte buffer
// that the caller owns, followed by a zero byte. The caller waits at most the time-out
// (15 s); on time-out the connection is closed and the worker joined, so no worker outlives
// the call. Callers build a local client, make one request and drop it.
//
// Only http and https addresses are requested, also after redirects; peer certificates are
// verified. A body that cannot be read to its end fails the request (HTTP_ERROR_READ).

#include "platform/net/HttpTransfer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CHttpClient {
public:
    // Client error codes (GetErrorCode); 0 means none.
    enum : int {
        HTTP_ERROR_OPEN = 2001,          // the transfer could not be created
        HTTP_ERROR_CONNECT = 2002,       // reserved: connecting fails as a send failure here
        HTTP_ERROR_TIMEOUT_SETUP = 2003, // the connect time-out could not be set
        HTTP_ERROR_OPEN_REQUEST = 2004,  // the request could not be set up
        HTTP_ERROR_SEND = 2005,          // no answer: resolve, connect, certificate, send, redirect
        HTTP_ERROR_READ = 2006,          // the answer's body ended early or could not be read
        HTTP_ERROR_EXCEPTION = 2008,     // an exception occurred in the worker
        HTTP_ERROR_TOO_LARGE = 2017,     // the answer is larger than the caller's buffer
    };

    static constexpr unsigned kDefaultTimeoutMs = 15000;
    static constexpr std::size_t kMaxUrlLength = 513;
    static constexpr std::size_t kMaxHostLength = 260;
    static constexpr std::size_t kMaxPathLength = 512;

    CHttpClient();
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // GET (body null) or POST (body non-null) with "Range: bytes=start-end"; true only when
    // the server answers 206 and the answer fits the buffer. A range with start < 0 or
    // end < start is refused before anything is sent.
    bool RequestRange(const char* body, char* buffer, std::size_t capacity, const char* url,
                      std::int32_t rangeStart, std::int32_t rangeEnd);
    // The same without a range: any status is accepted and its body read.
    bool Request(const char* body, char* buffer, std::size_t capacity, const char* url);

    // Joins a worker that is still held (none is after a request returns).
    void CloseThread();
    // Closes the open connection, if any; a running request then fails.
    void CloseHandles();

    int GetStatusCode() const { return m_nStatusCode; }
    long GetLastError() const { return m_dwLastError; }
    int GetErrorCode() const { return m_nErrorCode; }
    std::size_t GetReceived() const { return m_nReceived; }

    // For tests only: a shorter wait than the 15-second default (also the connect time-out).
    void SetTimeoutForTesting(unsigned milliseconds) { m_dwTimeout = milliseconds; }
    unsigned GetTimeout() const { return m_dwTimeout; }

private:
    bool Run(const char* body, char* buffer, std::size_t capacity, const char* url);
    int Worker();
    bool Open(std::shared_ptr<corvane::net::Transfer>& transfer);
    bool SendAndRead(corvane::net::Transfer& transfer);
    void CloseHandlesLocked();

    // Worker thread and its completion.
    std::thread m_thread;
    std::mutex m_doneMutex;
    std::condition_variable m_doneCv;
    bool m_bDone = false;
    int m_nExitCode = 0;

    // The open transfer; closed exactly once, under m_handleMutex, by whichever side is first.
    std::mutex m_handleMutex;
    std::shared_ptr<corvane::net::Transfer> m_transfer;
    bool m_bAbandoned = false;   // the caller gave up waiting: no new transfer may start

    bool m_bPost = false;
    bool m_bHttps = false;
    int m_nPort = 0;
    char m_szUrl[kMaxUrlLength + 1] = {};
    std::int32_t m_nRangeStart = 0;
    std::int32_t m_nRangeEnd = 0;
    bool m_bRange = false;
    unsigned m_dwTimeout = kDefaultTimeoutMs;
    const char* m_pszBody = nullptr;
    char* m_pBuffer = nullptr;
    std::size_t m_nCapacity = 0;
    std::size_t m_nReceived = 0;
    int m_nStatusCode = 0;
    long m_dwLastError = 0;
    int m_nErrorCode = 0;
};
