#pragma once
// Messages between the two programs of one user, in place of WM_COPYDATA between windows:
// a user-private AF_UNIX stream socket in the runtime folder, one message per connection,
// (dwData, payload bytes). The sender waits until the receiver has handled the message, as a
// blocking send does. Both ends check with SO_PEERCRED that the other side is the same user.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QSocketNotifier;

namespace corvane {

// The launcher's endpoint, named after its window caption.
inline constexpr char kLauncherEndpoint[] = "Corvane_Launcher";
inline constexpr std::size_t kMaxLocalMessagePayload = 64 * 1024;

// <runtime folder>/<name>.sock
std::filesystem::path LocalEndpointPath(const std::string& name);

// Sends one message and waits for the receiver's acknowledgement. False when no receiver
// listens, the receiver is another user, the payload is too large or the time runs out.
bool SendLocalMessage(const std::string& name, std::uint32_t dwData, std::span<const std::uint8_t> payload,
                      int timeoutMs = 5000);

// Receives messages on the thread that owns it (the UI thread), from its event loop,
// including nested modal loops.
class CLocalMessageServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(std::uint32_t dwData, const std::vector<std::uint8_t>& payload)>;

    explicit CLocalMessageServer(Handler handler, QObject* parent = nullptr);
    ~CLocalMessageServer() override;

    // False when another live server has the endpoint or the socket cannot be made.
    bool Listen(const std::string& name);
    void Close();
    bool IsListening() const { return m_fd >= 0; }

private:
    struct Connection;
    void OnAcceptReady();
    void OnConnectionReadable(int fd);
    void DropConnection(int fd);

    Handler m_handler;
    int m_fd = -1;
    std::filesystem::path m_path;
    unsigned long m_inode = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, std::unique_ptr<Connection>> m_connections;
};

}  // namespace corvane
