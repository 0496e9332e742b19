/*
 * Describes a filter core's ports: a Guid type with fixed media constants, a port description, and
 * a property set that owns named input and output ports. A port description holds a major type, a
 * list of subtypes, a format type, format bytes and allocator numbers. A core builds each port and
 * fills it, often in one SetMediaDescription call. It then hands ownership to AddInputPort or
 * AddOutputPort, and readers walk the ports by index through non-owning pointers. Both classes sit
 * behind abstract interfaces whose methods they implement one for one.
 */
#pragma once
// Port descriptions of a filter core in DirectShow terms (media types as GUIDs, format blocks
// as bytes), so the core can describe its streams the way a media graph expects them.

#include "platform/sys/CString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace FilterCore {

// Laid out as the usual 16-byte GUID: one 32-bit field, two 16-bit fields and eight single bytes.
// The defaulted == compares every field, so two Guids are equal only when all sixteen bytes match.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    std::array<uint8_t, 8> data4{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

// {XXXXXXXX-0000-0010-8000-00AA00389B71}: the FOURCC-based media subtypes.
Guid FourccSubtype(uint32_t fourcc);
extern const Guid kMediaTypeVideo;       // {73646976-0000-0010-8000-00AA00389B71}
extern const Guid kMediaTypeAudio;       // {73647561-0000-0010-8000-00AA00389B71}
extern const Guid kSubtypeAvc1;          // AVC1
extern const Guid kSubtypePcm;           // {00000001-0000-0010-8000-00AA00389B71}
extern const Guid kFormatMpeg2Video;     // {E06D80E3-DB46-11CF-B4D1-00805F6CBBEA}
extern const Guid kFormatWaveFormatEx;   // {05589F81-C356-11CE-BF01-00AA0055595A}

// The fields SetMediaDescription takes in one step. format holds the raw format block; leaving it
// empty keeps the port's earlier block.
struct MediaDescription {
    Guid majorType;
    Guid subtype;
    Guid formatType;
    std::vector<uint8_t> format;
};

class CorePortPropertiesInterface {
public:
    virtual ~CorePortPropertiesInterface() = default;
    virtual void SetAllocator(int32_t reserved, int32_t bufferCount, int32_t bufferSize) = 0;
    virtual void SetMajorType(const Guid& type) = 0;
    virtual void SetSubtypes(int count, const Guid* subtypes) = 0;
    virtual void SetFormatType(const Guid& type) = 0;
    virtual void SetFormat(const uint8_t* block, size_t size) = 0;
    virtual void SetMediaDescription(const MediaDescription& media) = 0;
    // Returns only the first allocator number, the reserved one; the overload below gives all
    // three.
    virtual int32_t GetAllocator() const = 0;
    virtual void GetAllocator(int32_t& reserved, int32_t& bufferCount, int32_t& bufferSize) const = 0;
    virtual int GetSubtypeCount() const = 0;
    virtual Guid GetMajorType() const = 0;
    // Copies at most max subtypes into out and returns how many were copied, or 0 when out is
    // null.
    virtual int CopySubtypes(int max, Guid* out) const = 0;
    // Null for an index outside 0 to count minus one. The pointer stops being valid the next time
    // the subtype list is replaced.
    virtual const Guid* GetSubtype(int index) const = 0;
    virtual Guid GetFormatType() const = 0;
    // Copies the block into an empty destination; false when the destination is not empty.
    virtual bool CopyFormat(std::vector<uint8_t>& out) const = 0;
    // A reference into the port itself, so it reflects later SetFormat calls.
    virtual const std::vector<uint8_t>& GetFormat() const = 0;
};

// The name is fixed at construction. CoreProperties uses it as the key to refuse duplicate ports
// and to find the port to remove.
class CorePortProperties : public CorePortPropertiesInterface {
public:
    explicit CorePortProperties(CString name) : m_name(std::move(name)) {}
    const CString& Name() const { return m_name; }

    void SetAllocator(int32_t reserved, int32_t bufferCount, int32_t bufferSize) override;
    void SetMajorType(const Guid& type) override { m_major = type; }
    void SetSubtypes(int count, const Guid* subtypes) override;
    void SetFormatType(const Guid& type) override { m_formatType = type; }
    void SetFormat(const uint8_t* block, size_t size) override;
    void SetMediaDescription(const MediaDescription& media) override;
    int32_t GetAllocator() const override { return m_allocator[0]; }
    void GetAllocator(int32_t& reserved, int32_t& bufferCount, int32_t& bufferSize) const override;
    int GetSubtypeCount() const override { return static_cast<int>(m_subtypes.size()); }
    Guid GetMajorType() const override { return m_major; }
    int CopySubtypes(int max, Guid* out) const override;
    const Guid* GetSubtype(int index) const override;
    Guid GetFormatType() const override { return m_formatType; }
    bool CopyFormat(std::vector<uint8_t>& out) const override;
    const std::vector<uint8_t>& GetFormat() const override { return m_format; }

private:
    CString m_name;
    Guid m_major;
    std::vector<Guid> m_subtypes;
    Guid m_formatType;
    // Held in the order reserved, buffer count, buffer size; all three are zero until SetAllocator
    // is called.
    std::array<int32_t, 3> m_allocator{};
    std::vector<uint8_t> m_format;
};

class CorePropertiesInterface {
public:
    virtual ~CorePropertiesInterface() = default;
    // Refuse (0) a port whose name is already in the list, else take it (1).
    virtual int AddInputPort(std::unique_ptr<CorePortProperties> port) = 0;
    virtual int AddOutputPort(std::unique_ptr<CorePortProperties> port) = 0;
    // Returns 1 when a port of that name was removed and 0 when none was found.
    virtual int RemoveInputPort(const CString& name) = 0;
    virtual int RemoveOutputPort(const CString& name) = 0;
    virtual int GetInputPortCount() const = 0;
    virtual int GetOutputPortCount() const = 0;
    // The pointer is non-owning; the result is null for an index out of range.
    virtual CorePortProperties* GetInputPort(int index) const = 0;
    virtual CorePortProperties* GetOutputPort(int index) const = 0;
};

// Owns its ports through unique_ptr, so removing a port destroys it and invalidates every pointer
// handed out for it.
class CoreProperties : public CorePropertiesInterface {
public:
    int AddInputPort(std::unique_ptr<CorePortProperties> port) override { return Add(m_inputs, std::move(port)); }
    int AddOutputPort(std::unique_ptr<CorePortProperties> port) override { return Add(m_outputs, std::move(port)); }
    int RemoveInputPort(const CString& name) override { return Remove(m_inputs, name); }
    int RemoveOutputPort(const CString& name) override { return Remove(m_outputs, name); }
    int GetInputPortCount() const override { return static_cast<int>(m_inputs.size()); }
    int GetOutputPortCount() const override { return static_cast<int>(m_outputs.size()); }
    CorePortProperties* GetInputPort(int index) const override { return At(m_inputs, index); }
    CorePortProperties* GetOutputPort(int index) const override { return At(m_outputs, index); }
    // Starts at 1 and is not changed by any member of this class.
    int Flag() const { return m_flag; }

private:
    using List = std::vector<std::unique_ptr<CorePortProperties>>;
    // Shared by the input and output wrappers so that both lists follow the same rules.
    static int Add(List& list, std::unique_ptr<CorePortProperties> port);
    static int Remove(List& list, const CString& name);
    static CorePortProperties* At(const List& list, int index);

    List m_inputs;
    List m_outputs;
    int m_flag = 1;
};

}  // namespace FilterCore
