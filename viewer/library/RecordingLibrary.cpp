/*
 * Keeps the recordings of a card in per-category maps and maps folder names, tab ids and channel
 * ids onto categories and channels. Build fills the maps by scanning each known card folder, and
 * AddFile and Remove change single entries. ReadData extracts an entry's embedded data for the
 * parsing thread. The maps are guarded by m_lock, and m_parsed, the set of paths already read, by
 * g_csParse; where both are held, m_lock is taken first.
 */
#include "viewer/library/RecordingLibrary.h"

#include "platform/sys/Paths.h"
#include "viewer/ids/ViewerIds.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace corvane::viewer {

namespace {

// Compares the last four characters while ignoring case, so clip.MP4 matches u".mp4".
bool ExtensionIs(const CString& path, const char16_t* ext) { return path.Right(4).CompareNoCase(CString(ext)) == 0; }

// Channel 0 or any unknown channel gives nullptr, which makes Items list every entry.
const char16_t* ChannelSuffix(int channel) {
    switch (channel) {
        case 1: return u"_F";
        case 2: return u"_R";
        case 3: return u"_SL";
        case 4: return u"_SR";
        default: return nullptr;
    }
}

}  // namespace

// Several folder names share a category, for example Driving_Shock and evt_rec both map to 1. A
// name not in the table falls into category 0.
int CategoryOfFolderName(const CString& folderName) {
    static const std::pair<const char16_t*, int> table[] = {
        {u"cont_rec", 0},    {u"Driving", 0},       {u"evt_rec", 1},  {u"Driving_Shock", 1},
        {u"manual_rec", 2},  {u"Manual", 2},        {u"motion_rec", 3}, {u"Parking", 3},
        {u"parking_rec", 4}, {u"Parking_Shock", 4}, {u"Safety_Box", 5},
    };
    for (const auto& [name, category] : table)
        if (folderName == name) return category;
    return 0;
}

// The tab ids do not follow category order: ID_BOX_LIST_PARKING gives 3 and ID_BOX_LIST_MANUAL
// gives 2. Any other id gives -1.
int CategoryOfTab(unsigned tabId) {
    switch (tabId) {
        case ID_BOX_LIST_CONTINUOUS: return 0;
        case ID_BOX_LIST_C_INCIDENT: return 1;
        case ID_BOX_LIST_PARKING: return 3;
        case ID_BOX_LIST_P_INCIDENT: return 4;
        case ID_BOX_LIST_MANUAL: return 2;
        case ID_BOX_LIST_ARCHIVE: return 5;
        default: return -1;
    }
}

// Scans the six list tabs for the one that maps back to the category, so category 2 gives
// ID_BOX_LIST_MANUAL. A category with no tab gives 0.
unsigned TabOfCategory(int category) {
    for (unsigned tab = ID_BOX_LIST_CONTINUOUS; tab <= ID_BOX_LIST_ARCHIVE; ++tab)
        if (CategoryOfTab(tab) == category) return tab;
    return 0;
}

int ChannelOfTab(unsigned tabId) {
    switch (tabId) {
        case ID_BTN_LIST_FRONTFILE: return 1;
        case ID_BTN_LIST_REARFILE: return 2;
        case ID_BTN_LIST_LEFTFILE: return 3;
        case ID_BTN_LIST_RIGHTFILE: return 4;
        default: return 0;
    }
}

// The third field marks a folder that Build scans only for one model.
const std::vector<CardFolder>& CardFolders() {
    static const std::vector<CardFolder> folders = {
        {"cont_rec", 0, false},   {"DUALSAVE", 1, true},       {"evt_rec", 1, false},
        {"manual_rec", 2, false}, {"motion_rec", 3, false},    {"motion_timelapse_rec", 3, false},
        {"parking_rec", 4, false}, {"sos_rec", 0, false},      {"Driving", 0, false},
        {"Driving_Shock", 1, false}, {"Manual", 2, false},     {"Parking", 3, false},
        {"Parking_Shock", 4, false}, {"Safety_Box", 5, false}, {"Saved_Videos", 5, false},
        {"Driving_Event", 1, false}, {"Parking_Event", 4, false},
    };
    return folders;
}

void CRecordingLibrary::Build(const CString& cardRoot, const CString& model) {
    std::lock_guard lock(m_lock);
    // The maps are cleared under m_lock, and m_parsed is cleared inside that lock under g_csParse.
    for (auto& m : m_maps) m.clear();
    {
        CSingleLock parse(g_csParse);
        m_parsed.clear();
    }
    // An empty card root leaves the library empty.
    if (cardRoot.IsEmpty()) return;
    const fs::path root = ToPath(cardRoot);
    CRecordingAnalyzer analyzer;
    for (const CardFolder& f : CardFolders()) {
        if (f.dualSaveOnly && model != u"QA20") continue;
        // FAT cards ignore letter case; a folder that does not exist adds nothing.
        const auto folder = ResolveNoCase(root, CString(f.name));
        std::error_code ec;
        if (!folder || !fs::is_directory(*folder, ec)) continue;
        analyzer.ScanFolder(FromPath(*folder), m_maps[static_cast<std::size_t>(f.category)]);
    }
}

void CRecordingLibrary::Clear() {
    std::lock_guard lock(m_lock);
    for (auto& m : m_maps) m.clear();
    CSingleLock parse(g_csParse);
    m_parsed.clear();
}

