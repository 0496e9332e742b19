/*
 * Builds the list of card folders. Absolute, normalized paths from CORVANE_CARD_ROOTS come first,
 * in their given order. They are followed by mount points of removable block devices, found by
 * parsing /proc/self/mountinfo and looking up each mount's device number in sysfs. Duplicates are
 * dropped and the first occurrence is kept. The parsing and sysfs checks take their text and root
 * as arguments, so they can run on prepared input.
 */
#include "platform/sys/CardRoots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace corvane {

namespace {

// Turns a backslash and three octal digits into the byte they encode, as mountinfo writes spaces
// in paths: "\040" becomes a space. Anything else is copied as is.
std::string DecodeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    const auto isOct = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOct(field[i + 1]) && isOct(field[i + 2]) &&
            isOct(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// Runs of spaces count as one separator, and no empty fields are produced.
std::vector<std::string_view> SplitSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) parts.push_back(line.substr(start, i - start));
    }
    return parts;
}

// Accepts only "digits:digits", for example "8:17" gives 8 and 17. stoul throws on a non-number or
// overflow, and "used" rejects trailing characters, so either case returns false.
bool ParseMajorMinor(std::string_view text, unsigned& major, unsigned& minor) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return false;
    try {
        std::size_t used = 0;
        const std::string a(text.substr(0, colon)), b(text.substr(colon + 1));
        major = static_cast<unsigned>(std::stoul(a, &used));
        if (used != a.size()) return false;
        minor = static_cast<unsigned>(std::stoul(b, &used));
        return used == b.size();
    } catch (...) {
        return false;
    }
}

// A relative folder would depend on the folder the program happens to start in (the launcher
// starts the viewer from its own), so it is refused, said once per entry.
void WarnRelativeRoot(const std::string& item) {
    // Static state, guarded by the mutex, remembers every item already reported across calls and
    // threads.
    static std::mutex lock;
    static std::set<std::string> said;
    const std::lock_guard guard(lock);
    if (!said.insert(item).second) return;
    std::fprintf(stderr, "CORVANE_CARD_ROOTS: \"%s\" is not an absolute path and is ignored; give the card folder as an absolute path\n",
                 item.c_str());
}

// Only the first line is read; a missing file gives an empty string.
std::string ReadSmallFile(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        // Moving past the newline before parsing means a skipped line cannot stall the loop, and
        // the last line needs no newline.
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const auto f = SplitSpaces(line);
        if (f.size() < 7) continue;
        // The "-" separator is searched from the seventh field on, because the optional fields of
        // unknown count come before it.
        const auto sep = std::find(f.begin() + 6, f.end(), std::string_view("-"));
        // The separator must be followed by at least the file system type and the source.
        if (sep == f.end() || f.end() - sep < 3) continue;
        MountEntry e;
        if (!ParseMajorMinor(f[2], e.major, e.minor)) continue;
        e.mountPoint = DecodeMountField(f[4]);
        e.fsType = DecodeMountField(sep[1]);
        e.source = DecodeMountField(sep[2]);
        if (!e.mountPoint.is_absolute()) continue;
        result.push_back(std::move(e));
    }
    return result;
}

bool IsRemovableBlockDevice(const fs::path& sysfsRoot, unsigned major, unsigned minor) {
    // Major 0 marks devices with no backing block device, so they are never treated as removable.
    if (major == 0) return false;   // anonymous devices: tmpfs, overlay, network file systems
    std::error_code ec;
    const fs::path link = sysfsRoot / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
    // Resolving the sysfs link gives the device's folder, whose path shows its place in the device
    // tree.
    fs::path dev = fs::canonical(link, ec);
    if (ec) return false;
    // A partition has no removable flag of its own, so the parent disk's folder is checked.
    if (fs::exists(dev / "partition", ec)) dev = dev.parent_path();
    if (ReadSmallFile(dev / "removable") == "1") return true;
    const std::string name = dev.filename().string();
    if (name.rfind("mmcblk", 0) == 0) return true;
    const std::string full = dev.string();
    // Failing the flag and the mmcblk name, a device is counted when "/usb" appears in its
    // resolved sysfs path.
    return full.find("/usb") != std::string::npos;
}

std::vector<fs::path> RemovableMountRoots(std::string_view mountinfo, const fs::path& sysfsRoot) {
    std::vector<fs::path> roots;
    for (const MountEntry& e : ParseMountInfo(mountinfo)) {
        if (!IsRemovableBlockDevice(sysfsRoot, e.major, e.minor)) continue;
        // Several mounts of one device or folder produce a single root, in the order of first
        // appearance.
        if (std::find(roots.begin(), roots.end(), e.mountPoint) == roots.end()) roots.push_back(e.mountPoint);
    }
    return roots;
}

std::vector<fs::path> CardRootsFromEnvironment() {
    std::vector<fs::path> roots;
    const char* env = std::getenv("CORVANE_CARD_ROOTS");
    if (!env) return roots;
    std::string_view rest(env);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view item = rest.substr(0, colon);
        // Empty items, as from "::" or a trailing colon, are skipped without a warning.
        fs::path p{std::string(item)};
        if (!item.empty() && p.is_absolute()) {
            // Normalizing before the duplicate check makes "/media/./card" and "/media/card" one
            // entry.
            p = p.lexically_normal();
            if (std::find(roots.begin(), roots.end(), p) == roots.end()) roots.push_back(p);
        } else if (!item.empty()) {
            WarnRelativeRoot(std::string(item));
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return roots;
}

std::vector<fs::path> ListCardRoots() {
    std::vector<fs::path> roots = CardRootsFromEnvironment();
    // If mountinfo cannot be read, the text is empty and only the environment's roots are
    // returned.
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    for (const fs::path& p : RemovableMountRoots(text.str(), "/sys"))
        if (std::find(roots.begin(), roots.end(), p) == roots.end()) roots.push_back(p);
    return roots;
}

}  // namespace corvane
