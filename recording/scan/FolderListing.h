#pragma once
// A card folder tree read into memory: every folder's entries in file-system order with their
// status, names and pairing worked out. Folders are read by a few threads at once (the status
// of every recording costs a system call); the index is then filled from this in order.

#include "platform/sys/CString.h"

#include <cstdint>
#include <memory>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
    bool ready = false;          // read (entries and children set); guarded by its reader's lock
};

// Reads a folder tree on a few threads while the caller takes the folders it needs as soon as
// each is read (Wait), so filling the index overlaps the reading. Nothing touches a folder
// after it is ready except the caller. The destructor waits for the threads.
class FolderTreeReader {
public:
    struct Job {
        FolderListing* node;
        std::vector<std::pair<uint64_t, uint64_t>> ancestors;  // (device, inode) of the folders above
    };

    explicit FolderTreeReader(const std::string& folder);
    ~FolderTreeReader();
    FolderTreeReader(const FolderTreeReader&) = delete;
    FolderTreeReader& operator=(const FolderTreeReader&) = delete;

    FolderListing& Root() { return *m_root; }
    void Wait(const FolderListing& node);
    // Waits until everything is read.
    void Finish();
    // The tree; only after Finish.
    std::unique_ptr<FolderListing> Take() { return std::move(m_root); }

private:
    void Work();

    std::unique_ptr<FolderListing> m_root;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_queue;
    int m_busy = 0;
    std::vector<std::thread> m_pool;
};

// Reads folder and everything below it. A folder that is its own ancestor (a link loop) is
// listed but not descended into.
std::unique_ptr<FolderListing> ReadFolderTree(const std::string& folder);
