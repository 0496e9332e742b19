/*
 * Lists a folder tree with a small pool of worker threads: each job opens one folder, records
 * every entry's type, size and recording status, pairs .mp4 names with partner files of the same
 * folder, and queues jobs for the sub-folders. The FolderTreeReader constructor seeds the queue
 * with the root and starts the workers, and each listing is marked ready under the shared mutex
 * that Wait blocks on. The workers exit once the queue is empty and none is busy. Link loops are
 * caught by comparing device and inode with the ancestors carried in each job.
 */
#include "recording/scan/FolderListing.h"

#include "recording/names/RecordingFileName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include <QString>

CString RecordingKey(const CString& name);

namespace {

// Only name is folded, so ext must be given in lower case: "CLIP.MP4" matches ".mp4".
bool EndsWithNoCase(std::string_view name, std::string_view ext) {
    if (name.size() < ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        char c = name[name.size() - ext.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

bool HasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compared without regard to ASCII case, as the partner lookup does; no copies made.
struct FoldedHash {
    // Each byte is lowered before an xor-and-multiply step, so names differing only in ASCII case
    // hash alike, as FoldedEqual requires.
    size_t operator()(std::string_view s) const {
        size_t h = 14695981039346656037ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
        return h;
    }
};
struct FoldedEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        return true;
    }
};

// The key and full path of an entry. ASCII names (the usual case) skip the UTF-8 decoding and
// the Unicode upper-casing, which give the same result for them.
void MakeTexts(FolderListing::Entry& e, const QString& folderText) {
    const std::string_view name(e.name);
    if (HasNonAscii(name)) {
        const CString text(e.name);
        e.key = RecordingKey(text);
        e.path = CString(folderText + text.ToQString());
        return;
    }
    // The key is the name minus its last four characters, upper-cased: "ab_01.mp4" gives "AB_01";
    // a name of four characters or fewer gives an empty key.
    const size_t keyLength = name.size() > 4 ? name.size() - 4 : 0;
    QString key(qsizetype(keyLength), Qt::Uninitialized);
    QChar* k = key.data();
    for (size_t i = 0; i < keyLength; ++i) {
        const char c = name[i];
        k[i] = QChar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    e.key = CString(std::move(key));
    QString path;
    path.reserve(folderText.size() + qsizetype(name.size()));
    path.append(folderText);
    path.append(QLatin1StringView(name.data(), qsizetype(name.size())));
    e.path = CString(std::move(path));
}

// Reads one folder; returns the jobs of its sub-folders.
std::vector<FolderTreeReader::Job> ReadOne(const FolderTreeReader::Job& job) {
    FolderListing& L = *job.node;
    std::vector<FolderTreeReader::Job> next;
    const int fd = ::open(L.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return next;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return next;
    }
    struct stat self {};
    // Statting the opened descriptor gives the identity of the folder actually listed, which the
    // loop check and AddFolder's visited set compare.
    if (::fstat(fd, &self) != 0) {
        ::closedir(dir);
        return next;
    }
    L.opened = true;
    L.dev = uint64_t(self.st_dev);
    L.ino = uint64_t(self.st_ino);
    // A folder found among its ancestors stays opened but gets no entries or children, which ends
    // descent through a link loop.
    const bool loop = std::find(job.ancestors.begin(), job.ancestors.end(), std::make_pair(L.dev, L.ino)) != job.ancestors.end();
    if (loop) {
        ::closedir(dir);
        return next;
    }
    bool anyMp4 = false;
    while (const dirent* d = ::readdir(dir)) {
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") continue;
        FolderListing::Entry e;
        e.name.assign(name);
        const bool mp4 = EndsWithNoCase(name, ".mp4");
        const bool candidate = mp4 || EndsWithNoCase(name, ".avi");
        e.isDir = d->d_type == DT_DIR;
        // Links and unknown types are statted through the link, so a link to a folder becomes a
        // folder and is descended; regular files other than .avi/.mp4 are not statted and keep
        // statOk false.
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN || (candidate && d->d_type == DT_REG)) {
            struct stat st {};
            if (::fstatat(fd, d->d_name, &st, 0) == 0) {
                e.statOk = true;
                e.isDir = S_ISDIR(st.st_mode);
                e.size = static_cast<uint64_t>(st.st_size);
                e.recording = candidate && S_ISREG(st.st_mode) && st.st_size > 0;
            }
        }
        // Only .mp4 names that were statted can start a pairing, so the map below is needed only
        // then.
        anyMp4 = anyMp4 || (mp4 && e.statOk);
        L.entries.push_back(std::move(e));
    }
    ::closedir(dir);

    // A partner's name ends like this one's, in ".mp4": only such names need looking up.
    // The views point into entries, which no longer grow.
    std::unordered_map<std::string_view, size_t, FoldedHash, FoldedEqual> folded;
    if (anyMp4) {
        folded.reserve(L.entries.size());
        for (size_t i = 0; i < L.entries.size(); ++i)
            if (EndsWithNoCase(L.entries[i].name, ".mp4")) folded.emplace(L.entries[i].name, i);
    }
    const QString folderText = QString::fromUtf8(L.folder) + u'/';
    auto texts = [&](FolderListing::Entry& e) {
        // An empty path marks texts not yet built, so key and path are made at most once, and only
        // for recordings and paired entries.
        if (e.path.IsEmpty()) MakeTexts(e, folderText);
    };
    for (size_t i = 0; i < L.entries.size(); ++i) {
        FolderListing::Entry& e = L.entries[i];
        if (e.recording) texts(e);
        if (!e.statOk || e.isDir || !EndsWithNoCase(e.name, ".mp4")) continue;
        RecordingNameParts parts;
        if (!ParseRecordingName(e.name, parts) || parts.channel == RECORDING_CHANNEL_NONE) continue;
        const std::string partner = PartnerFileName(parts);
        const auto it = folded.find(partner);
        if (it != folded.end()) {
            e.partner = static_cast<int>(it->second);
            e.channel = parts.channel;
            texts(e);
            texts(L.entries[it->second]);
        } else if (HasNonAscii(partner)) {
            e.lookupOnDisk = true;
            texts(e);
        }
    }
    for (auto& e : L.entries) {
        if (!e.isDir) continue;
        auto child = std::make_unique<FolderListing>();
        child->folder = L.folder + "/" + e.name;
        // The child is owned by this folder's children while the job holds a raw pointer; its
        // ancestors are this job's plus this folder.
        FolderTreeReader::Job j{child.get(), job.ancestors};
        j.ancestors.emplace_back(L.dev, L.ino);
        next.push_back(std::move(j));
        L.children.push_back(std::move(child));
    }
    return next;
}

}  // namespace

FolderTreeReader::FolderTreeReader(const std::string& folder) : m_root(std::make_unique<FolderListing>()) {
    m_root->folder = folder;
    while (m_root->folder.size() > 1 && m_root->folder.back() == '/') m_root->folder.pop_back();
    m_queue.push_back(Job{m_root.get(), {}});
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < threads; ++i) m_pool.emplace_back([this] { Work(); });
}

