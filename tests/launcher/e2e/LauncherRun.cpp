/*
 * Builds and drives end-to-end runs of the launcher against a throwaway install. SetUp makes a
 * temporary base folder holding copies of the launcher and the stub viewer, card, config and
 * owner-only runtime folders, and a compiled image library. Brand, SetupCfg and the Serve methods
 * then shape the card and the loopback server's answers, with downloads signed by the fixture's
 * key. Run starts the launcher with an environment pointing at all of this and waits up to 25 s
 * for it. Started, LogLines, Targets and Count read back what happened, and TearDown stops the
 * server and deletes the base folder.
 */
#include "LauncherRun.h"

#include <openssl/evp.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

// Run copies the parent environment from this list before it adds the test variables.
extern char** environ;

namespace fs = std::filesystem;

namespace launchertest {

namespace {

// EVP_EncodeBlock writes 4 characters for every 3 input bytes, padded, plus a terminating NUL. For
// example, 5 bytes give 8 characters in a 9-byte buffer, and the resize drops the NUL because n
// excludes it.
std::string Base64(const std::string& raw) {
    std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Creates any missing parent folders first; an existing file is truncated and overwritten.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

void LauncherRun::SetUp() {
    char tmpl[] = "/tmp/corvane_e2e_XXXXXX";
    // mkdtemp replaces the XXXXXX in place. On failure the ASSERT leaves SetUp early, so every
    // path member stays empty.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    bin = base / "bin";
    card = base / "card";
    config = base / "config";
    runtime = base / "runtime";
    stubLog = base / "started.log";
    testLog = base / "launcher.log";
    fs::create_directories(bin);
    fs::create_directories(card / "SETTING");
    fs::create_directories(config / "corvane");
    fs::create_directory(runtime);
    // The runtime folder is owner-only, as the XDG base directory rules ask of a runtime folder.
    fs::permissions(runtime, fs::perms::owner_all);
    fs::copy_file(LAUNCHER_PROGRAM, bin / "Corvane");
    fs::copy_file(STUB_VIEWER_PROGRAM, bin / "Corvane_Main");
    WriteFile(config / "corvane" / "corvane.ini", "[install]\nlanguage=english\n");
    // The test process talks to the launcher (device info, viewer lock) in the same runtime folder.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Both URLs start at the one loopback server. A test may change them before Run, which reads
    // them only when it builds the environment.
    ASSERT_TRUE(server.IsRunning());
    versionServiceUrl = server.BaseUrl();
    downloadServerUrl = server.BaseUrl();
    // Result reports get an empty 200, so they succeed unless a test overrides this path.
    server.SetStatus("/link/VoviDiv/SetLog.asp", 200, "");
    // Every test starts with all switches on; a test calls Brand again to overwrite the library.
    Brand({});
}

void LauncherRun::TearDown() {
    server.Stop();
    ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    fs::remove_all(base, ec);
}

void LauncherRun::Brand(const Switches& s, const std::string& viewerModel) {
    const fs::path src = base / "brand";
    const auto flag = [](bool b) { return b ? "true" : "false"; };
    // Each switch becomes "true" or "false" under its own key; viewerModel is written verbatim.
    WriteFile(src / "strings.ini", std::string("[strings]\n100000=http://maker.invalid\n100003=Corvane\n") +
                                       "100004=" + flag(s.firmware) + "\n100005=" + flag(s.safetyDb) + "\n100006=" +
                                       flag(s.viewer) + "\n100007=" + viewerModel + "\n[services]\n");
    WriteFile(src / "VmImage.qrc",
              "<RCC><qresource prefix=\"/VmImage\"><file>strings.ini</file></qresource></RCC>\n");
    // The paths are single-quoted because std::system runs the line through the shell. A nonzero
    // exit fails the test and prints the command.
    const std::string cmd = std::string(RCC_PROGRAM) + " --binary -o '" + (bin / "VmImage.rcc").string() + "' '" +
                            (src / "VmImage.qrc").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void LauncherRun::SetupCfg(const fs::path& cardRoot, const std::string& model, const std::string& version,
                           std::uint32_t dbVersion, std::int32_t region) {
    // A zero-filled 764-byte file. The model goes at offset 8 (at most 16 bytes) and the version
    // at offset 40 (at most 10 bytes); shorter strings leave zeros after them, and longer ones are
    // cut.
    std::string b(764, '\0');
    std::memcpy(b.data() + 8, model.data(), std::min<std::size_t>(model.size(), 16));
    std::memcpy(b.data() + 40, version.data(), std::min<std::size_t>(version.size(), 10));
    // Both integers are stored little-endian: dbVersion 0x01020304 puts 04 03 02 01 at offsets
    // 224..227. A negative region is stored as its two's-complement bits.
    for (int i = 0; i < 4; ++i) b[224 + i] = static_cast<char>(dbVersion >> (8 * i));
    for (int i = 0; i < 4; ++i) b[460 + i] = static_cast<char>(static_cast<std::uint32_t>(region) >> (8 * i));
    WriteFile(cardRoot / "SETTING" / "setup.cfg", b);
}

void LauncherRun::ServeDatabase(const std::string& versionBytes, int region) {
    // The body is "GDX2", then versionBytes, then 64 filler bytes, so three versionBytes land at
    // offsets 4..6. Each region gets its own path.
    server.SetBytes("/vovidiv/driveinfo/" + std::to_string(region) + "/gardelpoint.dx2",
                    "GDX2" + versionBytes + std::string(64, 'D'));
}

void LauncherRun::ServeFirmware(const std::string& version, const std::string& package, bool goodSignature) {
    server.SetJson("/link/VoviDiv/GetFirmVer.asp", R"({"RCode":"0","RMsg":"ok","FirmVer":")" + version +
                                                       R"(","FirmUrl":")" + server.Url("/fw/package.zip") + "\"}");
    server.SetBytes("/fw/package.zip", package);
    // A bad signature is made over different bytes, so the served package no longer matches it.
    server.SetBytes("/fw/package.zip.sig", key.Sign(goodSignature ? package : package + "tampered"));
}

void LauncherRun::ServeViewer(const std::string& version, const std::string& installer, bool goodSignature) {
    server.SetJson("/link/VoviDiv/GetViewerVer.asp", R"({"RCode":"0","RMsg":"ok","WinViwerVer":")" + version +
                                                         R"(","WinViwerUrl":")" + server.Url("/setup.bin") + "\"}");
    server.SetBytes("/setup.bin", installer);
    server.SetBytes("/setup.bin.sig", key.Sign(goodSignature ? installer : "other bytes"));
}

int LauncherRun::Run(const std::string& script, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> vars;
    // Entries are split at the first '=', and entries with no '=' are skipped.
    for (char** e = environ; *e; ++e) {
        const std::string kv(*e);
        const auto eq = kv.find('=');
        if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // The test variables replace any inherited values of the same name, and the caller's env
    // (applied after) replaces both.
    vars["CORVANE_TEST"] = "1";
    vars["CORVANE_TEST_SCRIPT"] = script;
    vars["CORVANE_TEST_LOG"] = testLog.string();
    vars["CORVANE_STUB_LOG"] = stubLog.string();
    vars["CORVANE_CARD_ROOTS"] = card.string();
    vars["CORVANE_VERSION_SERVICE_URL"] = versionServiceUrl;
    vars["CORVANE_DOWNLOAD_SERVER_URL"] = downloadServerUrl;
    vars["CORVANE_SUPPORT_PAGE_URL"] = "http://maker.invalid/Support/Download";
    vars["CORVANE_SIGNING_PUBLIC_KEY"] = Base64(key.PublicKey());
    vars["XDG_CONFIG_HOME"] = config.string();
    vars["XDG_RUNTIME_DIR"] = runtime.string();
    vars["QT_QPA_PLATFORM"] = "offscreen";
    for (const auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> flat;
    for (const auto& [k, v] : vars) flat.push_back(k + "=" + v);
    std::vector<char*> envp;
    // envp points into the strings of flat, which stays unchanged until posix_spawn has copied
    // them.
    for (auto& s : flat) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = (bin / "Corvane").string();
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // A spawn failure returns -1 without failing the test by itself.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);   // inside CTest's time-out
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs, so this polls every 20 ms.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "timed out after 25 s waiting for the launcher to end";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A death by signal also gives -1, as do a time-out and a spawn failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> LauncherRun::Started(int expectAtLeast) {
    // Detached programs write their line shortly after the launcher ended; wait for the
    // expected ones, then a little longer so that an unexpected extra line shows up too.
    const auto lines = [&] {
        std::vector<std::string> v;
        std::ifstream in(stubLog);
        // The whole file is reread on each poll; a missing file gives no lines.
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This stops waiting after 10 s even if fewer lines came; it returns whatever is there and
    // does not fail by itself.
    while (static_cast<int>(lines().size()) < expectAtLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return lines();
}

std::vector<std::string> LauncherRun::LogLines() const {
    std::vector<std::string> v;
    std::ifstream in(testLog);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

std::vector<std::string> LauncherRun::Targets() const {
    std::vector<std::string> v;
    for (const auto& r : server.Requests()) v.push_back(r.method + " " + r.target);
    return v;
}

std::size_t LauncherRun::Count(const std::string& part) const {
    std::size_t n = 0;
    // Each request counts once, however often part occurs in its target.
    for (const auto& r : server.Requests()) n += r.target.find(part) != std::string::npos;
    return n;
}

std::string LauncherRun::Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> LauncherRun::Listing(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error, such as a missing folder, ends the walk and keeps the names gathered so far. Names
    // are relative to dir and sorted, so the order does not depend on the file system.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace launchertest