// An entry needs reading only when it has no G-sensor samples and its path is not yet in m_parsed.
// A recording without samples is therefore read once and then skipped.
bool CRecordingLibrary::NeedsParsing(const RecordingEntry& entry) const {
    return entry.data.GSensor().empty() && m_parsed.count(entry.path) == 0;
}

void CRecordingLibrary::MarkParsed(const RecordingEntry& entry) { m_parsed.insert(entry.path); }

void CRecordingLibrary::SetExtractor(Extractor extractor) {
    CSingleLock parse(g_csParse);
    m_extract = std::move(extractor);
}

// The file is checked for being gone both before and after extraction. An entry whose file
// vanished keeps its old data and stays unmarked, so a later walk reads it again. An extraction
// that threw still stores what it read and is marked, so it is not retried.
CRecordingLibrary::ReadResult CRecordingLibrary::ReadData(RecordingEntry& entry) {
    if (!NeedsParsing(entry)) return ReadResult::AlreadyRead;
    const auto away = [&] { return IsPathGone(ToPath(entry.path)); };
    if (away()) return ReadResult::Away;
    // Read aside: records read up to the moment the file went are not the recording's data.
    CTextData data;
    bool failed = false;
    try {
        if (m_extract) m_extract(entry.path, data);
        else CRecordingAnalyzer().ExtractText(entry.path, data);
    } catch (...) {
        failed = true;
    }
    if (away()) return ReadResult::Away;
    entry.data = std::move(data);
    MarkParsed(entry);
    return failed ? ReadResult::Failed : ReadResult::Read;
}

// Out-of-range categories give an empty list. With a channel, an entry is kept if its channel
// matches or its key contains the channel's suffix after the first character. For example, channel
// 2 keeps any key containing _R.
std::vector<ListItem> CRecordingLibrary::Items(int category, int channel) const {
    std::vector<ListItem> items;
    if (category < 0 || category >= kCategoryCount) return items;
    const char16_t* suffix = ChannelSuffix(channel);
    std::lock_guard lock(m_lock);
    for (const auto& [key, entry] : m_maps[static_cast<std::size_t>(category)]) {
        if (suffix && entry.channel != channel && key.Find(CString(suffix), 1) < 0) continue;
        items.push_back({key, entry.path, entry.size, entry.channel});
    }
    return items;
}

std::size_t CRecordingLibrary::TotalCount() const {
    std::lock_guard lock(m_lock);
    std::size_t n = 0;
    for (const auto& m : m_maps) n += m.size();
    return n;
}

std::size_t CRecordingLibrary::Count(int category) const {
    std::lock_guard lock(m_lock);
    // at() throws std::out_of_range for a bad category, unlike Items and Find, which check the
    // range themselves.
    return m_maps.at(static_cast<std::size_t>(category)).size();
}

// With testExtension false, any extension is taken. isMp4 is true only for .mp4 or .MP4, although
// the extension test ignores case. The category comes from the name of the parent folder.
AddResult CRecordingLibrary::AddFile(const CString& path, bool testExtension) {
    AddResult result;
    const bool avi = ExtensionIs(path, u".avi");
    const bool mp4 = ExtensionIs(path, u".mp4");
    if (testExtension && !avi && !mp4) return result;
    result.taken = true;
    const CString ext = path.Right(4);
    result.isMp4 = ext == u".mp4" || ext == u".MP4";
    const fs::path p = ToPath(path);
    const CString name = FromPath(p.filename());
    result.category = CategoryOfFolderName(FromPath(p.parent_path().filename()));
    CRecordingAnalyzer analyzer;
    std::lock_guard lock(m_lock);
    RecordingMap& map = m_maps[static_cast<std::size_t>(result.category)];
    const bool added = analyzer.AnalysisFile(path, name, map, true, 0);
    const auto it = map.find(RecordingKey(name));
    if (it == map.end()) return result;
    result.key = it->first;   // also when it was listed already
    // Only an entry that this call added is marked parsed; an entry that was already listed keeps
    // its state.
    if (added) {
        CSingleLock parse(g_csParse);
        m_parsed.insert(it->second.path);
    }
    return result;
}

std::optional<CString> CRecordingLibrary::Remove(int category, const CString& key) {
    std::lock_guard lock(m_lock);
    RecordingMap& map = m_maps.at(static_cast<std::size_t>(category));
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    const CString path = it->second.path;
    const int32_t channel = it->second.channel;
    // Removing an entry with channel 1 resets the following entry's channel to 0, and removing one
    // with channel 2 resets the preceding entry's channel.
    if (channel == 1) {
        if (auto next = std::next(it); next != map.end()) next->second.channel = 0;
    } else if (channel == 2 && it != map.begin()) {
        std::prev(it)->second.channel = 0;
    }
    map.erase(it);
    CSingleLock parse(g_csParse);
    m_parsed.erase(path);
    return path;
}

std::optional<CString> CRecordingLibrary::PathOf(int category, const CString& key) const {
    std::lock_guard lock(m_lock);
    const RecordingMap& map = m_maps.at(static_cast<std::size_t>(category));
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second.path;
}

// The returned pointer is used after m_lock is released, so it stays valid only while nothing
// erases that entry.
RecordingEntry* CRecordingLibrary::Find(int category, const CString& key) {
    if (category < 0 || category >= kCategoryCount) return nullptr;
    std::lock_guard lock(m_lock);
    RecordingMap& map = m_maps[static_cast<std::size_t>(category)];
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace corvane::viewer
