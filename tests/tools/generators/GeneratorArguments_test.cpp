// Each generator reads its whole command line before it makes anything: -h and --help print
// the usage, also beside an option it does not know, before or after it; an unknown option alone
// is refused; neither makes a file or folder (not one named after the option); a valid call
// still makes what it should.

#include "tests/support/TestFiles.h"
#include "tests/support/ChildSanitizerOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavformat/avformat.h>
}

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::testsupport::ChildSanitizerOptions;
using corvane::testsupport::Snapshot;
using corvane::testsupport::WriteFile;

namespace {

enum class Outcome { Usage, Refused, Made };

struct Row {
    const char* what;
    const char* program;   // its path
    std::vector<const char*> args;
    Outcome outcome;
    const char* detail;    // Refused: the option named; Made: what the call makes
    // Made: what is wrong with what it made (empty when it holds what the options ask for).
    std::string (*wrongIn)(const fs::path& made) = nullptr;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

std::string PrivateKeyPem() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

// The start of each video packet of an MP4 file in milliseconds, in file order.
std::vector<int64_t> VideoPacketTimes(const fs::path& file) {
    std::vector<int64_t> times;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return times;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(
        raw, [](AVFormatContext* c) { avformat_close_input(&c); });
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) return times;
    const AVRational timeBase = input->streams[video]->time_base;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == video) times.push_back(av_rescale_q(packet->pts, timeBase, AVRational{1, 1000}));
        av_packet_unref(packet.get());
    }
    return times;
}

// Two seconds at 10 pictures a second whose last second holds 2.
std::string WrongInSlowEnd(const fs::path& made) {
    const std::vector<int64_t> want{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1500};
    const std::vector<int64_t> times = VideoPacketTimes(made);
    return times == want ? "" : "pictures at " + ::testing::PrintToString(times) + " ms, not " + ::testing::PrintToString(want);
}

class GeneratorArguments : public ::testing::TestWithParam<Row> {
protected:
    // What the valid calls read: a picture list of one picture, that picture drawn, a private
    // key and a file to sign.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        WriteFile(root / "pics.txt", "btn_pre_normal.png 60 60 p round pre normal\n");
        QImage picture(60, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkGray);
        fs::create_directories(root / "png");
        ASSERT_TRUE(picture.save(QString::fromStdString((root / "png" / "btn_pre_normal.png").string())));
        const std::string key = PrivateKeyPem();
        ASSERT_FALSE(key.empty());
        WriteFile(root / "key.pem", key);
        fs::permissions(root / "key.pem", fs::perms::owner_read | fs::perms::owner_write);
        WriteFile(root / "data.bin", "a download");
    }

    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
};

TEST_P(GeneratorArguments, ReadsItsWholeCommandLineBeforeMakingAnything) {
    const Row& row = GetParam();
    const std::string name = fs::path(row.program).filename().string();
    const auto before = Snapshot(root);

    QProcess p;
    p.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QString::fromStdString(ChildSanitizerOptions("detect_leaks=0")));
    p.setProcessEnvironment(env);
    QStringList args;
    for (const char* a : row.args) args << QString::fromUtf8(a);
    p.start(QString::fromUtf8(row.program), args);
    ASSERT_TRUE(p.waitForStarted(10000)) << name << " did not start";
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "timed out after 20000 ms waiting for " << name << " to end";
    }
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << name << " crashed";
    const std::string out = p.readAllStandardOutput().toStdString();
    const std::string err = p.readAllStandardError().toStdString();

    const auto after = Snapshot(root);
    std::vector<std::string> made;
    for (const auto& [path, content] : after)
        if (!before.count(path)) made.push_back(path);
    for (const auto& [path, content] : before) EXPECT_EQ(after.count(path), 1u) << path << " went";

    switch (row.outcome) {
        case Outcome::Usage:
            EXPECT_EQ(p.exitCode(), 0) << err;
            EXPECT_EQ(out.rfind("usage: " + name + " ", 0), 0u) << "standard output: " << out;
            EXPECT_EQ(err, "");
            EXPECT_EQ(made, std::vector<std::string>()) << "made by asking for help";
            break;
        case Outcome::Refused:
            EXPECT_EQ(p.exitCode(), 2) << err;
            EXPECT_EQ(out, "");
            EXPECT_EQ(err.rfind(name + ": unknown option " + row.detail + "\n", 0), 0u) << "standard error: " << err;
            EXPECT_NE(err.find("usage: " + name + " "), std::string::npos) << "standard error: " << err;
            EXPECT_EQ(made, std::vector<std::string>()) << "made despite the unknown option";
            break;
        case Outcome::Made: {
            EXPECT_EQ(p.exitCode(), 0) << err;
            ASSERT_FALSE(made.empty()) << "nothing made";
            const std::string want = row.detail;
            EXPECT_TRUE(made.front() == want || made.front() == want + "/") << made.front();
            for (const std::string& path : made)
                EXPECT_EQ(path.rfind(want, 0), 0u) << path << " made beside " << want;
            if (row.wrongIn) {
                EXPECT_EQ(row.wrongIn(root / want), "") << want;
            }
            break;
        }
    }
}

