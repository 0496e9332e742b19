/*
 * Runs one libcurl easy handle through a multi handle, so that Abort() from another thread can
 * wake Perform() and end it promptly. Create() builds both handles, Prepare() sets the request
 * options, and Perform() runs the transfer; each of the last two succeeds at most once, and a
 * repeated call gets Setup. libcurl calls the static OnHeader, OnWrite and OnProgress with the
 * Impl as user data. They pass data to the caller's callbacks, note when a callback asked to stop,
 * and store exceptions, which are rethrown after the handle is taken off the multi handle. The
 * file also holds URL helpers built on libcurl's URL API, and a percent-encoder.
 */
#include "platform/net/HttpTransfer.h"

#include "platform/net/CurlGlobal.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace corvane::net {

namespace {

// Used for both the first request and every redirect, so a redirect to any other scheme fails with
// CURLE_UNSUPPORTED_PROTOCOL, which Perform maps to InvalidUrl.
constexpr const char* kAllowedProtocols = "http,https";

// Frees the parsed-URL handle on every return path; h is null when curl_url() fails, and callers
// check for that before use.
struct CurlUrl {
    CURLU* h = curl_url();
    ~CurlUrl() { curl_url_cleanup(h); }
};

// Holds a string that curl_url_get allocated and frees it with curl_free when the scope ends.
struct CurlText {
    char* p = nullptr;
    ~CurlText() { curl_free(p); }
};

}  // namespace

struct Transfer::Impl {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    // Registered as CURLOPT_ERRORBUFFER, so libcurl writes into it during the transfer; it lives
    // inside Impl, which also owns the easy handle that points at it.
    char errorText[CURL_ERROR_SIZE] = {};
    // Kept from the options so that Perform can tell whether a completed 3xx head was only a step
    // in a redirect chain.
    bool followRedirects = true;
    bool prepared = false;
    bool performed = false;

    // State of one Perform().
    Transfer* owner = nullptr;
    DataFn onData;
    HeadFn onHead;
    ProgressFn onProgress;
    bool headReported = false;
    bool headEnded = false;        // a complete answer head (status line .. blank line) arrived
    // Status of the most recently completed head; in a redirect chain this is first the 3xx and
    // later the final status.
    long headStatus = 0;
    // Separates a stop requested by these callbacks from a genuine libcurl failure that reports
    // the same CURLcode.
    bool stoppedByCallback = false;
    std::exception_ptr failure;    // an exception from a callback, rethrown after the transfer

    // Detaches the easy handle from the multi handle before either of them is freed, then frees
    // the header list.
    ~Impl()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    // Marks the head as reported before calling onHead, so onHead runs at most once. The content
    // length is -1 when libcurl knows none or getinfo fails. Returns false only when onHead itself
    // returns false.
    bool ReportHead()
    {
        headReported = true;
        if (!onHead)
            return true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            length = -1;
        return onHead(status, static_cast<std::int64_t>(length));
    }

    // Called once per header line, for each head in a redirect chain. A status line clears
    // headEnded, and the blank line that ends a head sets it and records the status. Example: a
    // 301 followed by a 200 gives headEnded true with headStatus 301, then false, then true with
    // 200. Returning anything other than n would make libcurl fail the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            self->headEnded = false;
        } else if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
            self->headEnded = true;
            curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &self->headStatus);
        }
        return n;
    }

    // Returning anything other than n makes libcurl end the transfer with CURLE_WRITE_ERROR, which
    // Perform maps to Aborted when stoppedByCallback or the abort flag is set.
    static size_t OnWrite(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        if (self->owner->Aborted())
            return 0;
        try {
            // Reports the head lazily, just before the first body bytes, so onHead sees the status
            // of the answer whose body is actually arriving.
            if (!self->headReported && !self->ReportHead()) {
                self->stoppedByCallback = true;
                return 0;
            }
            if (n > 0 && self->onData && !self->onData(data, n)) {
                self->stoppedByCallback = true;
                return 0;
            }
        } catch (...) {
            self->failure = std::current_exception();
            self->stoppedByCallback = true;
            return 0;
        }
        return n;
    }

    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. The abort flag is
    // checked first, so an abort ends the transfer even when there is no progress callback. The
    // upload counters are ignored.
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<Impl*>(user);
        if (self->owner->Aborted())
            return 1;
        if (!self->onProgress)
            return 0;
        try {
            if (!self->onProgress(static_cast<std::uint64_t>(dlNow), static_cast<std::uint64_t>(dlTotal))) {
                self->stoppedByCallback = true;
                return 1;
            }
        } catch (...) {
            self->failure = std::current_exception();
            self->stoppedByCallback = true;
            return 1;
        }
        return 0;
    }
};

