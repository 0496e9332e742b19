#pragma once
// Single registry values, kept in the per-user store "registry.ini" in the config folder.
// A key is a section named by its root and path ("HKLM\SOFTWARE\WOW6432Node\VELMORAND"); a
// value is "<type>:<data>" ("sz:english", "dword:0000002a", "hex(3):0a0b"). Writes lock the
// store against other processes and replace the file whole.

#include "platform/sys/CString.h"
#include "platform/sys/WinTypes.h"

#include <filesystem>

enum HKEY : DWORD {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

class CRegistryHelper {
public:
    // Copies the value's bytes (a string with its terminating zero, UTF-16LE) into buffer.
    // FALSE when the value is missing or larger than bufferSize bytes; the buffer is then left
    // as it was.
    static BOOL ReadValue(HKEY root, const CString& subKey, const CString& valueName, void* buffer,
                          DWORD bufferSize, DWORD* type = nullptr, DWORD* size = nullptr);
    // Stores text as a string value ((length + 1) * 2 bytes). type: REG_SZ or REG_EXPAND_SZ.
    static BOOL WriteString(HKEY root, const CString& subKey, const CString& valueName, const CString& text,
                            DWORD type = REG_SZ);

    static BOOL ReadDword(HKEY root, const CString& subKey, const CString& valueName, DWORD& value);
    static BOOL WriteDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value);
    // Four 32-bit values under four names, in one change of the store.
    static BOOL WriteDwords(HKEY root, const CString& subKey, const CString (&valueNames)[4], const DWORD (&values)[4]);
    // Raw bytes of any type.
    static BOOL WriteValue(HKEY root, const CString& subKey, const CString& valueName, DWORD type, const void* data,
                           DWORD size);
    static BOOL DeleteValue(HKEY root, const CString& subKey, const CString& valueName);
    // Deletes the key with its values and every key below it.
    static BOOL DeleteKey(HKEY root, const CString& subKey);
    // Every change is already in the file; TRUE.
    static BOOL FlushKey(HKEY root, const CString& subKey);

    // corvane::ConfigFolder() / "registry.ini".
    static std::filesystem::path StorePath();
    // The section name of a key, e.g. "HKLM\SOFTWARE\VELMORAND" (separators "\" or "/", runs
    // and ends ignored).
    static CString KeyName(HKEY root, const CString& subKey);
};
