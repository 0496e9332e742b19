// The skin pictures in the built image library: every listed picture is there at its size,
// every picture name the code uses exists, 9-patch frames carry valid marks, and the state
// variants of a control look different.

#include "controls/skin/SkinPainter.h"
#include "controls/skin/SkinPictures.h"
#include "common/brand/ImageLibrary.h"
#include "platform/win/testing/TestApp.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/support/ChildSanitizerOptions.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// One row of pictures.txt. The tests treat kind 'p' as a plain picture and '9' as a 9-patch that
// needs content marks. Any other kind is a framed picture that must carry no marks at all.
struct Listed {
    int width = 0, height = 0;
    char kind = 'p';
};

// Returns an empty map when the list cannot be opened; SetUp's size check then fails the test.
// Blank lines and '#' lines are skipped. Lines with fewer than four fields are dropped, fields
// after the fourth are ignored, and a repeated name keeps its last line.
std::map<QString, Listed> ReadList() {
    std::map<QString, Listed> out;
    QFile f(QStringLiteral(CORVANE_SOURCE_DIR "/resources/skin/pictures.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList p = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (p.size() >= 4) out[p[0]] = Listed{p[1].toInt(), p[2].toInt(), p[3].at(0).toLatin1()};
    }
    return out;
}

// Gives a null image when no library is loaded or the picture is not in it. Converting to ARGB32
// lets the exact pixel comparisons and channel arithmetic below work on unpremultiplied values in
// one format.
QImage Load(const QString& name) {
    const auto bytes = g_hImageDll ? g_hImageDll->LoadPicture(CString(name)) : std::nullopt;
    QImage img;
    if (bytes) img.loadFromData(*bytes, "PNG");
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Only opaque black is a mark; transparent black (0x00000000) counts as a frame problem.
bool IsBlack(QRgb p) { return p == 0xFF000000; }
// Only fully transparent white is an empty frame pixel.
bool IsClearWhite(QRgb p) { return p == 0x00FFFFFF; }

// Problems of a 9-patch frame, empty when it is valid.
std::string FrameProblems(const QImage& img, bool marksAllowed) {
    const int w = img.width(), h = img.height();
    std::string problems;
    // Records a problem for any frame pixel that is neither an opaque black mark nor transparent
    // white, and returns whether it is a mark.
    auto check = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        if (!IsBlack(p) && !IsClearWhite(p)) problems += " frame pixel (" + std::to_string(x) + "," + std::to_string(y) + ") neither black nor clear white;";
        return IsBlack(p);
    };
    // The four corners belong to neither axis and must stay clear.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        if (check(x, y)) problems += " corner mark;";
    int columns = 0, rows = 0;
    // Stretch marks are counted on the top row and left column with the corners left out; up to
    // two per axis are accepted.
    for (int x = 1; x < w - 1; ++x) columns += check(x, 0);
    for (int y = 1; y < h - 1; ++y) rows += check(0, y);
    if (columns > 2 || rows > 2) problems += " more than two stretch marks on an axis;";
    // Content marks: one run of black, starting after the corner, followed by clear white.
    auto run = [&](bool vertical) {
        const int n = vertical ? h : w;
        std::vector<bool> black;
        for (int i = 0; i < n; ++i) black.push_back(check(vertical ? w - 1 : i, vertical ? i : h - 1));
        int starts = 0;
        for (int i = 1; i < n; ++i) starts += black[i] && !black[i - 1];
        return std::pair{starts, std::count(black.begin(), black.end(), true)};
    };
    const auto [vStarts, vCount] = run(true);
    const auto [hStarts, hCount] = run(false);
    // A '9' picture needs exactly one content run on each side. Other framed kinds must have no
    // stretch or content black anywhere.
    if (marksAllowed) {
        if (vStarts != 1 || hStarts != 1 || vCount == 0 || hCount == 0) problems += " content marks are not one run each;";
    } else if (columns + rows + vCount + hCount != 0) {
        problems += " marks on a picture that must have none;";
    }
    return problems;
}

// The same control's picture in its normal state.
QString NormalSibling(const QString& name, const std::map<QString, Listed>& list) {
    // The lookahead needs '.' or '_' after the state word without consuming it, so "_over" in
    // "btn_over_x.png" matches but "_overlay" does not.
    static const QRegularExpression kState(QStringLiteral("_(over|press|dis|dim|selected)(?=[._])"));
    const auto m = kState.match(name);
    if (!m.hasMatch()) return {};
    // Tries the replacements in order and returns the first name that is listed. Example:
    // "btn_play_over.png" becomes "btn_play_normal.png", then "btn_play_nor.png", then
    // "btn_play.png". With none listed the result is empty and the picture is not compared.
    for (const QString& repl : {QStringLiteral("_normal"), QStringLiteral("_nor"), QString()}) {
        QString candidate = name;
        candidate.replace(m.capturedStart(), m.capturedLength(), repl);
        if (candidate != name && list.count(candidate)) return candidate;
    }
    return {};
}

// Pictures of different sizes return 255 and so always count as different. Otherwise each pixel
// adds its alpha-weighted colour differences plus its alpha difference, so colour under full
// transparency costs nothing. Example: opaque red 255 against 254 adds 1 per pixel, a mean of 1.0,
// which does not pass the "> 1.0" check.
double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Compare what is seen: colours weighted by their alpha.
            sum += std::abs(qRed(p) * qAlpha(p) - qRed(q) * qAlpha(q)) / 255.0 +
                   std::abs(qGreen(p) * qAlpha(p) - qGreen(q) * qAlpha(q)) / 255.0 +
                   std::abs(qBlue(p) * qAlpha(p) - qBlue(q) * qAlpha(q)) / 255.0 + std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (a.width() * a.height());
}

