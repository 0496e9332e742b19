#pragma once
// The index of recordings of one category and the operations that fill it: adding a recording
// with its companion channel, scanning a folder tree, checking an AVI's video codec.

#include "platform/sys/CString.h"
#include "platform/sys/Sync.h"
#include "recording/telemetry/TextData.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct RecordingEntry {
    CString path;
    uint64_t size = 0;
    CTextData data;            // empty until extracted
    int32_t checkState = 0;    // 0 added, 1 playable, 2 unsupported
    int32_t channel = 0;       // RecordingChannel for an ".mp4" with its partner, else 0
};

// Key: the file name without its last four characters, in upper case.
using RecordingMap = std::map<CString, RecordingEntry>;

// The parse lock: held around every extraction and every CheckH264 in the program.
extern CCriticalSection g_csParse;

struct AreaHit {
    CString key;
    double latitude = 0;    // NMEA form, of the first record inside the box
    double longitude = 0;
};

class CRecordingAnalyzer {
public:
    // Adds one recording and, on the first pass (partnerPass 0), its partner channel's file.
    // True when the recording was newly added; false when its status cannot be read or its
    // key is already in the map. extract reads its telemetry at once under g_csParse.
    bool AnalysisFile(const CString& path, const CString& name, RecordingMap& map, bool extract, int32_t partnerPass);

    void ScanFolder(const CString& folder, RecordingMap& map);
    // Every non-empty .avi / .mp4 of folder and its sub-folders, without telemetry. Files come
    // before sub-folders; a folder reached twice (a symbolic link loop) is scanned once.
    void ScanFolderTree(const CString& folder, RecordingMap& map);

    // The first stream of an AVI file declares H.264 video ("H264" or "AVC1").
    bool CheckH264(const CString& path);

    bool ExtractText(const CString& path, CTextData& data);
    bool ExtractTextMp4(const CString& path, CTextData& data);

    // Entries with a GPS record strictly inside the box (NMEA values), copied to out, and
    // their keys with that first record's position appended to hits.
    static void FindRecordingsInArea(const RecordingMap& map, double latMin, double latMax, double lonMin, double lonMax,
                                     RecordingMap& out, std::vector<AreaHit>& hits);

private:
    void AddFolder(struct FolderListing& folder, class FolderTreeReader& reader, RecordingMap& map, std::set<std::pair<uint64_t, uint64_t>>& visited);
};

// The key of a file name.
CString RecordingKey(const CString& name);