// Returns null when global initialisation or either handle fails; the partly built Transfer is
// then freed by its unique_ptr. owner lets the callbacks read the abort flag.
std::unique_ptr<Transfer> Transfer::Create()
{
    if (!EnsureCurlGlobal())
        return nullptr;
    std::unique_ptr<Transfer> t(new Transfer());
    t->m_impl = std::make_unique<Impl>();
    t->m_impl->owner = t.get();
    t->m_impl->easy = curl_easy_init();
    t->m_impl->multi = curl_multi_init();
    if (!t->m_impl->easy || !t->m_impl->multi)
        return nullptr;
    return t;
}

Transfer::~Transfer() = default;

// The scheme is checked by IsHttpUrl before libcurl sees the URL. d.headers advances only after a
// successful append, so on failure the list built so far stays owned by Impl and is freed there.
TransferError Transfer::Prepare(const TransferOptions& options)
{
    Impl& d = *m_impl;
    if (d.prepared)
        return TransferError::Setup;
    if (!IsHttpUrl(options.url))
        return TransferError::InvalidUrl;

    CURL* e = d.easy;
    for (const std::string& line : options.headers) {
        curl_slist* next = curl_slist_append(d.headers, line.c_str());
        if (!next)
            return TransferError::Setup;
        d.headers = next;
    }
    if (options.body) {
        // No "Expect: 100-continue" round trip before the body.
        curl_slist* next = curl_slist_append(d.headers, "Expect:");
        if (!next)
            return TransferError::Setup;
        d.headers = next;
    }

    d.followRedirects = options.followRedirects;
    bool ok = true;
    // Folds every setopt result into ok, so one check after the whole block covers all of them.
    auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, d.errorText));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L));
    set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects));
    set(curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                         options.version == HttpVersion::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count())));
    if (options.lowSpeedBytesPerSecond > 0) {
        set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytesPerSecond));
        set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count())));
    }
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, d.headers));
    // The size is set before COPYPOSTFIELDS, so libcurl copies exactly that many bytes, embedded
    // NULs included, instead of measuring a C string. The copy means options.body need not outlive
    // Prepare.
    if (options.body) {
        set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body->size())));
        set(curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, options.body->c_str()));
    } else {
        set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    }
    set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader));
    set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &d));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &d));
    set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress));
    set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &d));
    set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
    if (!ok)
        return TransferError::Setup;
    // Set apart from the other options so that a rejected URL reports InvalidUrl, except for
    // out-of-memory, which reports Setup. prepared becomes true only when everything succeeded.
    const CURLcode urlCode = curl_easy_setopt(e, CURLOPT_URL, options.url.c_str());
    if (urlCode != CURLE_OK)
        return urlCode == CURLE_OUT_OF_MEMORY ? TransferError::Setup : TransferError::InvalidUrl;
    d.prepared = true;
    return TransferError::None;
}

