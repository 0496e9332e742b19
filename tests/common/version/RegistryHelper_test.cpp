/*
 * Tests CRegistryHelper, which keeps registry-style values in a store file at
 * CRegistryHelper::StorePath. The fixture hands XDG_CONFIG_HOME and a temporary-folder template to
 * TempFolderEnv, and each test expects to start with no store file. Values go in through
 * WriteString, WriteDword, WriteDwords and WriteValue and come back through ReadValue and
 * ReadDword; key and value names match regardless of case, and separators may be backslashes or
 * slashes, doubled or trailing. Read as an ini file, the store shows a section of root
 * abbreviation and key and a value text prefixed by its type. Buffer bounds, deletion, a damaged
 * store and writes from several processes are covered too.
 */
#include "common/version/RegistryHelper.h"

#include "common/ini/IniFile.h"
#include "platform/sys/Paths.h"
#include "tests/support/TempFolderEnv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Ends with a backslash; the ini section written for it has none.
const CString kKey(u"SOFTWARE\\WOW6432Node\\VELMORAND\\");

class RegistryStore : public corvane::testsupport::TempFolderEnv {
protected:
    RegistryStore() : TempFolderEnv("XDG_CONFIG_HOME", (fs::temp_directory_path() / "registry-test-XXXXXX").string()) {}
    // Returns the marker text <missing> when ReadValue fails, so a failed read shows in the
    // comparison; 130 UTF-16 units give 260 bytes, and longer values do not fit.
    static CString ReadString(HKEY root, const CString& key, const CString& name) {
        char16_t buffer[130] = {};
        if (!CRegistryHelper::ReadValue(root, key, name, buffer, sizeof buffer)) return CString(u"<missing>");
        return CString(buffer);
    }
};

}  // namespace

TEST_F(RegistryStore, StringWrittenAndReadBack) {
    ASSERT_TRUE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), CString(u"english"), REG_SZ));
    unsigned char buffer[260];
    // The marker fill shows how far ReadValue writes: "english" is 7 UTF-16 units plus a
    // terminator, 8 × 2 = 16 bytes, filling bytes 0 to 15, so byte 16 must keep the marker.
    std::memset(buffer, 0xAB, sizeof buffer);
    DWORD size = 0, type = 0;
    ASSERT_TRUE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"language"), buffer, sizeof buffer, &type,
                                           &size));
    EXPECT_EQ(size, 16u) << "seven characters and the terminating zero";
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(CString(reinterpret_cast<const char16_t*>(buffer)), "english");
    EXPECT_EQ(buffer[16], 0xAB) << "nothing written past the value";

    // Reads the store directly: the root appears as HKLM, the key has no trailing backslash, and
    // the value is stored as the text sz:english.
    CIniFile store(corvane::FromPath(CRegistryHelper::StorePath()));
    EXPECT_EQ(store.GetValue(CString(u"HKLM\\SOFTWARE\\WOW6432Node\\VELMORAND"), CString(u"LANGUAGE")), "sz:english");
}

TEST_F(RegistryStore, MissingValueLeavesBufferAlone) {
    unsigned char buffer[260];
    std::memset(buffer, 0x5A, sizeof buffer);
    // This read happens before any write, when no store file exists.
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"VOVIDIVPATH"), buffer, sizeof buffer));
    for (unsigned char b : buffer) ASSERT_EQ(b, 0x5A);
    EXPECT_FALSE(fs::exists(CRegistryHelper::StorePath())) << "reading creates nothing";

    ASSERT_TRUE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, CString(u"OTHER"), CString(u"x")));
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"VOVIDIVPATH"), buffer, sizeof buffer));
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_CURRENT_USER, kKey, CString(u"OTHER"), buffer, sizeof buffer))
        << "roots are separate";
    // A failed read leaves every byte of the buffer unchanged, whether the value, the key or the
    // root is missing.
    for (unsigned char b : buffer) ASSERT_EQ(b, 0x5A);
}

