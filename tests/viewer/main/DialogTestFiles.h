#pragma once
// What the main dialog's tests write and wait for: placeholder recordings, a card's camera
// description, and a wait that runs events until a condition holds.

#include "platform/win/testing/TestApp.h"
#include "tests/support/WaitScale.h"

#include <QElapsedTimer>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {

inline void Touch(const std::filesystem::path& p, const std::string& bytes = "placeholder") {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The camera description that makes a folder a card of that model.
inline void WriteSetupCfg(const std::filesystem::path& root, const char* model, std::int32_t region = 82) {
    std::vector<char> b(764, 0);
    std::memcpy(&b[8], model, std::strlen(model));
    std::memcpy(&b[40], "1.04.12", 7);
    std::memcpy(&b[460], &region, 4);
    std::filesystem::create_directories(root / "setting");
    std::ofstream(root / "setting" / "setup.cfg", std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

// Waits, running events, until done() or the time (5 s unless given; stretched in sanitizer
// builds, WaitScale.h) has passed; done()'s last answer. done() is asked once a round, never twice
// in a row: it may be costly (a screen grab).
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done()) return true;
        if (t.elapsed() >= corvane::testsupport::ScaledWaitMs(timeoutMs)) return false;
        corvane::wintest::ProcessEvents(10);
    }
}

}  // namespace viewertest
