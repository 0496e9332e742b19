/*
 * Exercises the local-socket message channel, where CLocalMessageServer listens on a named
 * endpoint and SendLocalMessage sends a framed message and waits for the reply. The server handles
 * connections through Qt's event loop on the owning thread, so each test runs the sender on
 * another thread and pumps events with PumpUntil until the sender returns. RawExchange and Frame
 * bypass the sender to write hand-built or malformed frames, and the tests check the socket and
 * folder permissions and the peer check.
 */
#include "platform/sys/DeviceInfoMessage.h"
#include "platform/sys/LocalMessage.h"
#include "tests/support/TempFolderEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace corvane;

namespace {

// The statics keep argc and argv alive as long as the application object, which is created once
// and shared by every test.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class LocalMessageTest : public corvane::testsupport::TempFolderEnv {
protected:
    // Each test gets its own folder from the template through XDG_RUNTIME_DIR, and the tests below
    // treat m_folder as the folder the endpoints live in.
    LocalMessageTest() : TempFolderEnv("XDG_RUNTIME_DIR", "/tmp/corvane_ipc_XXXXXX") {}
    void SetUp() override {
        // The application must exist before any server is created or events are processed.
        App();
        TempFolderEnv::SetUp();
    }

    // Runs the event loop until pred holds or 5 s pass.
    template <typename Pred>
    bool PumpUntil(Pred pred) {
        // Events are handled in slices of at most 20 ms, and pred is checked once more after the 5
        // s limit so the caller gets the final state.
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }

    // A raw client writing bytes as given; returns what the server answered (empty at close).
    static std::string RawExchange(const std::filesystem::path& path, const std::string& bytes) {
        // The string "noconnect" is kept apart from an empty answer so that callers can tell a
        // refused connection from one the server closed without replying.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return "noconnect";
        }
        (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);  // the peer may already have hung up
        ::shutdown(fd, SHUT_WR);
        std::string answer;
        char c;
        while (::read(fd, &c, 1) == 1) answer += c;
        ::close(fd);
        return answer;
    }

    // Builds the "CVMS" magic followed by dwData and the declared length, each as 4 little-endian
    // bytes, so 2014 becomes DE 07 00 00; the payload is not checked against the declared length,
    // which lets tests build mismatched frames.
    static std::string Frame(std::uint32_t dwData, const std::string& payload, std::uint32_t declared) {
        std::string f = "CVMS";
        for (int i = 0; i < 4; ++i) f += static_cast<char>(dwData >> (8 * i));
        for (int i = 0; i < 4; ++i) f += static_cast<char>(declared >> (8 * i));
        return f + payload;
    }

};

}  // namespace

