// The build-time converter that turns the UTF-8 language sources into the compiled-in form:
// exact output bytes, and refusal (without touching the output) of sources the reader would
// misread.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Each start of the interpreter waits at most this long, well inside the test's own time-out.
constexpr int kRunWaitMs = 10000;

// The default -1 stays whenever the converter's output has no usable line for the run.
struct ConvResult {
    int exitCode = -1;
    QByteArray stderrText;
};

// Paths are full paths inside the temporary directory, and eol is passed to the converter's --eol
// option.
struct ConvRun {
    QString source;
    QString output;
    QString eol = QStringLiteral("crlf");
};

// Each test gets its own temporary directory, so file names such as OUT never collide between
// tests.
class LangConv : public ::testing::Test {
protected:
    void SetUp() override {
        // CORVANE_PYTHON3 is a path set at build time. Without the interpreter no run could report
        // anything.
        ASSERT_TRUE(QFile::exists(QStringLiteral(CORVANE_PYTHON3))) << "no interpreter at " << CORVANE_PYTHON3;
        ASSERT_TRUE(dir_.isValid());
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // ASSERT here ends only this helper, not the test, so a failed write can show up later as a
    // wrong output.
    void Write(const char* name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A missing or unreadable file reads as empty bytes.
    QByteArray Read(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ConvRun Run(const char* source, const char* output, const char* eol = "crlf") const {
        return {Path(source), Path(output), QString::fromUtf8(eol)};
    }

    // Runs the converter's command line once per run, all in one interpreter. A run the
    // interpreter did not report (it failed or overran its wait) reads as exit code -1.
    std::vector<ConvResult> Convert(const std::vector<ConvRun>& runs) const {
        // The runner script comes first and the converter second, then for each run "--eol X
        // source output", with "--" between runs.
        QStringList args{QStringLiteral(CORVANE_SOURCE_DIR "/tests/resources/lang/viewer/langconv_runs.py"),
                         QStringLiteral(CORVANE_SOURCE_DIR "/resources/lang/langconv.py")};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i != 0) args << QStringLiteral("--");
            args << QStringLiteral("--eol") << runs[i].eol << runs[i].source << runs[i].output;
        }
        QProcess process;
        process.start(QStringLiteral(CORVANE_PYTHON3), args);
        std::vector<ConvResult> results(runs.size());
        // A run that overran is killed and every result stays -1, so later checks fail on the code
        // and not on a hang.
        if (!process.waitForFinished(kRunWaitMs)) {
            process.kill();
            process.waitForFinished(kRunWaitMs);
            ADD_FAILURE() << "the converter did not end within " << kRunWaitMs / 1000 << " s";
            return results;
        }
        // The runner writes one line per run, in order: the exit code, a space, then the message.
        const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // Both bounds apply, since the output may hold fewer lines than there are runs.
        for (std::size_t i = 0; i < runs.size() && i < static_cast<std::size_t>(lines.size()); ++i) {
            const QByteArray& line = lines[static_cast<qsizetype>(i)];
            const qsizetype space = line.indexOf(' ');
            bool ok = false;
            // With no space, left(-1) gives the whole line, so a bare code still parses. A line
            // that is not a number leaves that run at -1.
            const int code = line.left(space).toInt(&ok);
            if (!ok) continue;
            results[i] = {code, space < 0 ? QByteArray() : line.mid(space + 1)};
        }
        return results;
    }

    // The expected file is the FF FE mark followed by the text's UTF-16 code units.
    static QByteArray Utf16(const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    }

    // The directory and all it holds are removed when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(LangConv, WritesUtf16WithByteOrderMarkAndTheChosenLineEnds) {
    // The source mixes LF and CR LF, has spaces after a closing quote and extra blank lines at the
    // end. The expected output keeps the space inside the quotes and the literal "//n", drops the
    // spaces after the quote, keeps one inner blank line and drops the trailing blank lines.
    Write("src.ini", QByteArray("[text]\nA_1 = \"Caf\xC3\xA9 \"\r\n\nB_2 = \"x//ny\"   \n\n\n"));
    const auto runs = Convert({Run("src.ini", "OUT"), Run("src.ini", "OUT_LF", "lf")});
    ASSERT_EQ(runs[0].exitCode, 0) << runs[0].stderrText.toStdString();
    EXPECT_EQ(Read("OUT"), Utf16(QStringLiteral("[text]\r\nA_1 = \"Caf\u00e9 \"\r\n\r\nB_2 = \"x//ny\"\r\n")));
    ASSERT_EQ(runs[1].exitCode, 0) << runs[1].stderrText.toStdString();
    EXPECT_EQ(Read("OUT_LF"), Utf16(QStringLiteral("[text]\nA_1 = \"Caf\u00e9 \"\n\nB_2 = \"x//ny\"\n")));
}

TEST_F(LangConv, RefusesSourcesTheReaderWouldMisread) {
    // Each case pairs a label for the report with source bytes the converter must refuse.
    const std::pair<const char*, QByteArray> cases[] = {
        {"unquoted value", "[text]\nA = plain ; note\n"},
        {"quote inside the value", "[text]\nA = \"say \"hi\"\"\n"},
        {"unclosed quote", "[text]\nA = \"open\n"},
        {"key before any section", "A = \"x\"\n[text]\n"},
        {"repeated key", "[text]\nA = \"x\"\na = \"y\"\n"},
        {"repeated section", "[text]\nA = \"x\"\n[TEXT]\nB = \"y\"\n"},
        {"invalid UTF-8", "[text]\nA = \"\xC3\x28\"\n"},
        {"NUL byte", QByteArray("[text]\nA = \"a\0b\"\n", 17)},
        {"no keys", "[text]\n"},
        {"indented line", "[text]\n  A = \"x\"\n"},
    };
    // Each case has its own source and an output that already holds something.
    std::vector<ConvRun> runs;
    // The output names are kept so each can be read back after all runs.
    std::vector<std::string> outputs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string source = "bad" + std::to_string(i) + ".ini";
        outputs.push_back("OUT" + std::to_string(i));
        Write(source.c_str(), cases[i].second);
        // Filling the output first shows that a refused run leaves the file as it was, instead of
        // emptying or replacing it.
        Write(outputs.back().c_str(), QByteArray("previous"));
        runs.push_back(Run(source.c_str(), outputs.back().c_str()));
    }
    // All ten sources go through one interpreter start.
    const auto results = Convert(runs);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const char* what = cases[i].first;
        EXPECT_NE(results[i].exitCode, 0) << what;
        // A nonzero code could also be the -1 meaning no report, so both checks are needed.
        EXPECT_NE(results[i].exitCode, -1) << what << ": no report of this run";
        // Refusals must print a message prefixed "langconv:" on the error stream.
        EXPECT_TRUE(results[i].stderrText.contains("langconv:")) << what << ": " << results[i].stderrText.toStdString();
        // The output must still hold exactly "previous".
        EXPECT_EQ(Read(outputs[i].c_str()), QByteArray("previous")) << what;
    }
}

TEST_F(LangConv, MissingSourceFailsWithoutOutput) {
    // A single run, so the result list has one element.
    const ConvResult run = Convert({Run("absent.ini", "OUT")})[0];
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.exitCode, -1) << "no report of the run";
    // The output file must not be created at all when the source cannot be read.
    EXPECT_FALSE(QFile::exists(Path("OUT")));
}

}  // namespace
