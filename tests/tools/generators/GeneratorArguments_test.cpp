// Each generator reads its whole command line before it makes anything: -h and --help print
// the usage, also beside an option it does not know, before or after it; an unknown option alone
// is refused; neither makes a file or folder (not one named after the option); a valid call
// still makes what it should. The options of recgen that end one stream early are honoured in
// the file it makes (its streams as read back), and a value it cannot honour is refused, named
// with its option, without making anything.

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

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using corvane::testsupport::ChildSanitizerOptions;
using corvane::testsupport::Snapshot;
using corvane::testsupport::WriteFile;

namespace {

// Each outcome is checked in its own case of the test's switch: Usage and Made need exit code 0,
// Refused and BadValue need exit code 2 with nothing on standard output, and only Made may leave
// new paths in the folder.
enum class Outcome { Usage, Refused, BadValue, Made };

// A stream the made recording must hold: its packets, when the last one starts and where its
// data ends, in seconds (-1: not checked).
struct StreamCheck {
    // Matched against the codec type that libavformat reports for each stream read back.
    AVMediaType kind;
    // Counted only over streams of the same kind: in a file holding video, audio, video, the
    // second video stream has index 1.
    int index;   // among the streams of that kind
    // A negative figure here or in the next two fields skips that check in ExpectStreams.
    int packets;
    // Compared within 0.001 s, so a frame off at 10 fps (0.1 s) fails.
    double lastStart;
    double end;
};

// One call of one generator and what it must come to; `what` also names the instantiated test, so
// GoogleTest needs it unique and made of letters, digits and underscores.
struct Row {
    const char* what;
    // Its file name is the program name that the usage and error texts must start with.
    const char* program;   // its path
    std::vector<const char*> args;
    Outcome outcome;
    const char* detail;    // Refused: the option named; BadValue: the option and value; Made: what the call makes
    // Left empty, the made file is not opened at all.
    std::vector<StreamCheck> streams = {};   // Made: what the recording holds
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the structure's raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.what; }

// A fresh Ed25519 key written as unencrypted PEM (no cipher, no passphrase); any failure gives an
// empty text, which SetUp asserts against.
std::string PrivateKeyPem() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"),
                                                            &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    // The memory BIO's buffer is not NUL-terminated, so the returned length bounds the copy, made
    // before the BIO is freed.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

// The -1 starting values are overtaken by the first packet through std::max; a stream with no
// packets keeps them.
struct StreamRead {
    AVMediaType kind = AVMEDIA_TYPE_UNKNOWN;
    int packets = 0;
    double lastStart = -1;
    double end = -1;
};

// Every packet of the file, read back with libavformat, summed up per stream.
std::vector<StreamRead> ReadStreams(const std::string& path, std::string* error) {
    // The level is process-wide, so it also quiets libavformat for every later read in this
    // program.
    av_log_set_level(AV_LOG_ERROR);   // not the telemetry stream's unknown codec
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
        *error = "libavformat cannot open " + path;
        return {};
    }
    // avformat_close_input takes a pointer to the pointer, so the deleter passes its own copy.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(raw, [](AVFormatContext* c) {
        avformat_close_input(&c);
    });
    // One entry per stream in file order, so a packet's stream_index is also its entry's index.
    std::vector<StreamRead> streams(input->nb_streams);
    for (unsigned i = 0; i < input->nb_streams; ++i) streams[i].kind = input->streams[i]->codecpar->codec_type;
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        StreamRead& s = streams.at(static_cast<std::size_t>(packet->stream_index));
        // The decoding time stands in when a packet carries no presentation time.
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const double tb = av_q2d(input->streams[packet->stream_index]->time_base);
        ++s.packets;
        // The largest start, not the start of the packet read last, so packet order in the file
        // does not matter: 20 frames at 10 fps give 1.9.
        s.lastStart = std::max(s.lastStart, static_cast<double>(pts) * tb);
        // End is start plus duration in the stream's time base: with a 1/10 time base, pts 19 and
        // duration 1 give 2.0 s.
        s.end = std::max(s.end, static_cast<double>(pts + packet->duration) * tb);
        // Unreferencing releases this packet's data before av_read_frame fills the same packet
        // again.
        av_packet_unref(packet.get());
    }
    return streams;
}

