/*
 * Calls onChange when the mount table changes or when the set of listed roots holding a card file
 * changes. The mount table is watched through a QSocketNotifier on /proc/self/mountinfo, and the
 * roots are rechecked on a QTimer against a stored signature. Start always calls Stop first, so
 * starting again reopens everything.
 */
#include "viewer/card/CardWatcher.h"

#include "platform/sys/CardRoots.h"
#include "platform/sys/Paths.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvane::card {

namespace {

bool HoldsCardFile(const fs::path& root) {
    for (const char* name : {"setting\\setup.cfg", "SETTING\\blackbox.cfg"}) {
        std::error_code ec;
        const auto p = ResolveNoCase(root, CString(name));
        if (p && fs::is_regular_file(*p, ec)) return true;
    }
    return false;
}

// The kernel keeps reporting a change until the table is read again from the start.
void Drain(int fd) {
    if (::lseek(fd, 0, SEEK_SET) < 0) return;
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

CCardWatcher::CCardWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange)) {
    connect(&m_poll, &QTimer::timeout, this, &CCardWatcher::OnPoll);
}

CCardWatcher::~CCardWatcher() { Stop(); }

std::string CCardWatcher::CardSignature(const std::vector<fs::path>& roots) {
    std::string s;
    // One character per root: with two roots and a card file only in the second, the signature is
    // "01".
    for (const auto& r : roots) s += HoldsCardFile(r) ? '1' : '0';
    return s;
}

void CCardWatcher::Start(const fs::path& mountinfo, std::vector<fs::path> roots, int pollMs) {
    Stop();
    if (!mountinfo.empty()) {
        m_fd = ::open(mountinfo.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0) {
            // Drained before the notifier exists, so a change already pending does not fire at
            // once.
            Drain(m_fd);
            // A change in mountinfo is reported as an exceptional condition, not as readable data.
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, &CCardWatcher::OnMountTableChanged);
        }
    }
    m_roots = std::move(roots);
    if (!m_roots.empty()) {
        // The starting signature is taken now, so only later changes trigger onChange.
        m_signature = CardSignature(m_roots);
        m_poll.start(pollMs);
    }
}

void CCardWatcher::Start() { Start("/proc/self/mountinfo", CardRootsFromEnvironment()); }

void CCardWatcher::Stop() {
    m_poll.stop();
    // The notifier is removed before its descriptor is closed.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CCardWatcher::OnMountTableChanged() {
    Drain(m_fd);
    if (m_onChange) m_onChange();
}

void CCardWatcher::OnPoll() {
    std::string now = CardSignature(m_roots);
    if (now == m_signature) return;
    m_signature = std::move(now);
    if (m_onChange) m_onChange();
}

}  // namespace corvane::card