class ImageLibraryTest : public ::testing::Test {
protected:
    // Runs once for the suite: the application exists and the built VmImage.rcc is loaded before
    // any picture is read.
    static void SetUpTestSuite() {
        corvane::wintest::EnsureApplication();
        ASSERT_TRUE(LoadImageLibrary(std::filesystem::path(CORVANE_BIN_DIR) / "VmImage.rcc"));
    }
    void SetUp() override {
        // SkinTest-based fixtures point the skin picture folder at their temporary directories;
        // resetting it keeps their files out of these lookups.
        corvane::SetSkinPictureFolder({});
        list = ReadList();
        // More than 200 entries guards against a short or unreadable list that would let the loops
        // pass with little or nothing checked.
        ASSERT_GT(list.size(), 200u);
    }
    std::map<QString, Listed> list;
};

}  // namespace

TEST_F(ImageLibraryTest, EveryListedPictureIsThereAtItsSize) {
    for (const auto& [name, l] : list) {
        const QImage img = Load(name);
        // ASSERT stops at the first missing picture, since its size checks would be meaningless.
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.width(), l.width) << name.toStdString();
        EXPECT_EQ(img.height(), l.height) << name.toStdString();
        EXPECT_TRUE(img.hasAlphaChannel()) << name.toStdString();
    }
}

TEST_F(ImageLibraryTest, EveryPictureNameInTheCodeExists) {
    // Only a whole quoted literal of letters, digits, '_', '.' and '-' ending in ".png" is
    // collected, so names built at run time are not checked.
    static const QRegularExpression kLiteral(QStringLiteral("\"([A-Za-z0-9_.-]+\\.png)\""));
    std::set<QString> used;
    for (const char* folder : {"controls", "viewer", "launcher", "common", "recording", "platform"}) {
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/") + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = kLiteral.globalMatch(text); m.hasNext();) used.insert(m.next().captured(1));
        }
    }
    for (const QString& name : used) {
        // Six characters means the literal is exactly ".9.png".
        if (name.endsWith(QStringLiteral(".9.png")) && name.size() == 6) continue;   // the suffix itself
        if (name.startsWith(QLatin1Char('_'))) continue;  // a state suffix ("_over.png") joined to a stem
        EXPECT_FALSE(Load(name).isNull()) << "used in the code but not in VmImage.rcc: " << name.toStdString();
    }
}

TEST_F(ImageLibraryTest, NinePatchFramesCarryValidMarks) {
    // Captures message boxes; the painter shows one when a picture fails to load, and the final
    // check expects none.
    corvane::wintest::TestMessageBoxes boxes;
    for (const auto& [name, l] : list) {
        // Plain pictures have no frame to check. A '9' must carry content marks, while other
        // framed kinds must carry none.
        if (l.kind == 'p') continue;
        const QImage img = Load(name);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(FrameProblems(img, l.kind == '9'), "") << name.toStdString();
        if (l.kind != '9') continue;
        // Drawn bigger than its natural size, the picture fills the target and has content room.
        const int w = img.width() - 2, h = img.height() - 2;
        COffscreenDC target;
        ASSERT_TRUE(target.Create(CDC::ScreenDC(), w + 37, h + 11));
        CRect content;
        EnsureSkinPainter()->DrawNinePatch(target, CString(name), &content);
        EXPECT_GT(content.Width(), 0) << name.toStdString();
        EXPECT_GT(content.Height(), 0) << name.toStdString();
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ImageLibraryTest, StateVariantsLookDifferent) {
    int compared = 0;
    for (const auto& [name, l] : list) {
        const QString normal = NormalSibling(name, list);
        if (normal.isEmpty()) continue;
        // Counting the pairs and requiring more than 80 catches a state-name scheme that
        // NormalSibling no longer recognises.
        ++compared;
        EXPECT_GT(MeanDifference(Load(name), Load(normal)), 1.0) << name.toStdString() << " vs " << normal.toStdString();
    }
    EXPECT_GT(compared, 80);
}

TEST_F(ImageLibraryTest, DigitsAreDistinct) {
    std::vector<QImage> digits;
    // Loads num_speed_00.png to num_speed_09.png; each of the 45 pairs must differ.
    for (int d = 0; d < 10; ++d) digits.push_back(Load(QStringLiteral("num_speed_0%1.png").arg(d)));
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) EXPECT_NE(digits[a], digits[b]) << a << " " << b;
}

