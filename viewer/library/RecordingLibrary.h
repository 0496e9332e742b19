#pragma once
// The recordings of the viewer by category: seven RecordingMaps (category 6 is never filled),
// built from the card's folders, grown by files the user opens or drops, shrunk by deletion.
//
// The maps are shared with the parsing thread, which writes the parsed data of their entries.
// Every change of the maps and every step of the parsing walk hold Lock(); the walk finds its
// place again by key after each step, so insertions and removals between steps are safe.

#include "platform/sys/CString.h"
#include "recording/scan/RecordingIndex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace corvane::viewer {

inline constexpr int kCategoryCount = 7;

// Category of a file the user adds, by the name of the folder that holds it (exact match).
int CategoryOfFolderName(const CString& folderName);
// Category of a category tab id (1062-1067); -1 for any other id.
int CategoryOfTab(unsigned tabId);
// The category tab id of a category (0-5); 0 for any other category.
unsigned TabOfCategory(int category);
// Channel of a channel tab id: 1 for 1252, 2 for 1253, 3 for 1254, 4 for 1255, else 0.
int ChannelOfTab(unsigned tabId);

// Card folders in scan order with their category.
struct CardFolder {
    const char* name;
    int category;
    bool dualSaveOnly;   // only for the model "QA20"
};
const std::vector<CardFolder>& CardFolders();

// One row of the playlist.
struct ListItem {
    CString key;
    CString path;
    std::uint64_t size = 0;
    std::int32_t channel = 0;
};

// What adding a file did.
struct AddResult {
    bool taken = false;   // the extension is .avi or .mp4 in any letter case
    bool isMp4 = false;   // ".mp4" or ".MP4"
    int category = 0;
    CString key;          // the file's entry in that category; empty when it could not be added
};

class CRecordingLibrary {
public:
    std::mutex& Lock() const { return m_lock; }

    // Empties the maps and scans root's card folders (case-insensitive, as on FAT) into them,
    // without parsing. model decides whether "DUALSAVE" is scanned.
    void Build(const CString& cardRoot, const CString& model);
    void Clear();

    // Entries of a category taken for a channel (0: all), in key order.
    std::vector<ListItem> Items(int category, int channel) const;
    std::size_t TotalCount() const;
    std::size_t Count(int category) const;

    // Adds a file the user opened or dropped: it and its partner channel, parsed at once.
    // testExtension FALSE when a dialog's filter has already chosen the files.
    AddResult AddFile(const CString& path, bool testExtension = true);

    // Removes an entry; a front entry's next neighbour and a rear entry's previous neighbour
    // lose their partner link. The removed entry's path, or nothing when the key is not there.
    std::optional<CString> Remove(int category, const CString& key);

    // The entry's path; nothing when the key is not there.
    std::optional<CString> PathOf(int category, const CString& key) const;

    // Direct access for the UI thread's playback (which parses an entry under g_csParse).
    // The pointer stays valid until the entry is removed or the maps are rebuilt or cleared.
    RecordingEntry* Find(int category, const CString& key);

    // Whether an entry's embedded data is still to be read, and noting that it was read. A
    // recording without G-sensor lines would otherwise be read again (appending to data that
    // playback is showing). Callers hold g_csParse.
    bool NeedsParsing(const RecordingEntry& entry) const;
    void MarkParsed(const RecordingEntry& entry);

    // How a recording's embedded data is read, by the parsing thread and by play: ExtractText
    // unless a test replaced it (to count or fail the readings).
    using Extractor = std::function<bool(const CString& path, CTextData& data)>;
    void SetExtractor(Extractor extractor);

    enum class ReadResult {
        AlreadyRead,   // nothing to do
        Read,
        Failed,        // the reading threw; what it read before stays
        Away,          // the file was not there, or went while it was read
    };
    // Reads the entry's embedded data when it is still to be read and notes it as read. A file that is not there, or goes while
    // it is read, leaves the entry as it was and still to be read: what was read of it is
    // dropped, and once the file is back its data is read then. Callers hold g_csParse.
    ReadResult ReadData(RecordingEntry& entry);
    RecordingMap& Map(int category) { return m_maps.at(static_cast<std::size_t>(category)); }

private:
    mutable std::mutex m_lock;
    std::array<RecordingMap, kCategoryCount> m_maps;
    std::set<CString> m_parsed;   // paths read; guarded by g_csParse
    Extractor m_extract;          // guarded by g_csParse
};

}  // namespace corvane::viewer
