/*
 * Builds the recording index. AnalysisFile adds one file by its path, optionally extracting its
 * telemetry under the parse lock and pulling in its partner channel's file. ScanFolderTree feeds
 * the index from a FolderTreeReader, taking each folder as soon as it is read. AddFolder applies
 * AnalysisFile's first-pass rules to the listing itself, calling AnalysisFile only where the file
 * system must be asked. CheckH264 reads fixed offsets of an AVI header, and FindRecordingsInArea
 * selects entries by their GPS records.
 */
#include "recording/scan/RecordingIndex.h"

#include "platform/sys/Paths.h"
#include "recording/extract/Extract.h"
#include "recording/names/RecordingFileName.h"
#include "recording/scan/FolderListing.h"
#include "recording/telemetry/Trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <filesystem>

using corvane::recording::Trace;

CCriticalSection g_csParse;

namespace {

bool HasExtension(const CString& name, const char16_t* ext) {
    return name.Right(4).CompareNoCase(CString(ext)) == 0;
}

// Either separator counts, whichever comes last.
int LastSeparator(const CString& path) { return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\')); }

}  // namespace

CString RecordingKey(const CString& name) {
    CString key = name.Left(std::max(name.GetLength() - 4, 0));
    key.MakeUpper();
    return key;
}

bool CRecordingAnalyzer::AnalysisFile(const CString& path, const CString& name, RecordingMap& map, bool extract,
                                      int32_t partnerPass) {
    struct stat st {};
    if (::stat(corvane::ToPath(path).c_str(), &st) != 0) {
        Trace(CString::Formatted(u"AnalysisFile: File Open Error cause (%d) %s", 0, path));
        return false;
    }
    RecordingEntry entry;
    entry.path = path;
    entry.size = static_cast<uint64_t>(st.st_size);
    int32_t partnerChannel = 0;
    CString partnerPath;
    if (HasExtension(name, u".mp4")) {
        int32_t channel = 0;
        CString found;
        // A found partner sets this entry's channel, and the partner's channel and path for the
        // pass below.
        if (FindPairedRecording(path, found, channel)) {
            entry.channel = channel;
            partnerChannel = PartnerChannel(channel);
            partnerPath = found;
        }
    }
    if (extract) {
        // The parse lock is held for the whole extraction; an exception is traced and the entry is
        // still added with whatever data it holds.
        CSingleLock lock(g_csParse);
        try {
            Trace(CString::Formatted(u"AnalysisFile: >>> ExtractText Start  [%s]", path));
            ::ExtractText(path, entry.data);
            Trace(CString::Formatted(u"AnalysisFile: <<< ExtractText Completed [%s]", path));
        } catch (const std::exception&) {
            Trace(CString::Formatted(u"AnalysisFile: ExtractText Execption has occured  [%s]", path));
        }
    }
    const CString key = RecordingKey(name);
    const auto [it, inserted] = map.try_emplace(key, std::move(entry));
    // An existing key wins: the new entry, with any extracted data, is dropped and false is
    // returned.
    if (!inserted) return false;

    // The recursive call passes the partner's channel as partnerPass, so when that is nonzero the
    // partner seeks no partner of its own.
    if (partnerPass == 0 && !partnerPath.IsEmpty()) {
        const int sep = LastSeparator(partnerPath);
        if (sep < 0) {
            Trace(u"No SlashPos");
            return true;
        }
        const CString partnerName = partnerPath.Mid(sep + 1);
        const CString partnerKey = RecordingKey(partnerName);
        if (map.count(partnerKey)) {
            Trace(CString(u"Found existing for: ") + partnerKey);
            return true;
        }
        // If the partner cannot be added, this entry's channel returns to 0, so it is not marked
        // as paired.
        if (!AnalysisFile(partnerPath, partnerName, map, extract, partnerChannel)) {
            // The map may have been changed by the call; look the entry up again.
            const auto self = map.find(key);
            if (self != map.end()) self->second.channel = 0;
            Trace(CString(u"Not Found existing for: ") + partnerKey);
        }
    }
    return true;
}

void CRecordingAnalyzer::ScanFolder(const CString& folder, RecordingMap& map) { ScanFolderTree(folder, map); }

void CRecordingAnalyzer::ScanFolderTree(const CString& folder, RecordingMap& map) {
    // Reading starts in the constructor and overlaps AddFolder; the reader's destructor waits for
    // the threads when this returns.
    FolderTreeReader reader(folder.ToUtf8());
    std::set<std::pair<uint64_t, uint64_t>> visited;
    AddFolder(reader.Root(), reader, map, visited);
}

// AnalysisFile's rules (without extraction, first pass) applied to a folder read beforehand:
// recordings in file-system order, then the sub-folders; a folder reached twice is taken once.
// The listing is used up: keys and paths move into the map (copies would write to reference
// counts last touched by the reading threads), and inMap stands for the moved key from then on.
void CRecordingAnalyzer::AddFolder(FolderListing& L, FolderTreeReader& reader, RecordingMap& map,
                                   std::set<std::pair<uint64_t, uint64_t>>& visited) {
    reader.Wait(L);
    // Unopened folders, and folders already visited by device and inode, are skipped.
    if (!L.opened || !visited.insert({L.dev, L.ino}).second) return;
    auto take = [&](FolderListing::Entry& x, RecordingMap::iterator hint) {
        RecordingEntry entry;
        entry.path = std::move(x.path);
        entry.size = x.size;
        entry.channel = x.partner >= 0 ? x.channel : 0;
        x.inMap = true;
        // The hint is the lower_bound already found, so insertion needs no second search; the key
        // is moved out, and inMap records that.
        return map.emplace_hint(hint, std::move(x.key), std::move(entry));
    };
    for (FolderListing::Entry& e : L.entries) {
        if (!e.recording || e.inMap) continue;  // a known key: AnalysisFile changes nothing
        auto at = map.lower_bound(e.key);
        if (at != map.end() && at->first == e.key) continue;
        // These entries go through AnalysisFile, which searches for the partner itself.
        if (e.lookupOnDisk) {
            AnalysisFile(e.path, CString(e.name), map, false, 0);
            continue;
        }
        const auto added = take(e, at);
        if (e.partner < 0) continue;
        FolderListing::Entry& p = L.entries[size_t(e.partner)];
        // A moved-out key cannot be compared, so inMap alone answers whether the partner is
        // indexed.
        auto pat = p.inMap ? map.end() : map.lower_bound(p.key);
        if (p.inMap || (pat != map.end() && pat->first == p.key)) {
            // A moved key is rebuilt from the name, only for the trace.
            if (corvane::recording::TraceEnabled())
                Trace(CString(u"Found existing for: ") + (p.inMap ? RecordingKey(CString(p.name)) : p.key));
            continue;
        }
        // A partner statted as a file is taken straight from the listing; otherwise AnalysisFile
        // reads it, with the partner channel as its pass.
        if (p.statOk && !p.isDir && !p.lookupOnDisk) {
            take(p, pat);
        } else if (!AnalysisFile(p.path, CString(p.name), map, false, PartnerChannel(e.channel))) {
            // std::map insertion leaves added valid across the AnalysisFile call.
            added->second.channel = 0;
            if (corvane::recording::TraceEnabled()) Trace(CString(u"Not Found existing for: ") + p.key);
        }
    }
    std::vector<FolderListing::Entry>().swap(L.entries);  // freed while the threads still read
    // Sub-folders follow this folder's files, depth first in file-system order.
    for (const auto& child : L.children) AddFolder(*child, reader, map, visited);
}

bool CRecordingAnalyzer::CheckH264(const CString& path) {
    const int fd = ::open(corvane::ToPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Trace(CString::Formatted(u"File Open Error[CheckH264] cause (%d) %s", errno, path));
        return false;
    }
    uint8_t list[12], avih[56], strh[64];
    // All three reads must be complete, so a file shorter than 172 bytes gives false.
    const bool ok = ::pread(fd, list, sizeof list, 12) == ssize_t(sizeof list) &&
                    ::pread(fd, avih, sizeof avih, 32) == ssize_t(sizeof avih) &&
                    ::pread(fd, strh, sizeof strh, 108) == ssize_t(sizeof strh);
    ::close(fd);
    // The compared bytes are file offsets 112 to 115, four into the stream header read from 108.
    return ok && (std::memcmp(strh + 4, "H264", 4) == 0 || std::memcmp(strh + 4, "AVC1", 4) == 0);
}

bool CRecordingAnalyzer::ExtractText(const CString& path, CTextData& data) { return ::ExtractText(path, data); }
bool CRecordingAnalyzer::ExtractTextMp4(const CString& path, CTextData& data) { return ::ExtractTextMp4(path, data); }

void CRecordingAnalyzer::FindRecordingsInArea(const RecordingMap& map, double latMin, double latMax, double lonMin,
                                              double lonMax, RecordingMap& out, std::vector<AreaHit>& hits) {
    for (const auto& [key, entry] : map) {
        for (const CGPSData& g : entry.data.GPS()) {
            // Strict bounds; each entry contributes at most its first matching record, and an
            // existing key in out is overwritten.
            if (g.latitude > latMin && g.latitude < latMax && g.longitude > lonMin && g.longitude < lonMax) {
                out.insert_or_assign(key, entry);
                hits.push_back({key, g.latitude, g.longitude});
                break;
            }
        }
    }
}