TEST_F(ImageLibraryTest, ChannelMarksAreWholeLettersInTheirColumn) {
    // The playlist draws them unscaled into a 7 x 20 column beside the name: the letter must
    // stand in it whole, clear of both sides, and tall enough to read.
    QImage marks[2];
    const char* const names[] = {"ic_front_link.png", "ic_rear_link.png"};
    for (int i = 0; i < 2; ++i) {
        const QImage framed = Load(QString::fromLatin1(names[i]));
        // The picture is 9 x 22 with a one-pixel frame; the copy keeps its 7 x 20 inside.
        ASSERT_EQ(framed.size(), QSize(9, 22)) << names[i];
        marks[i] = framed.copy(1, 1, 7, 20);
        // The bounds start inverted, so a picture with no ink leaves right at -1 for the check
        // below.
        int left = 7, right = -1, top = 20, bottom = -1;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 7; ++x)
                if (qAlpha(marks[i].pixel(x, y)) >= 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << names[i] << " is empty";
        // Strict bounds leave at least one clear column on each side and one clear row above and
        // below. The width and height checks require at least 4 x 8 pixels of ink.
        EXPECT_GT(left, 0) << names[i];
        EXPECT_LT(right, 6) << names[i];
        EXPECT_GE(right - left + 1, 4) << names[i];
        EXPECT_GE(bottom - top + 1, 8) << names[i];
        EXPECT_GT(top, 0) << names[i];
        EXPECT_LT(bottom, 19) << names[i];
    }
    EXPECT_NE(marks[0], marks[1]);
}

TEST_F(ImageLibraryTest, PicturesAreReproducibleFromTheCommittedList) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess gen;
    gen.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the generator run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Leak detection is switched off for the child when it runs under the address sanitizer.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QString::fromStdString(corvane::testsupport::ChildSanitizerOptions("detect_leaks=0")));
        return env;
    }());
    gen.start(QStringLiteral(CORVANE_SKINGEN),
              {QStringLiteral("--list"), QStringLiteral(CORVANE_SOURCE_DIR "/resources/skin/pictures.txt"),
               QStringLiteral("--out"), out.path()});
    // Allows the generator two minutes for the whole list.
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    for (const auto& [name, l] : list) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const auto inLibrary = g_hImageDll->LoadPicture(CString(name));
        ASSERT_TRUE(inLibrary.has_value());
        // The files are compared byte for byte, so the generator must write exactly the bytes that
        // went into the library, not merely the same pixels.
        EXPECT_EQ(f.readAll(), *inLibrary) << name.toStdString();
    }
}

TEST_F(ImageLibraryTest, GeneratorRefusesABadList) {
    QTemporaryDir out;
    QFile bad(out.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The first line is valid; the second gives a ".9.png" name the plain kind 'p'.
    bad.write("ok.png 10 10 p icon play normal\nbroken.9.png 10 10 p nine panel normal\n");   // a 9-patch name must be kind 9
    bad.close();
    QProcess gen;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               QString::fromStdString(corvane::testsupport::ChildSanitizerOptions("detect_leaks=0")));
    gen.setProcessEnvironment(env);
    // The output folder "png" does not exist yet inside the temporary directory.
    gen.start(QStringLiteral(CORVANE_SKINGEN), {QStringLiteral("--list"), bad.fileName(), QStringLiteral("--out"), out.filePath(QStringLiteral("png"))});
    ASSERT_TRUE(gen.waitForFinished(60000));
    EXPECT_NE(gen.exitCode(), 0);
    EXPECT_TRUE(gen.readAllStandardError().contains("bad picture line"));
    // The valid first picture was not written either, so the generator rejects the whole list
    // before it writes anything.
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("png/ok.png"))));   // nothing half done
}