// An ASSERT inside this helper ends only the helper; the calling test carries on with its
// remaining checks.
void ExpectStreams(const std::string& path, const std::vector<StreamCheck>& checks) {
    std::string error;
    const std::vector<StreamRead> streams = ReadStreams(path, &error);
    ASSERT_TRUE(error.empty()) << error;
    for (const StreamCheck& want : checks) {
        const char* kind = av_get_media_type_string(want.kind);
        // Every failure below is labelled with the stream it concerns, such as "video stream 1".
        SCOPED_TRACE(::testing::Message() << kind << " stream " << want.index);
        int index = 0;
        const StreamRead* got = nullptr;
        // The counter advances only on streams of the wanted kind, so for video, audio, video and
        // a wanted video index 1, the third stream is taken.
        for (const StreamRead& s : streams)
            if (s.kind == want.kind && index++ == want.index) got = &s;
        ASSERT_NE(got, nullptr) << "no such stream";
        if (want.packets >= 0) {
            EXPECT_EQ(got->packets, want.packets);
        }
        if (want.lastStart >= 0) {
            EXPECT_NEAR(got->lastStart, want.lastStart, 0.001) << "the last packet's start";
        }
        if (want.end >= 0) {
            EXPECT_NEAR(got->end, want.end, 0.07) << "the end";   // AAC: whole frames of 64 ms
        }
    }
}

// Each test gets its own temporary folder, removed with the fixture, so rows never see each
// other's files.
class GeneratorArguments : public ::testing::TestWithParam<Row> {
protected:
    // What the valid calls read: a picture list of one picture, that picture drawn, a private
    // key and a file to sign.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // The one listed picture has the name and 60 by 60 size of the one drawn below into png/.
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
    // Declared after folder, so it is initialised from a folder that already exists; swapping the
    // two members would read an unmade folder.
    const fs::path root = folder.path().toStdString();
};