TEST_F(LocalMessageTest, MessageArrivesOnOwnerThreadAndSenderWaitsForIt) {
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> got;
    std::thread::id handlerThread;
    CLocalMessageServer server([&](std::uint32_t d, const std::vector<std::uint8_t>& p) {
        handlerThread = std::this_thread::get_id();
        got.emplace_back(d, p);
    });
    ASSERT_TRUE(server.Listen("ep"));
    struct stat st {};
    ASSERT_EQ(::stat(LocalEndpointPath("ep").c_str(), &st), 0);
    // The endpoint socket is readable and writable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::atomic<int> result{-1};
    // The send runs on another thread because it blocks until the server answers, and the server
    // only answers while this thread processes events.
    std::thread sender([&] {
        const std::vector<std::uint8_t> payload = {1, 2, 0, 3};
        result = SendLocalMessage("ep", 2014, payload) ? 1 : 0;
    });
    EXPECT_TRUE(PumpUntil([&] { return result != -1; }));
    sender.join();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 2014u);
    EXPECT_EQ(got[0].second, (std::vector<std::uint8_t>{1, 2, 0, 3}));
    // The handler runs on the thread that owns the server, not on the sender's thread.
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(LocalMessageTest, NoReceiverStaleSocketAndSecondServer) {
    EXPECT_FALSE(SendLocalMessage("ep", 1, {}, 500));
    {   // a socket file left by a crashed program
        // The socket is bound but never listens, so the file exists while connections to it are
        // refused.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, LocalEndpointPath("ep").c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    EXPECT_FALSE(SendLocalMessage("ep", 1, {}, 500));
    CLocalMessageServer first([](std::uint32_t, const std::vector<std::uint8_t>&) {});
    // Listen succeeds even though the stale socket file is present.
    ASSERT_TRUE(first.Listen("ep"));
    CLocalMessageServer second([](std::uint32_t, const std::vector<std::uint8_t>&) {});
    // A second server is refused while the first one holds the name, and its failure leaves the
    // first server's file in place.
    EXPECT_FALSE(second.Listen("ep"));
    EXPECT_TRUE(std::filesystem::exists(LocalEndpointPath("ep")));
    first.Close();
    // Close removes the socket file.
    EXPECT_FALSE(std::filesystem::exists(LocalEndpointPath("ep")));
}

TEST_F(LocalMessageTest, MalformedFramesAreDroppedWithoutHandling) {
    int calls = 0;
    CLocalMessageServer server([&](std::uint32_t, const std::vector<std::uint8_t>&) { ++calls; });
    ASSERT_TRUE(server.Listen("ep"));
    const auto path = LocalEndpointPath("ep");
    // Every case must end with the server closing the connection without a reply and without
    // calling the handler.
    const std::string cases[] = {
        "XXXX" + Frame(1, "ab", 2).substr(4),      // wrong magic
        Frame(1, "ab", 5),                          // shorter than declared, then closed
        Frame(1, "abcdef", 2),                      // longer than declared
        Frame(1, "", 0x7fffffff),                   // absurd length
        "CVM",                                      // cut header
    };
    for (const std::string& bytes : cases) {
        std::string answer = "pending";
        std::thread t([&] { answer = RawExchange(path, bytes); });
        PumpUntil([&] { return answer != "pending"; });
        t.join();
        EXPECT_EQ(answer, "") << "case of " << bytes.size() << " bytes";
    }
    EXPECT_EQ(calls, 0);
    std::string answer = "pending";
    std::thread t([&] { answer = RawExchange(path, Frame(7, "ok", 2)); });
    PumpUntil([&] { return answer != "pending"; });
    t.join();
    // A well-formed frame is acknowledged with the single byte 1.
    EXPECT_EQ(answer, std::string(1, '\1'));
    EXPECT_EQ(calls, 1);
}

TEST_F(LocalMessageTest, RefusesFolderOpenToOthers) {
    ::chmod(m_folder.c_str(), 0755);
    CLocalMessageServer server([](std::uint32_t, const std::vector<std::uint8_t>&) {});
    EXPECT_FALSE(server.Listen("ep"));
    EXPECT_FALSE(SendLocalMessage("ep", 1, {}, 200));
}

TEST_F(LocalMessageTest, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    int calls = 0;
    CLocalMessageServer server([&](std::uint32_t, const std::vector<std::uint8_t>&) { ++calls; });
    ASSERT_TRUE(server.Listen("ep"));
    // Let the other user reach the socket at all, so that only the credential check stops it.
    ::chmod(m_folder.c_str(), 0711);
    ::chmod(LocalEndpointPath("ep").c_str(), 0666);
    const std::string path = LocalEndpointPath("ep").string();
    const std::string frame = Frame(2014, "xy", 2);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes mean: 3 the user could not be changed, 0 the server closed without answering,
        // 4 the connection failed, 5 the server answered.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const std::string answer = RawExchange(path, frame);
        ::_exit(answer.empty() ? 0 : answer == "noconnect" ? 4 : 5);
    }
    int status = -1;
    // Events keep being pumped while waiting so the server can accept and reject the child's
    // connection.
    PumpUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(LocalMessageTest, DeviceInfoReachesLauncherEndpoint) {
    std::optional<LauncherDeviceInfo> got;
    CLocalMessageServer server([&](std::uint32_t d, const std::vector<std::uint8_t>& p) {
        // Only messages tagged COPYDATA_DEVICE_INFO are decoded.
        if (d == COPYDATA_DEVICE_INFO) got = DecodeDeviceInfo(p);
    });
    ASSERT_TRUE(server.Listen(kLauncherEndpoint));
    const LauncherDeviceInfo info{"1.02.05", "QA20", "/media/user/CAM CARD", 12};
    std::atomic<int> result{-1};
    std::thread sender([&] { result = SendDeviceInfoToLauncher(info) ? 1 : 0; });
    PumpUntil([&] { return result != -1; });
    sender.join();
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, info);
}
