/*
 * Runs one HTTP request per call on a worker thread while the calling thread waits on a condition
 * variable for at most m_dwTimeout milliseconds. Request and RequestRange set the range state and
 * hand over to Run. Run resets the results, checks the inputs, starts the worker and joins it
 * before returning. The worker calls Open to build and prepare a Transfer, then SendAndRead to
 * stream the answer into the caller's buffer through callbacks. The open transfer is shared by
 * both threads under m_handleMutex: on time-out the caller sets m_bAbandoned and aborts the
 * transfer, so an already published transfer ends its blocking call and an unpublished one is
 * never stored.
 */
#include "common/http/HttpClient.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

using corvane::net::Transfer;
using corvane::net::TransferError;

CHttpClient::CHttpClient() = default;

CHttpClient::~CHttpClient()
{
    // Aborts any open transfer before joining, so a worker still inside Perform returns rather
    // than holding up the destructor.
    CloseHandles();
    CloseThread();
}

bool CHttpClient::RequestRange(const char* body, char* buffer, std::size_t capacity, const char* url,
                               std::int32_t rangeStart, std::int32_t rangeEnd)
{
    m_nRangeStart = rangeStart;
    m_nRangeEnd = rangeEnd;
    m_bRange = true;
    return Run(body, buffer, capacity, url);
}

bool CHttpClient::Request(const char* body, char* buffer, std::size_t capacity, const char* url)
{
    m_bRange = false;
    return Run(body, buffer, capacity, url);
}