TEST_P(GeneratorArguments, ReadsItsWholeCommandLineBeforeMakingAnything) {
    const Row& row = GetParam();
    const std::string name = fs::path(row.program).filename().string();
    // Taken after SetUp, so the fixture's own files do not count as made by the program.
    const auto before = Snapshot(root);

    QProcess p;
    p.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each child gets ASAN_OPTIONS from ChildSanitizerOptions, given "detect_leaks=0"; the rest of
    // the environment is this process's.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QString::fromStdString(ChildSanitizerOptions("detect_leaks=0")));
    p.setProcessEnvironment(env);
    QStringList args;
    for (const char* a : row.args) args << QString::fromUtf8(a);
    p.start(QString::fromUtf8(row.program), args);
    ASSERT_TRUE(p.waitForStarted(10000)) << name << " did not start";
    // On a time-out the child is killed and reaped before failing, so no generator outlives the
    // test and its folder.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "timed out after 20000 ms waiting for " << name << " to end";
    }
    // Checked before anything else: a crash makes the exit code and outputs meaningless.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << name << " crashed";
    const std::string out = p.readAllStandardOutput().toStdString();
    const std::string err = p.readAllStandardError().toStdString();

    const auto after = Snapshot(root);
    // Paths present after but not before, in the map's sorted order: a made folder "out/" comes
    // before the files inside it.
    std::vector<std::string> made;
    for (const auto& [path, content] : after)
        if (!before.count(path)) made.push_back(path);
    // Only presence is checked for paths that were there before, not whether their contents
    // changed.
    for (const auto& [path, content] : before) EXPECT_EQ(after.count(path), 1u) << path << " went";

    switch (row.outcome) {
        case Outcome::Usage:
            EXPECT_EQ(p.exitCode(), 0) << err;
            // rfind with position 0 returning 0 means the text starts with the given prefix.
            EXPECT_EQ(out.rfind("usage: " + name + " ", 0), 0u) << "standard output: " << out;
            EXPECT_EQ(err, "");
            EXPECT_EQ(made, std::vector<std::string>()) << "made by asking for help";
            break;
        case Outcome::Refused:
            EXPECT_EQ(p.exitCode(), 2) << err;
            EXPECT_EQ(out, "");
            // The first line of standard error must be exactly this; the usage may follow anywhere
            // after it.
            EXPECT_EQ(err.rfind(name + ": unknown option " + row.detail + "\n", 0), 0u) << "standard error: " << err;
            EXPECT_NE(err.find("usage: " + name + " "), std::string::npos) << "standard error: " << err;
            EXPECT_EQ(made, std::vector<std::string>()) << "made despite the unknown option";
            break;
        case Outcome::BadValue: {
            EXPECT_EQ(p.exitCode(), 2) << err;
            EXPECT_EQ(out, "");
            // The option and its value, then why: "recgen: --drop-end 10: from 0 to 9 frames ...".
            const std::string named = name + ": " + row.detail + ": ";
            const std::size_t lineEnd = err.find('\n');
            // A reason must follow the named option on the first line: for "recgen: --drop-end 10:
            // ", a line ending right after the colon fails.
            EXPECT_TRUE(err.rfind(named, 0) == 0 && lineEnd != std::string::npos && lineEnd > named.size())
                << "standard error: " << err;
            EXPECT_NE(err.find("usage: " + name + " "), std::string::npos) << "standard error: " << err;
            EXPECT_EQ(made, std::vector<std::string>()) << "made despite the value it cannot honour";
            break;
        }
        case Outcome::Made: {
            EXPECT_EQ(p.exitCode(), 0) << err;
            ASSERT_FALSE(made.empty()) << "nothing made";
            const std::string want = row.detail;
            // Sorting puts the wanted path first: the file itself, or the folder entry that
            // Snapshot marks with "/".
            EXPECT_TRUE(made.front() == want || made.front() == want + "/") << made.front();
            for (const std::string& path : made)
                EXPECT_EQ(path.rfind(want, 0), 0u) << path << " made beside " << want;
            // Only rows that list streams have their recording read back.
            if (!row.streams.empty()) ExpectStreams((root / want).string(), row.streams);
            break;
        }
    }
}

