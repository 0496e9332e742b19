#pragma once
// Device arrival and removal on Linux: a change of the mount table (the kernel flags
// /proc/self/mountinfo as changed) or a change in which CORVANE_CARD_ROOTS folders hold a
// card file (built-in readers and tests, where nothing is mounted). Each change calls the
// callback once on the thread that owns the watcher.

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace corvane::card {

class CCardWatcher : public QObject {
    Q_OBJECT
public:
    explicit CCardWatcher(std::function<void()> onChange, QObject* parent = nullptr);
    ~CCardWatcher() override;

    // Starts watching. mountinfo is the mount table to watch (empty: none); roots are the
    // folders whose card files are polled every pollMs.
    void Start(const std::filesystem::path& mountinfo, std::vector<std::filesystem::path> roots, int pollMs = 2000);
    // /proc/self/mountinfo and CardRootsFromEnvironment().
    void Start();
    void Stop();

    // Which of the roots hold a card file, as a string of '0'/'1'.
    static std::string CardSignature(const std::vector<std::filesystem::path>& roots);

private:
    void OnMountTableChanged();
    void OnPoll();

    std::function<void()> m_onChange;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_poll;
    std::vector<std::filesystem::path> m_roots;
    std::string m_signature;
};

}  // namespace corvane::card