TEST_F(RegistryStore, ValueLargerThanBufferFails) {
    ASSERT_TRUE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), CString(u"english")));
    unsigned char buffer[16];
    std::memset(buffer, 0x11, sizeof buffer);
    // "english" needs 16 bytes including its terminator: 15 fails and writes nothing, exactly 16
    // succeeds.
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), buffer, 15));
    for (unsigned char b : buffer) ASSERT_EQ(b, 0x11);
    EXPECT_TRUE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), buffer, 16));
}

TEST_F(RegistryStore, TextsThatTheIniReaderWouldChangeSurvive) {
    // Each text holds something an ini reader could strip, split or misread: slashes and spaces,
    // semicolons, outer blanks, quotes, a percent sign, a line break, non-ASCII characters, and
    // the empty string.
    const CString texts[] = {CString(u"/media/user/CARD 1/"), CString(u"a;b ; c"), CString(u"  padded  "),
                             CString(u"\"quoted\""),         CString(u"100%"),    CString(u"line\r\nbreak"),
                             CString(u"\uD55C\uAE00\u3000"), CString(u"")};
    int i = 0;
    for (const CString& text : texts) {
        // Names V0 to V7 pair each text with its index; the read loop rebuilds the same names in
        // the same order.
        const CString name = CString::Formatted(u"V%d", i++);
        ASSERT_TRUE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, name, text));
    }
    i = 0;
    for (const CString& text : texts) {
        const CString name = CString::Formatted(u"V%d", i++);
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kKey, name), text) << name.ToUtf8();
    }
}

TEST_F(RegistryStore, NumbersBinaryAndDeletion) {
    // Written with a forward slash, then read with different case, a doubled backslash, a trailing
    // backslash and an upper-case value name; all must reach the same value.
    ASSERT_TRUE(CRegistryHelper::WriteDword(HKEY_CURRENT_USER, CString(u"Software/Velmorand"), CString(u"n"), 0xDEADBEEF));
    DWORD v = 0;
    ASSERT_TRUE(CRegistryHelper::ReadDword(HKEY_CURRENT_USER, CString(u"SOFTWARE\\\\velmorand\\"), CString(u"N"), v));
    EXPECT_EQ(v, 0xDEADBEEFu);

    const CString names[4] = {CString(u"a"), CString(u"b"), CString(u"c"), CString(u"d")};
    const DWORD values[4] = {1, 2, 3, 0xFFFFFFFF};
    ASSERT_TRUE(CRegistryHelper::WriteDwords(HKEY_CURRENT_USER, CString(u"Software\\Velmorand\\Sub"), names, values));
    ASSERT_TRUE(CRegistryHelper::ReadDword(HKEY_CURRENT_USER, CString(u"Software\\Velmorand\\Sub"), CString(u"d"), v));
    EXPECT_EQ(v, 0xFFFFFFFFu);

    const unsigned char blob[] = {0, 1, 0xFE, 0xFF};
    ASSERT_TRUE(CRegistryHelper::WriteValue(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"blob"),
                                            REG_BINARY, blob, sizeof blob));
    unsigned char back[8] = {};
    DWORD size = 0, type = 0;
    // back holds 8 bytes but size reports the 4 written, so only those are compared.
    ASSERT_TRUE(CRegistryHelper::ReadValue(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"blob"), back,
                                           sizeof back, &type, &size));
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(back, blob, 4), 0);

    EXPECT_TRUE(CRegistryHelper::DeleteValue(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"blob")));
    // Deleting a value that is already gone returns false.
    EXPECT_FALSE(CRegistryHelper::DeleteValue(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"blob")));
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"blob"), back,
                                            sizeof back));

    // VelmorandX only shares a prefix with the key deleted below, so it shows that DeleteKey
    // matches whole key names.
    ASSERT_TRUE(CRegistryHelper::WriteDword(HKEY_CURRENT_USER, CString(u"Software\\VelmorandX"), CString(u"keep"), 7));
    // The key is named in a different case from how it was written and is still removed along with
    // its subkeys.
    EXPECT_TRUE(CRegistryHelper::DeleteKey(HKEY_CURRENT_USER, CString(u"software\\VELMORAND")));
    EXPECT_FALSE(CRegistryHelper::ReadDword(HKEY_CURRENT_USER, CString(u"Software\\Velmorand"), CString(u"n"), v));
    EXPECT_FALSE(CRegistryHelper::ReadDword(HKEY_CURRENT_USER, CString(u"Software\\Velmorand\\Sub"), CString(u"a"), v))
        << "keys below go with it";
    EXPECT_TRUE(CRegistryHelper::ReadDword(HKEY_CURRENT_USER, CString(u"Software\\VelmorandX"), CString(u"keep"), v))
        << "a sibling whose name only starts the same stays";
    // A key of only a separator is refused.
    EXPECT_FALSE(CRegistryHelper::DeleteKey(HKEY_CURRENT_USER, CString(u"\\")));
    EXPECT_TRUE(CRegistryHelper::FlushKey(HKEY_CURRENT_USER, CString(u"Software")));
}