FolderTreeReader::~FolderTreeReader() { Finish(); }

void FolderTreeReader::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A worker facing an empty queue keeps waiting while another is busy, since that one may
        // still queue sub-folders; once the queue is empty and no worker is busy, the tree is done
        // and the worker returns.
        m_cv.wait(lock, [&] { return !m_queue.empty() || m_busy == 0; });
        if (m_queue.empty()) return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Counted busy before unlocking, so no other worker sees an empty queue with nobody busy
        // and quits early.
        ++m_busy;
        lock.unlock();
        std::vector<Job> next = ReadOne(job);
        lock.lock();
        --m_busy;
        // Ready and the new jobs are published under the lock, and notify_all wakes both idle
        // workers and a caller in Wait.
        job.node->ready = true;
        for (auto& j : next) m_queue.push_back(std::move(j));
        m_cv.notify_all();
    }
}

void FolderTreeReader::Wait(const FolderListing& node) {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return node.ready; });
}

void FolderTreeReader::Finish() {
    // Workers stop by themselves when the tree is read; joinable makes a second call, as from the
    // destructor, do nothing.
    for (auto& t : m_pool)
        if (t.joinable()) t.join();
}

std::unique_ptr<FolderListing> ReadFolderTree(const std::string& folder) {
    FolderTreeReader reader(folder);
    reader.Finish();
    return reader.Take();
}
