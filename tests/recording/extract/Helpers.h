/*
 * TempDir makes a fresh folder with mkdtemp under the system temp path and removes it with all its
 * contents on destruction, ignoring errors; operator/ gives a file path inside it. TraceCollector
 * swaps in a sink that stores every trace line as UTF-8 and puts the previous sink back when
 * destroyed, so collectors must end in reverse order of creation.
 */
#pragma once
// Shared fixtures of the extraction tests: a scratch folder, a fixed time zone and a trace
// collector.

#include "recording/telemetry/Trace.h"
#include "tests/support/TzGuard.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace testutil {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvane-rec-XXXXXX").string();
        m_path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

using corvane::testsupport::TzGuard;

class TraceCollector {
public:
    TraceCollector() {
        m_previous = corvane::recording::SetTraceSink([this](const CString& line) { lines.push_back(line.ToUtf8()); });
    }
    ~TraceCollector() { corvane::recording::SetTraceSink(m_previous); }
    // Matches substrings, not whole lines.
    bool Contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    corvane::recording::TraceSink m_previous;
};

}  // namespace testutil
