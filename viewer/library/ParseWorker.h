#pragma once
// The parsing thread: walks every recording of the library in category and key order and
// reads the embedded data of each entry that has none yet, under g_csParse. It reports its
// progress through a callback that must not wait for the UI thread (the UI thread may be
// waiting for this thread to stop): the viewer posts the reports as messages.

#include "viewer/library/RecordingLibrary.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace corvane::viewer {

struct ParseProgress {
    enum class Kind {
        Begin,       // show "0%" and the parsing text
        Percent,     // percent changed
        Complete,    // show the completion text, hide the percent, hide both after 3 s
        Incomplete,  // stopped or an extraction failed: hide both texts
    } kind = Kind::Begin;
    int percent = 0;
};

class CParseWorker {
public:
    using Reporter = std::function<void(const ParseProgress&)>;

    CParseWorker() = default;
    ~CParseWorker() { Stop(); }
    CParseWorker(const CParseWorker&) = delete;
    CParseWorker& operator=(const CParseWorker&) = delete;

    // Starts a run over library (stopping a running one first). The pause after each entry is
    // the viewer's pacing (50 ms; 200 ms more at 100 %); tests shorten it.
    void Start(CRecordingLibrary& library, Reporter reporter,
               std::chrono::milliseconds pause = std::chrono::milliseconds(50),
               std::chrono::milliseconds finalPause = std::chrono::milliseconds(200));

    // Asks a running thread to stop after the entry it is parsing and waits for it. A thread that
    // has ended is only joined.
    void Stop();

    // FALSE while a run is going and not asked to stop; TRUE when asked to stop or ended.
    bool IsStopRequestedOrEnded() const { return m_stop.load(); }
    int Percent() const { return m_percent.load(); }

private:
    void Run(CRecordingLibrary& library, Reporter reporter, std::chrono::milliseconds pause,
             std::chrono::milliseconds finalPause);

    std::thread m_thread;
    std::atomic<bool> m_stop{true};
    std::atomic<int> m_percent{0};
};

}  // namespace corvane::viewer