// For each generator the rows run help, short help, help around an unknown option, an unknown long
// and short option, then a valid call; RecgenValid passes "-h" as the value of --prefix, so it is
// not read as help. RecgenDropEnd: 2 s at 10 fps is 20 frames; dropping 5 leaves 15, the last
// starting at 14/10 = 1.4 s. RecgenSecondSeconds: a second stream of 1 s holds 10 frames, the last
// at 0.9 s.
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
    // Streams that end early: 2 s at 10 fps by default here.
    {"RecgenDropEnd", CORVANE_RECGEN, {"mp4", "clip.mp4", "--seconds", "2", "--drop-end", "5"}, Outcome::Made, "clip.mp4",
     {{AVMEDIA_TYPE_VIDEO, 0, 15, 1.4, 2.0}, {AVMEDIA_TYPE_AUDIO, 0, -1, -1, 2.0}}},
    {"RecgenSecondSeconds", CORVANE_RECGEN, {"avi", "clip.avi", "--seconds", "2", "--streams", "2", "--second-seconds", "1"},
     Outcome::Made, "clip.avi",
     {{AVMEDIA_TYPE_VIDEO, 0, 20, 1.9, 2.0}, {AVMEDIA_TYPE_VIDEO, 1, 10, 0.9, 1.0}, {AVMEDIA_TYPE_AUDIO, 0, -1, -1, 2.0}}},
    {"RecgenMp4SoundSeconds", CORVANE_RECGEN, {"mp4", "clip.mp4", "--seconds", "2", "--sound-seconds", "1"},
     Outcome::Made, "clip.mp4", {{AVMEDIA_TYPE_VIDEO, 0, 20, 1.9, 2.0}, {AVMEDIA_TYPE_AUDIO, 0, -1, -1, 1.0}}},
    {"RecgenAviSoundSeconds", CORVANE_RECGEN, {"avi", "clip.avi", "--seconds", "2", "--streams", "2", "--sound-seconds", "1"},
     Outcome::Made, "clip.avi",
     {{AVMEDIA_TYPE_VIDEO, 0, 20, 1.9, 2.0}, {AVMEDIA_TYPE_VIDEO, 1, 20, 1.9, 2.0}, {AVMEDIA_TYPE_AUDIO, 0, -1, -1, 1.0}}},
    {"RecgenDropEndOfEveryFrame", CORVANE_RECGEN, {"mp4", "clip.mp4", "--seconds", "1", "--drop-end", "10"}, Outcome::BadValue, "--drop-end 10"},
    {"RecgenDropEndNegative", CORVANE_RECGEN, {"mp4", "clip.mp4", "--drop-end", "-1"}, Outcome::BadValue, "--drop-end -1"},
    {"RecgenDropEndNotANumber", CORVANE_RECGEN, {"mp4", "clip.mp4", "--drop-end", "5x"}, Outcome::BadValue, "--drop-end 5x"},
    {"RecgenDropEndOfAnAvi", CORVANE_RECGEN, {"avi", "clip.avi", "--drop-end", "5"}, Outcome::BadValue, "--drop-end 5"},
    {"RecgenSecondSecondsLongerThanTheRecording", CORVANE_RECGEN,
     {"avi", "clip.avi", "--streams", "2", "--seconds", "2", "--second-seconds", "3"}, Outcome::BadValue, "--second-seconds 3"},
    {"RecgenSecondSecondsZero", CORVANE_RECGEN, {"avi", "clip.avi", "--streams", "2", "--second-seconds", "0"},
     Outcome::BadValue, "--second-seconds 0"},
    {"RecgenSecondSecondsWithOneStream", CORVANE_RECGEN, {"avi", "clip.avi", "--second-seconds", "1"}, Outcome::BadValue,
     "--second-seconds 1"},
    {"RecgenSecondSecondsOfAnMp4", CORVANE_RECGEN, {"mp4", "clip.mp4", "--second-seconds", "1"}, Outcome::BadValue,
     "--second-seconds 1"},
    {"RecgenSoundSecondsLongerThanTheRecording", CORVANE_RECGEN, {"mp4", "clip.mp4", "--seconds", "2", "--sound-seconds", "3"},
     Outcome::BadValue, "--sound-seconds 3"},
    {"RecgenSoundSecondsZero", CORVANE_RECGEN, {"avi", "clip.avi", "--sound-seconds", "0"}, Outcome::BadValue,
     "--sound-seconds 0"},
    {"RecgenSoundSecondsWithoutSound", CORVANE_RECGEN, {"mp4", "clip.mp4", "--no-audio", "--sound-seconds", "1"},
     Outcome::BadValue, "--sound-seconds 1"},
    {"RecgenSoundSecondsOfTheFixtureSet", CORVANE_RECGEN, {"set", "sets", "--sound-seconds", "1"}, Outcome::BadValue,
     "--sound-seconds 1"},
    {"RecgenSlowEnd", CORVANE_RECGEN, {"mp4", "slow.mp4", "--seconds", "2", "--slow-end", "1:2", "--no-text"},
     Outcome::Made, "slow.mp4", {{AVMEDIA_TYPE_VIDEO, 0, 12, 1.5, 2.0}}},   // 10 pictures in the first second, 2 in the last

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

// Each test is named after its row's `what`, so a failure names the generator and the case.
INSTANTIATE_TEST_SUITE_P(Generators, GeneratorArguments, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.what); });

}  // namespace
