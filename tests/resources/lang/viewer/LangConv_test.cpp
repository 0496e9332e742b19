// The build-time converter that turns the UTF-8 language sources into the compiled-in form:
// exact output bytes, and refusal (without touching the output) of sources the reader would
// misread.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace {

struct ConvResult {
    int exitCode = -1;
    QByteArray stderrText;
};

class LangConv : public ::testing::Test {
protected:
    void SetUp() override {
        python_ = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python_.isEmpty()) GTEST_SKIP() << "python3 not found";
        ASSERT_TRUE(dir_.isValid());
    }

    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    void Write(const char* name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray Read(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ConvResult Convert(const char* source, const char* output, const char* eol = "crlf") const {
        QProcess process;
        process.start(python_, {QStringLiteral(CORVANE_SOURCE_DIR "/resources/lang/langconv.py"),
                                QStringLiteral("--eol"), QString::fromUtf8(eol), Path(source), Path(output)});
        ConvResult run;
        if (!process.waitForFinished(30000)) return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.stderrText = process.readAllStandardError();
        return run;
    }

    static QByteArray Utf16(const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    }

    QString python_;
    QTemporaryDir dir_;
};

TEST_F(LangConv, WritesUtf16WithByteOrderMarkAndTheChosenLineEnds) {
    Write("src.ini", QByteArray("[text]\nA_1 = \"Caf\xC3\xA9 \"\r\n\nB_2 = \"x//ny\"   \n\n\n"));
    ASSERT_EQ(Convert("src.ini", "OUT").exitCode, 0);
    EXPECT_EQ(Read("OUT"), Utf16(QStringLiteral("[text]\r\nA_1 = \"Caf\u00e9 \"\r\n\r\nB_2 = \"x//ny\"\r\n")));

    ASSERT_EQ(Convert("src.ini", "OUT_LF", "lf").exitCode, 0);
    EXPECT_EQ(Read("OUT_LF"), Utf16(QStringLiteral("[text]\nA_1 = \"Caf\u00e9 \"\n\nB_2 = \"x//ny\"\n")));
}

TEST_F(LangConv, RefusesSourcesTheReaderWouldMisread) {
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
    for (const auto& [what, source] : cases) {
        Write("bad.ini", source);
        Write("OUT", QByteArray("previous"));
        const ConvResult run = Convert("bad.ini", "OUT");
        EXPECT_NE(run.exitCode, 0) << what;
        EXPECT_TRUE(run.stderrText.contains("langconv:")) << what << ": " << run.stderrText.toStdString();
        EXPECT_EQ(Read("OUT"), QByteArray("previous")) << what;
    }
}

TEST_F(LangConv, MissingSourceFailsWithoutOutput) {
    const ConvResult run = Convert("absent.ini", "OUT");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(Path("OUT")));
}

}  // namespace