TEST_F(RegistryStore, DamagedStoreIsNeitherTrustedNorOverwritten) {
    // Plants a store by hand: three values in forms the reader must not accept, then a million
    // spaces that make the file oversized.
    fs::create_directories(CRegistryHelper::StorePath().parent_path());
    {
        std::ofstream out(CRegistryHelper::StorePath(), std::ios::binary);
        out << "[HKLM\\SOFTWARE\\WOW6432Node\\VELMORAND]\nLANGUAGE = sz:bad%zz\nA = nonsense\nB = hex(3):abc\n";
        out << std::string(1'000'000, ' ');
    }
    unsigned char buffer[64];
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), buffer, sizeof buffer));
    EXPECT_FALSE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), CString(u"korean")))
        << "an oversized store is not replaced by one holding only the new value";
    EXPECT_GT(fs::file_size(CRegistryHelper::StorePath()), 1'000'000u);

    // The four planted lines take 38 + 21 + 13 + 15 = 87 bytes, so at 90 all of them remain,
    // followed by three spaces; the damaged values still fail to read, but the store is now small
    // enough to be written.
    fs::resize_file(CRegistryHelper::StorePath(), 90);
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), buffer, sizeof buffer));
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"A"), buffer, sizeof buffer));
    EXPECT_FALSE(CRegistryHelper::ReadValue(HKEY_LOCAL_MACHINE, kKey, CString(u"B"), buffer, sizeof buffer));
    ASSERT_TRUE(CRegistryHelper::WriteString(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE"), CString(u"korean")));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kKey, CString(u"LANGUAGE")), "korean");
}

TEST_F(RegistryStore, ConcurrentWritersLoseNothing) {
    // Four child processes each write fifteen names p<process>_<write> holding process × 100 +
    // write, so p2_7 holds 207; the parent expects all 60 values afterwards, so no writer may lose
    // another's update.
    constexpr int kProcesses = 4;
    constexpr int kWrites = 15;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child reports through its exit status; _exit skips the atexit handlers and stream
        // flushing it inherited from the parent.
        if (pid == 0) {
            bool ok = true;
            // The write comes before && ok, so every write runs even after one fails.
            for (int i = 0; i < kWrites; ++i)
                ok = CRegistryHelper::WriteDword(HKEY_LOCAL_MACHINE, kKey, CString::Formatted(u"p%d_%d", p, i),
                                                 static_cast<DWORD>(p * 100 + i)) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (int p = 0; p < kProcesses; ++p) {
        // Each wait collects one child, in whatever order they end.
        int status = 0;
        ::wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWrites; ++i) {
            DWORD v = 0;
            ASSERT_TRUE(CRegistryHelper::ReadDword(HKEY_LOCAL_MACHINE, kKey, CString::Formatted(u"p%d_%d", p, i), v));
            EXPECT_EQ(v, static_cast<DWORD>(p * 100 + i));
        }
}
