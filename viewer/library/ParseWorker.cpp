#include "viewer/library/ParseWorker.h"

#include <optional>

namespace corvane::viewer {

void CParseWorker::Start(CRecordingLibrary& library, Reporter reporter, std::chrono::milliseconds pause,
                         std::chrono::milliseconds finalPause) {
    Stop();
    m_stop = false;
    m_percent = 0;
    m_thread = std::thread([this, &library, reporter = std::move(reporter), pause, finalPause] {
        Run(library, reporter, pause, finalPause);
    });
}

void CParseWorker::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void CParseWorker::Run(CRecordingLibrary& library, Reporter reporter, std::chrono::milliseconds pause,
                       std::chrono::milliseconds finalPause) {
    auto report = [&](ParseProgress::Kind kind, int percent) {
        if (reporter) reporter(ParseProgress{kind, percent});
    };
    const std::size_t total = library.TotalCount();
    bool stopped = false;
    bool complete = true;
    if (total != 0) {
        report(ParseProgress::Kind::Begin, 0);
        std::size_t count = 0;
        for (int category = 0; category < kCategoryCount && !stopped; ++category) {
            std::optional<CString> last;   // key of the entry done last in this map
            for (;;) {
                if (m_stop) {
                    stopped = true;
                    break;
                }
                {
                    std::lock_guard lock(library.Lock());
                    RecordingMap& map = library.Map(category);
                    // Find the place again: the UI thread may have added or removed entries.
                    const auto it = last ? map.upper_bound(*last) : map.begin();
                    if (it == map.end()) break;
                    last = it->first;
                    CSingleLock parse(g_csParse);
                    // A failed reading keeps what was read; a recording that was away is read
                    // once it is back. Either way the walk goes on with the next entry.
                    switch (library.ReadData(it->second)) {
                        case CRecordingLibrary::ReadResult::Failed:
                        case CRecordingLibrary::ReadResult::Away: complete = false; break;
                        case CRecordingLibrary::ReadResult::AlreadyRead:
                        case CRecordingLibrary::ReadResult::Read: break;
                    }
                }
                ++count;
                // Files added meanwhile count beyond the total; the display stops at 100.
                const int percent = std::min(100, static_cast<int>(static_cast<float>(count) /
                                                                   static_cast<float>(total) * 100.0f));
                m_percent = percent;
                report(ParseProgress::Kind::Percent, percent);
                std::this_thread::sleep_for(pause);
                if (percent == 100) std::this_thread::sleep_for(finalPause);
            }
        }
    }
    m_stop = true;
    if (total != 0)
        report(stopped || !complete ? ParseProgress::Kind::Incomplete : ParseProgress::Kind::Complete, m_percent);
}

}  // namespace corvane::viewer
