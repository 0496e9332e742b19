#pragma once
// A card folder tree read into memory: every folder's entries in file-system order with their
// status, names and pairing worked out. Folders are read by a few threads at once (the status
// of every recording costs a system call); the index is then filled from this in order.

#include "platform/sys/CString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FolderListing {
    struct Entry {
        std::string name;        // UTF-8, as on disk
        CString key, path;
        uint64_t size = 0;
        bool statOk = false;     // its status was read
        bool isDir = false;
        bool recording = false;  // a non-empty regular .avi / .mp4
        int32_t channel = 0;     // its channel when its partner is in the folder
        int partner = -1;        // index of the partner's entry
        bool lookupOnDisk = false;  // partner name not ASCII and not found: ask the file system
        bool inMap = false;      // added to the index; key and path have moved there
    };
    std::string folder;          // UTF-8, no trailing separator
    bool opened = false;
    uint64_t dev = 0, ino = 0;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<FolderListing>> children;  // sub-folders, in file-system order
};

// Reads folder and everything below it. A folder that is its own ancestor (a link loop) is
// listed but not descended into.
std::unique_ptr<FolderListing> ReadFolderTree(const std::string& folder);