void CHttpClient::CloseThread()
{
    // Joining from the worker thread itself would throw std::system_error, hence the id check.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CHttpClient::CloseHandles()
{
    std::lock_guard lock(m_handleMutex);
    CloseHandlesLocked();
}

void CHttpClient::CloseHandlesLocked()
{
    if (m_transfer) {
        // The worker holds its own reference, so the transfer outlives its blocking call,
        // which this makes end at once.
        m_transfer->Abort();
        m_transfer.reset();
    }
}

bool CHttpClient::Run(const char* body, char* buffer, std::size_t capacity, const char* url)
{
    // A transfer left from an earlier call is aborted and every result is reset, so the getters
    // describe only this request.
    CloseHandles();
    m_nStatusCode = 0;
    m_nErrorCode = 0;
    m_dwLastError = 0;
    m_nReceived = 0;
    m_pszBody = body;
    m_bPost = body != nullptr;
    m_nCapacity = capacity;
    m_pBuffer = buffer;

    // m_szUrl has one more char than kMaxUrlLength for the terminator, so snprintf never truncates
    // a URL accepted here.
    if (!url || std::strlen(url) > kMaxUrlLength)
        return false;
    std::snprintf(m_szUrl, sizeof m_szUrl, "%s", url);
    // The answer is always followed by a zero byte, so the buffer must hold at least that.
    if (!buffer || capacity == 0)
        return false;
    // Example: start 100 and end 99 fail here, before any thread or connection exists.
    if (m_bRange && (m_nRangeStart < 0 || m_nRangeEnd < m_nRangeStart))
        return false;
    // Assigning a new thread to a still joinable std::thread would terminate the program.
    if (m_thread.joinable())
        return false;

    {
        // Cleared under the same mutex CloseHandlesLocked and Open use, so the new worker's Open
        // sees the fresh value.
        std::lock_guard lock(m_handleMutex);
        m_bAbandoned = false;
    }
    {
        std::lock_guard lock(m_doneMutex);
        m_bDone = false;
        m_nExitCode = 0;
    }
    try {
        // Exit code and m_bDone are stored under m_doneMutex before the notify, so the wait
        // predicate cannot miss a worker that finishes before the wait starts.
        m_thread = std::thread([this] {
            const int code = Worker();
            {
                std::lock_guard lock(m_doneMutex);
                m_nExitCode = code;
                m_bDone = true;
            }
            m_doneCv.notify_all();
        });
    } catch (const std::system_error&) {
        // When no thread can be created nothing runs, so there is nothing to join.
        return false;
    }

    std::unique_lock lock(m_doneMutex);
    // The predicate form handles spurious wake-ups and gives false only when m_bDone is still
    // false as the time runs out.
    const bool finished =
        m_doneCv.wait_for(lock, std::chrono::milliseconds(m_dwTimeout), [this] { return m_bDone; });
    lock.unlock();
    if (!finished) {
        {
            std::lock_guard handleLock(m_handleMutex);
            // Setting the flag and aborting under one lock covers both worker states: a published
            // transfer is aborted, and Open, which checks the flag under this lock, refuses to
            // publish a later one.
            m_bAbandoned = true;
            CloseHandlesLocked();
        }
        // Joined even on time-out because the worker writes into the caller's buffer and this
        // object's fields, which must not change after Run returns.
        m_thread.join();
        return false;
    }
    m_thread.join();
    return m_nExitCode == 1;
}

int CHttpClient::Worker()
{
    std::shared_ptr<Transfer> transfer;
    try {
        if (!Open(transfer))
            return 0;
        const bool ok = SendAndRead(*transfer);
        // Dropped once the answer is read, so a later Run or the destructor finds nothing to
        // abort.
        CloseHandles();
        return ok ? 1 : 0;
    } catch (...) {
        m_dwLastError = errno;
        m_nErrorCode = HTTP_ERROR_EXCEPTION;
        CloseHandles();
        return 0;
    }
}

bool CHttpClient::Open(std::shared_ptr<Transfer>& transfer)
{
    const std::string url(m_szUrl);
    const std::optional<corvane::net::UrlParts> parts = corvane::net::SplitUrl(url);
    // A URL that does not split, or that has too long a host (over 260) or path with query (over
    // 512), fails with no error code set; so does a scheme other than http or https.
    if (!parts || parts->host.size() > kMaxHostLength || parts->pathAndQuery.size() > kMaxPathLength)
        return false;
    if (parts->scheme != "http" && parts->scheme != "https")
        return false;
    m_bHttps = parts->scheme == "https";
    m_nPort = parts->port;

    transfer = Transfer::Create();
    if (!transfer) {
        m_dwLastError = errno;
        m_nErrorCode = HTTP_ERROR_OPEN;
        return false;
    }

    corvane::net::TransferOptions options;
    options.url = url;
    options.version = corvane::net::HttpVersion::Http10;
    // The connect time-out is the same value the caller waits on.
    options.connectTimeout = std::chrono::milliseconds(m_dwTimeout);
    if (m_bPost)
        options.body = std::string(m_pszBody);
    options.headers = {
        "Accept: */*",
        "Cache-Control: no_cache",
        "User-Agent: Pellor",
        "Accept-Language: UTF-16",
        "Connection: Keep-Alive",
        "Content-Type: application/json; charset=utf-8",
    };
    // Example: start 0 and end 1023 send "Range: bytes=0-1023", which asks for the first 1024
    // bytes inclusive.
    if (m_bRange)
        options.headers.push_back("Range: bytes=" + std::to_string(m_nRangeStart) + "-" + std::to_string(m_nRangeEnd));

    // InvalidUrl fails without an error code, like a bad scheme above; any other preparation
    // failure gives HTTP_ERROR_OPEN_REQUEST.
    switch (transfer->Prepare(options)) {
    case TransferError::None:
        break;
    case TransferError::InvalidUrl:
        return false;
    default:
        m_dwLastError = errno;
        m_nErrorCode = HTTP_ERROR_OPEN_REQUEST;
        return false;
    }

    // When the caller has already timed out, the transfer is not stored; it is released with the
    // worker's local reference and is never performed.
    std::lock_guard lock(m_handleMutex);
    if (m_bAbandoned)
        return false;
    m_transfer = transfer;
    return true;
}

bool CHttpClient::SendAndRead(Transfer& transfer)
{
    // onHead clears m_bRange, so only the first head it sees is held to the 206 rule; the local
    // copy keeps the request's original choice.
    const bool range = m_bRange;
    bool rangeRefused = false;
    bool tooLarge = false;
    m_nReceived = 0;
    // An empty string is in place from the start, so a failure before any data still leaves a
    // zero-terminated buffer.
    m_pBuffer[0] = 0;

    auto onHead = [&](long status, std::int64_t) {
        m_nStatusCode = static_cast<int>(status);
        if (range) {
            m_bRange = false;
            // Returning false stops the transfer, so a server that ignores the range and answers
            // 200 does not fill the buffer with the whole resource.
            if (status != 206) {
                rangeRefused = true;
                return false;
            }
        }
        return true;
    };
    auto onData = [&](const char* data, std::size_t size) {
        const std::size_t offset = m_nReceived;
        m_nReceived += size;
        // One byte is kept for the terminator. With capacity 10, at most 9 bytes are accepted; a
        // chunk that brings the total to 10 fails with HTTP_ERROR_TOO_LARGE and an emptied buffer.
        if (m_nReceived + 1 > m_nCapacity) {
            m_pBuffer[0] = 0;
            m_nErrorCode = HTTP_ERROR_TOO_LARGE;
            tooLarge = true;
            return false;
        }
        // Each chunk is copied at the old total and the zero moves to the new end, so the buffer
        // is a string after every call.
        std::memcpy(m_pBuffer + offset, data, size);
        m_pBuffer[m_nReceived] = 0;
        return true;
    };

    const corvane::net::TransferResult r = transfer.Perform(onData, onHead);
    // When the head callback never ran, the status from the transfer result is used.
    if (m_nStatusCode == 0)
        m_nStatusCode = static_cast<int>(r.status);
    // Stops caused by the callbacks fail with the codes those callbacks set (none for a refused
    // range) and are not mapped from the transfer's error.
    if (rangeRefused || tooLarge)
        return false;
    if (r.ok())
        return true;

    m_dwLastError = r.osErrno;
    switch (r.error) {
    case TransferError::Aborted:
        // Closed by the caller's time-out: no code of our own.
        break;
    case TransferError::Receive:
    case TransferError::TooLarge:
        m_pBuffer[0] = 0;
        m_nErrorCode = HTTP_ERROR_READ;
        break;
    case TransferError::Setup:
        m_nErrorCode = HTTP_ERROR_OPEN_REQUEST;
        break;
    default:
        m_nErrorCode = HTTP_ERROR_SEND;
        break;
    }
    return false;
}