// The callbacks are stored before the handle is added, because libcurl may call them during the
// first curl_multi_perform. performed is set first, so Perform runs at most once even when it
// fails.
TransferResult Transfer::Perform(DataFn onData, HeadFn onHead, ProgressFn onProgress)
{
    Impl& d = *m_impl;
    TransferResult result;
    if (!d.prepared || d.performed) {
        result.error = TransferError::Setup;
        return result;
    }
    d.performed = true;
    d.onData = std::move(onData);
    d.onHead = std::move(onHead);
    d.onProgress = std::move(onProgress);

    if (curl_multi_add_handle(d.multi, d.easy) != CURLM_OK) {
        result.error = TransferError::Setup;
        return result;
    }

    bool multiFailed = false;
    int running = 1;
    // Each turn drives libcurl, then waits up to 200 ms for socket activity. running reaching 0
    // means the easy handle finished. Abort() sets the flag and wakes the poll, so the loop can
    // leave before libcurl finishes.
    while (!m_aborted.load()) {
        if (curl_multi_perform(d.multi, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (running == 0)
            break;
        // Abort() wakes this poll at once; the bound only keeps idle callbacks coming.
        if (curl_multi_poll(d.multi, nullptr, 0, 200, nullptr) != CURLM_OK) {
            multiFailed = true;
            break;
        }
    }

    bool done = false;
    CURLcode code = CURLE_OK;
    int left = 0;
    // Drains every queued message; only a DONE message for this easy handle counts, and done stays
    // false when the loop left early.
    while (CURLMsg* msg = curl_multi_info_read(d.multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == d.easy) {
            done = true;
            code = msg->data.result;
        }
    }
    // Detaching the handle also ends a transfer that was still in progress after an abort.
    curl_multi_remove_handle(d.multi, d.easy);

    curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_getinfo(d.easy, CURLINFO_OS_ERRNO, &result.osErrno);
    result.curlCode = static_cast<int>(code);
    // Prefers libcurl's detailed buffer text and falls back to the generic text for the code when
    // the buffer is empty.
    result.message = d.errorText[0] ? d.errorText : curl_easy_strerror(code);

    // The rethrow comes after the handle is detached, so the exception replaces the result
    // entirely.
    if (d.failure)
        std::rethrow_exception(d.failure);

    if (!done) {
        // Aborted from outside (or the multi handle failed) before libcurl finished.
        result.error = multiFailed && !m_aborted.load() ? TransferError::Send : TransferError::Aborted;
        if (result.error == TransferError::Aborted)
            result.message = "aborted";
        return result;
    }

    switch (code) {
    case CURLE_OK:
        result.error = TransferError::None;
        // An answer with no body never reaches OnWrite, so its head is reported here, and a false
        // return from onHead turns the success into Aborted.
        if (!d.headReported && !d.ReportHead()) {
            result.error = TransferError::Aborted;
            result.message = "stopped by the caller";
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        result.error = TransferError::InvalidUrl;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        result.error = TransferError::TimedOut;
        break;
    case CURLE_FILESIZE_EXCEEDED:
        result.error = TransferError::TooLarge;
        break;
    // Either code can come from these callbacks stopping the transfer; when neither a callback nor
    // Abort() caused it, it is classified like any other failure below.
    case CURLE_WRITE_ERROR:
    case CURLE_ABORTED_BY_CALLBACK:
        if (d.stoppedByCallback || m_aborted.load()) {
            result.error = TransferError::Aborted;
            break;
        }
        [[fallthrough]];
    default: {
        // A failure after a final answer head is a failed body read; before it, a failed send.
        const bool redirectHead = d.followRedirects && d.headStatus >= 300 && d.headStatus < 400;
        result.error = d.headEnded && !redirectHead ? TransferError::Receive : TransferError::Send;
        break;
    }
    }
    return result;
}

// The flag is stored before the wakeup, so the woken loop sees it. When this runs before Perform,
// Perform's loop never starts, no DONE message exists, and the result is Aborted.
void Transfer::Abort()
{
    m_aborted.store(true);
    if (m_impl && m_impl->multi)
        curl_multi_wakeup(m_impl->multi);
}

// CURLU_NON_SUPPORT_SCHEME lets URLs with other schemes parse, so they are rejected by the
// explicit lower-cased scheme check. A URL with an empty host is also rejected.
bool IsHttpUrl(const std::string& url)
{
    if (url.empty() || !EnsureCurlGlobal())
        return false;
    CurlUrl u;
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    CurlText scheme;
    if (curl_url_get(u.h, CURLUPART_SCHEME, &scheme.p, 0) != CURLUE_OK || !scheme.p)
        return false;
    std::string s(scheme.p);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s != "http" && s != "https")
        return false;
    CurlText host;
    return curl_url_get(u.h, CURLUPART_HOST, &host.p, 0) == CURLUE_OK && host.p && host.p[0];
}

std::optional<UrlParts> SplitUrl(const std::string& url)
{
    if (url.empty() || !EnsureCurlGlobal())
        return std::nullopt;
    CurlUrl u;
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    CurlText scheme, host, port, path, query;
    if (curl_url_get(u.h, CURLUPART_SCHEME, &scheme.p, 0) != CURLUE_OK ||
        curl_url_get(u.h, CURLUPART_HOST, &host.p, 0) != CURLUE_OK || !host.p || !host.p[0])
        return std::nullopt;
    UrlParts parts;
    parts.scheme = scheme.p;
    for (char& c : parts.scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    parts.host = host.p;
    if (curl_url_get(u.h, CURLUPART_PORT, &port.p, CURLU_DEFAULT_PORT) == CURLUE_OK && port.p)
        parts.port = std::atoi(port.p);
    if (curl_url_get(u.h, CURLUPART_PATH, &path.p, 0) == CURLUE_OK && path.p)
        parts.pathAndQuery = path.p;
    if (parts.pathAndQuery.empty())
        parts.pathAndQuery = "/";
    // libcurl returns the query without its leading "?", so it is added back here.
    if (curl_url_get(u.h, CURLUPART_QUERY, &query.p, 0) == CURLUE_OK && query.p)
        parts.pathAndQuery += std::string("?") + query.p;
    return parts;
}

// Encodes byte by byte, so each byte of a multi-byte UTF-8 character becomes its own %XX. Example:
// "a b&" becomes "a%20b%26". The reserve covers the worst case of three output bytes per input
// byte.
std::string PercentEncode(const std::string& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letterOrDigit || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace corvane::net