const Row kRows[] = {
    {"MakeDemoCardHelp", CORVANE_MAKE_DEMO_CARD, {"--help"}, Outcome::Usage, ""},
    {"MakeDemoCardShortHelp", CORVANE_MAKE_DEMO_CARD, {"card", "-h"}, Outcome::Usage, ""},
    {"MakeDemoCardHelpAfterUnknownOption", CORVANE_MAKE_DEMO_CARD, {"--bogus", "--help"}, Outcome::Usage, ""},
    {"MakeDemoCardShortHelpBeforeUnknownOption", CORVANE_MAKE_DEMO_CARD, {"-h", "card", "-x"}, Outcome::Usage, ""},
    {"MakeDemoCardUnknownOption", CORVANE_MAKE_DEMO_CARD, {"--bogus"}, Outcome::Refused, "--bogus"},
    {"MakeDemoCardUnknownShortOption", CORVANE_MAKE_DEMO_CARD, {"-x", "card"}, Outcome::Refused, "-x"},
    {"MakeDemoCardValid", CORVANE_MAKE_DEMO_CARD, {"card"}, Outcome::Made, "card"},

    {"RecgenHelp", CORVANE_RECGEN, {"mp4", "--help"}, Outcome::Usage, ""},
    {"RecgenShortHelp", CORVANE_RECGEN, {"-h"}, Outcome::Usage, ""},
    {"RecgenHelpAfterUnknownOption", CORVANE_RECGEN, {"mp4", "--bogus", "--help"}, Outcome::Usage, ""},
    {"RecgenShortHelpBeforeUnknownOption", CORVANE_RECGEN, {"mp4", "-h", "-x"}, Outcome::Usage, ""},
    {"RecgenUnknownOption", CORVANE_RECGEN, {"mp4", "--bogus"}, Outcome::Refused, "--bogus"},
    {"RecgenUnknownShortOption", CORVANE_RECGEN, {"mp4", "-x", "--seconds", "1"}, Outcome::Refused, "-x"},
    {"RecgenValid", CORVANE_RECGEN, {"mp4", "clip.mp4", "--seconds", "1", "--prefix", "-h"}, Outcome::Made, "clip.mp4"},
    {"RecgenSlowEnd", CORVANE_RECGEN, {"mp4", "slow.mp4", "--seconds", "2", "--slow-end", "1:2", "--no-text"},
     Outcome::Made, "slow.mp4", &WrongInSlowEnd},

    {"SkingenHelp", CORVANE_SKINGEN, {"--list", "pics.txt", "--out", "out", "--help"}, Outcome::Usage, ""},
    {"SkingenShortHelp", CORVANE_SKINGEN, {"-h"}, Outcome::Usage, ""},
    {"SkingenShortHelpAfterUnknownOption", CORVANE_SKINGEN, {"--list", "pics.txt", "-x", "--out", "out", "-h"}, Outcome::Usage, ""},
    {"SkingenHelpBeforeUnknownOption", CORVANE_SKINGEN, {"--help", "--bogus", "--list", "pics.txt", "--out", "out"}, Outcome::Usage, ""},
    {"SkingenUnknownOption", CORVANE_SKINGEN, {"--list", "pics.txt", "--out", "out", "--bogus"}, Outcome::Refused, "--bogus"},
    {"SkingenUnknownShortOption", CORVANE_SKINGEN, {"-x", "1", "--list", "pics.txt", "--out", "out"}, Outcome::Refused, "-x"},
    {"SkingenValid", CORVANE_SKINGEN, {"--list", "pics.txt", "--out", "out"}, Outcome::Made, "out"},

    {"SkinsheetHelp", CORVANE_SKINSHEET, {"--help", "--list", "pics.txt", "--pictures", "png", "--out", "s.png"}, Outcome::Usage, ""},
    {"SkinsheetShortHelp", CORVANE_SKINSHEET, {"-h"}, Outcome::Usage, ""},
    {"SkinsheetShortHelpAfterUnknownOption", CORVANE_SKINSHEET, {"-x", "--list", "pics.txt", "--pictures", "png", "--out", "s.png", "-h"}, Outcome::Usage, ""},
    {"SkinsheetHelpBeforeUnknownOption", CORVANE_SKINSHEET, {"--list", "pics.txt", "--help", "--pictures", "png", "--out", "s.png", "--bogus"}, Outcome::Usage, ""},
    {"SkinsheetUnknownOption", CORVANE_SKINSHEET, {"--bogus", "1", "--list", "pics.txt", "--pictures", "png", "--out", "s.png"}, Outcome::Refused, "--bogus"},
    {"SkinsheetUnknownShortOption", CORVANE_SKINSHEET, {"--list", "pics.txt", "--pictures", "png", "--out", "s.png", "-x"}, Outcome::Refused, "-x"},
    {"SkinsheetValid", CORVANE_SKINSHEET, {"--list", "pics.txt", "--pictures", "png", "--out", "s.png"}, Outcome::Made, "s.png"},

    {"SignHelp", CORVANE_SIGN, {"--help"}, Outcome::Usage, ""},
    {"SignShortHelp", CORVANE_SIGN, {"--key", "key.pem", "data.bin", "-h"}, Outcome::Usage, ""},
    {"SignHelpAfterUnknownOption", CORVANE_SIGN, {"--key", "key.pem", "--bogus", "data.bin", "--help"}, Outcome::Usage, ""},
    {"SignShortHelpBeforeUnknownOption", CORVANE_SIGN, {"-h", "-x", "--key", "key.pem", "data.bin"}, Outcome::Usage, ""},
    {"SignUnknownOption", CORVANE_SIGN, {"--key", "key.pem", "data.bin", "--bogus"}, Outcome::Refused, "--bogus"},
    {"SignUnknownShortOption", CORVANE_SIGN, {"--key", "key.pem", "-x", "data.bin"}, Outcome::Refused, "-x"},
    {"SignValid", CORVANE_SIGN, {"--key", "key.pem", "data.bin"}, Outcome::Made, "data.bin.sig"},
};

INSTANTIATE_TEST_SUITE_P(Generators, GeneratorArguments, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.what); });

}  // namespace
