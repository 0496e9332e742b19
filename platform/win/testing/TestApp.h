#pragma once
// The QApplication that window tests need (made once, on the calling thread), and a way to
// let queued messages, timers and paints run.

class QApplication;

namespace corvane::wintest {

QApplication& EnsureApplication();
// Runs pending events until the queue is empty, then for at least ms milliseconds more.
void ProcessEvents(int ms = 0);

}  // namespace corvane::wintest
