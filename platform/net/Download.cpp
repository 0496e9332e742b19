/*
 * Downloads an http or https address into a hidden temporary file beside the destination and
 * renames it onto the destination only once the whole body has arrived. The Transfer drives three
 * callbacks: the header callback checks status and announced size, the data callback enforces the
 * byte limit and writes to the staging file, and the idle callback polls the cancel flag. Each
 * callback that aborts records its reason in a local Stop value, which decides the DownloadResult
 * and message after the transfer returns. Any exit before a successful commit removes the staging
 * file.
 */
#include "platform/net/Download.h"

#include "platform/net/HttpTransfer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::net {

namespace {

// A private temporary file beside the destination; removed unless committed.
class StagingFile {
public:
    // For /data/clip.mp4 the pattern is /data/.clip.mp4.part-XXXXXX; mkostemp fills in the X's and
    // creates the file exclusively. Staying in the destination's directory keeps the final rename
    // on one filesystem.
    explicit StagingFile(const std::filesystem::path& destination)
    {
        // A bare file name is staged in the current directory.
        const std::filesystem::path dir = destination.has_parent_path() ? destination.parent_path()
                                                                        : std::filesystem::path(".");
        std::string pattern = (dir / ("." + destination.filename().string() + ".part-XXXXXX")).string();
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd >= 0)
            m_path = pattern;
    }
    // The file is unlinked unless Commit succeeded and cleared the path.
    ~StagingFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Loops over short writes and retries on EINTR; any other error returns false with errno left
    // for the caller's message.
    bool Write(const char* data, std::size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Flushes, closes and renames onto destination; the staging file is gone either way.
    bool Commit(const std::filesystem::path& destination)
    {
        // mkostemp creates the file readable by its owner only, so the mode is widened before the
        // rename, and fsync makes the contents durable before the name appears.
        bool ok = ::fchmod(m_fd, 0644) == 0 && ::fsync(m_fd) == 0;
        // close is attempted even after a failed fsync, and the descriptor is marked closed so the
        // destructor does not close it again.
        ok = (::close(m_fd) == 0) && ok;
        m_fd = -1;
        if (ok && ::rename(m_path.c_str(), destination.c_str()) == 0) {
            m_path.clear();
            return true;
        }
        return false;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

// Setup, send and receive failures, and any value not listed, all count as network errors.
DownloadResult FromTransferError(TransferError error)
{
    switch (error) {
    case TransferError::None: return DownloadResult::Ok;
    case TransferError::InvalidUrl: return DownloadResult::UnsupportedUrl;
    case TransferError::TimedOut: return DownloadResult::TimedOut;
    case TransferError::TooLarge: return DownloadResult::TooLarge;
    case TransferError::Aborted: return DownloadResult::Cancelled;
    case TransferError::Setup:
    case TransferError::Send:
    case TransferError::Receive: return DownloadResult::NetworkError;
    }
    return DownloadResult::NetworkError;
}

}  // namespace

DownloadOutcome DownloadToFile(const std::string& url, const std::filesystem::path& destination,
                               const DownloadOptions& options)
{
    DownloadOutcome out;
    // Each check below fails before any network traffic or file is created.
    if (!IsHttpUrl(url)) {
        out.result = DownloadResult::UnsupportedUrl;
        out.message = "only http and https addresses are downloaded";
        return out;
    }
    if (destination.empty() || !destination.has_filename()) {
        out.result = DownloadResult::FileError;
        out.message = "no destination file";
        return out;
    }

    std::unique_ptr<Transfer> transfer = Transfer::Create();
    if (!transfer) {
        out.result = DownloadResult::NetworkError;
        out.message = "cannot create an HTTP transfer";
        return out;
    }
    TransferOptions topt;
    topt.url = url;
    topt.connectTimeout = options.connectTimeout;
    topt.lowSpeedBytesPerSecond = options.lowSpeedBytesPerSecond;
    topt.lowSpeedTime = options.lowSpeedTime;
    if (const TransferError e = transfer->Prepare(topt); e != TransferError::None) {
        out.result = FromTransferError(e);
        out.message = "cannot set the download up";
        return out;
    }

    StagingFile staging(destination);
    if (!staging.IsOpen()) {
        out.result = DownloadResult::FileError;
        out.message = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return out;
    }

    // Why the transfer was stopped from our side, when it was.
    enum class Stop { None, Status, TooLarge, Write, Cancel } stop = Stop::None;
    // UINT64_MAX marks "nothing reported yet", so the first call always reaches the progress
    // callback.
    std::uint64_t lastReceived = UINT64_MAX;
    std::uint64_t lastTotal = UINT64_MAX;
    std::uint64_t total = 0;

    // Cancel is checked first; progress is called only when either number changed, and its false
    // return is treated as a cancel.
    auto report = [&](std::uint64_t received, std::uint64_t announced) {
        if (options.cancel && options.cancel->load()) {
            stop = Stop::Cancel;
            return false;
        }
        if (options.progress && (received != lastReceived || announced != lastTotal)) {
            lastReceived = received;
            lastTotal = announced;
            if (!options.progress(received, announced)) {
                stop = Stop::Cancel;
                return false;
            }
        }
        return true;
    };
    // A non-2xx status or an announced length beyond maxBytes stops before any body is read: with
    // maxBytes 100 MB, a 150 MB Content-Length gives TooLarge. A length of 0 or less means unknown
    // size, reported as total 0.
    auto onHead = [&](long status, std::int64_t length) {
        out.httpStatus = status;
        if (status < 200 || status > 299) {
            stop = Stop::Status;
            return false;
        }
        if (length > 0 && static_cast<std::uint64_t>(length) > options.maxBytes) {
            stop = Stop::TooLarge;
            return false;
        }
        total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        return report(0, total);   // the first report: nothing yet, and the size if named
    };
    auto onData = [&](const char* data, std::size_t size) {
        // The limit is checked before writing, so the file never exceeds maxBytes: 900 bytes
        // written, maxBytes 1000 and a 200-byte chunk stop with nothing of that chunk written.
        if (out.bytes + size > options.maxBytes) {
            stop = Stop::TooLarge;
            return false;
        }
        if (!staging.Write(data, size)) {
            stop = Stop::Write;
            return false;
        }
        out.bytes += size;
        return report(out.bytes, total);
    };
    // Idle ticks: the cancel flag is honoured while the server sends nothing.
    auto onProgress = [&](std::uint64_t, std::uint64_t) {
        if (options.cancel && options.cancel->load()) {
            stop = Stop::Cancel;
            return false;
        }
        return true;
    };

    const TransferResult r = transfer->Perform(onData, onHead, onProgress);
    // The status seen by the header callback wins; the transfer's own status is used only when
    // that callback never ran.
    if (out.httpStatus == 0)
        out.httpStatus = r.status;

    if (r.ok()) {
        // One last report after completion can still cancel, leaving the destination untouched.
        if (!report(out.bytes, total)) {
            out.result = DownloadResult::Cancelled;
            out.message = "cancelled";
            return out;
        }
        if (!staging.Commit(destination)) {
            out.result = DownloadResult::FileError;
            out.message = std::string("cannot store the downloaded file: ") + std::strerror(errno);
            return out;
        }
        out.result = DownloadResult::Ok;
        return out;
    }

    // A failed transfer with Stop::None failed on its own, so its error and message are passed on;
    // otherwise our own reason for stopping decides the result.
    switch (stop) {
    case Stop::Status:
        out.result = DownloadResult::HttpError;
        out.message = "server answered with status " + std::to_string(out.httpStatus);
        break;
    case Stop::TooLarge:
        out.result = DownloadResult::TooLarge;
        out.message = "the file is larger than allowed";
        break;
    case Stop::Write:
        out.result = DownloadResult::FileError;
        out.message = std::string("cannot write the temporary file: ") + std::strerror(errno);
        break;
    case Stop::Cancel:
        out.result = DownloadResult::Cancelled;
        out.message = "cancelled";
        break;
    case Stop::None:
        out.result = FromTransferError(r.error);
        out.message = r.message;
        break;
    }
    return out;
}

// Values outside the enumeration fall through to "unknown".
const char* ToString(DownloadResult result)
{
    switch (result) {
    case DownloadResult::Ok: return "ok";
    case DownloadResult::Cancelled: return "cancelled";
    case DownloadResult::UnsupportedUrl: return "unsupported address";
    case DownloadResult::HttpError: return "HTTP error";
    case DownloadResult::TooLarge: return "too large";
    case DownloadResult::TimedOut: return "timed out";
    case DownloadResult::NetworkError: return "network error";
    case DownloadResult::FileError: return "file error";
    }
    return "unknown";
}

}  // namespace corvane::net
