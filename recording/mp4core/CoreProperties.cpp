/*
 * Implements the port descriptions declared alongside: the media GUID constants, the setters and
 * copy-out getters of one port, and the input and output lists that own the ports. A port is
 * looked up by name when it is added or removed, and by position when it is read.
 */
#include "recording/mp4core/CoreProperties.h"

#include <algorithm>

namespace FilterCore {

// The code goes into data1 exactly as the integer given, and the other fields are fixed, so these
// subtypes differ from one another only in data1.
Guid FourccSubtype(uint32_t fourcc) {
    return Guid{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
const Guid kMediaTypeVideo = FourccSubtype(0x73646976);
const Guid kMediaTypeAudio = FourccSubtype(0x73647561);
const Guid kSubtypeAvc1 = FourccSubtype(0x31435641);
const Guid kSubtypePcm = FourccSubtype(0x00000001);
const Guid kFormatMpeg2Video{0xE06D80E3, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
const Guid kFormatWaveFormatEx{0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

void CorePortProperties::SetAllocator(int32_t reserved, int32_t bufferCount, int32_t bufferSize) {
    m_allocator = {reserved, bufferCount, bufferSize};
}

// A count of zero or less, or a null array, leaves the port with no subtypes; this is not treated
// as an error.
void CorePortProperties::SetSubtypes(int count, const Guid* subtypes) {
    m_subtypes.clear();
    if (count > 0 && subtypes) m_subtypes.assign(subtypes, subtypes + count);
}

void CorePortProperties::SetFormat(const uint8_t* block, size_t size) {
    m_format.clear();
    if (block && size) m_format.assign(block, block + size);
}

// The one subtype replaces the whole list. An empty format in the description keeps the block that
// was set before; it does not clear it.
void CorePortProperties::SetMediaDescription(const MediaDescription& media) {
    m_major = media.majorType;
    m_subtypes.assign(1, media.subtype);
    m_formatType = media.formatType;
    if (!media.format.empty()) m_format = media.format;
}

void CorePortProperties::GetAllocator(int32_t& reserved, int32_t& bufferCount, int32_t& bufferSize) const {
    reserved = m_allocator[0];
    bufferCount = m_allocator[1];
    bufferSize = m_allocator[2];
}

// The count is bounded by both max and the list: with three subtypes, max 5 copies three and max
// -2 copies none. A null out copies nothing and returns 0.
int CorePortProperties::CopySubtypes(int max, Guid* out) const {
    const int n = std::clamp(max, 0, GetSubtypeCount());
    if (out) std::copy_n(m_subtypes.begin(), n, out);
    return out ? n : 0;
}

const Guid* CorePortProperties::GetSubtype(int index) const {
    return index >= 0 && index < GetSubtypeCount() ? &m_subtypes[static_cast<size_t>(index)] : nullptr;
}

bool CorePortProperties::CopyFormat(std::vector<uint8_t>& out) const {
    if (!out.empty()) return false;
    out = m_format;
    return true;
}

// A null port is refused with 0, the same answer as a duplicate name, so the caller cannot tell
// the two apart.
int CoreProperties::Add(List& list, std::unique_ptr<CorePortProperties> port) {
    if (!port) return 0;
    for (const auto& p : list)
        if (p->Name() == port->Name()) return 0;
    list.push_back(std::move(port));
    return 1;
}

int CoreProperties::Remove(List& list, const CString& name) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p->Name() == name; });
    if (it == list.end()) return 0;
    list.erase(it);
    return 1;
}

// The list keeps ownership. The pointer is only valid until that port is removed.
CorePortProperties* CoreProperties::At(const List& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace FilterCore
