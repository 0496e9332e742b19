/*
 * Finds the package address in the pointer file. ReadPackageAddress opens a regular file and reads
 * at most kMaxUrlConfigBytes of it. FindPackageAddress then scans that text line by line and takes
 * the first acceptable http or https address.
 */
#include "viewer/settingsdl/UrlConfig.h"

#include "platform/net/HttpTransfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace settingsdl {

namespace {

// Position of the earlier of the first "http:" and the first "https:", each counting only at
// index 1 or later; npos when neither.
std::size_t FindScheme(std::string_view line) {
    std::size_t best = std::string_view::npos;
    for (const std::string_view scheme : {std::string_view("http:"), std::string_view("https:")}) {
        const std::size_t at = line.find(scheme);
        if (at != std::string_view::npos && at >= 1 && (best == std::string_view::npos || at < best)) best = at;
    }
    return best;
}

bool IsAcceptableAddress(std::string_view address) {
    if (address.empty() || address.size() > kMaxPackageUrlLength) return false;
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;   // no blanks or control bytes
    return corvane::net::IsHttpUrl(std::string(address));
}

}  // namespace

UrlConfigResult FindPackageAddress(std::string_view text, CString& address) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Trailing CR, spaces and tabs are trimmed so that Windows line ends do not reach the
        // address check.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const std::size_t at = FindScheme(line);
        if (at == std::string_view::npos) continue;
        const std::string_view candidate = line.substr(at);
        // A line whose address is refused does not end the search; the next line is tried.
        if (!IsAcceptableAddress(candidate)) continue;
        address = AnsiToWide(candidate);
        return UrlConfigResult::Found;
    }
    return UrlConfigResult::NoAddress;
}

UrlConfigResult ReadPackageAddress(const std::filesystem::path& file, CString& address) {
    // O_NOFOLLOW refuses a symbolic link as the file itself, and O_NONBLOCK keeps open from
    // waiting on a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return UrlConfigResult::CannotOpen;
    struct stat st {};
    // A FIFO or device that did open is refused here as not regular.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return UrlConfigResult::CannotOpen;
    }
    std::string text;
    char buffer[4096];
    bool ok = true;
    // The loop stops once at least the limit has been read, so text can overshoot by up to one
    // buffer less one byte; it is cut back below.
    while (text.size() < kMaxUrlConfigBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried; any other read error reports CannotOpen.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) return UrlConfigResult::CannotOpen;
    if (text.size() > kMaxUrlConfigBytes) text.resize(kMaxUrlConfigBytes);
    return FindPackageAddress(text, address);
}

}  // namespace settingsdl
