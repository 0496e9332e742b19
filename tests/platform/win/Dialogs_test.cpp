#include "WinTestFixture.h"

#include "platform/win/CDialog.h"
#include "platform/win/Input.h"
#include "platform/win/Monitor.h"
#include "platform/sys/Paths.h"
#include "platform/win/testing/SpyWnd.h"
#include "platform/win/testing/SyntheticInput.h"
#include "platform/win/testing/TestDialogs.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScopedEnv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using corvane::wintest::CSpyWnd;
using corvane::wintest::ProcessEvents;
using corvane::wintest::TestFileDialogs;
using corvane::wintest::TestMessageBoxes;

namespace {
class TimedDialog : public CDialog {
public:
    int result = 55;
    bool inited = false;
    BOOL OnInitDialog() override {
        inited = true;
        MoveWindow(10, 10, 100, 80);
        SetTimer(1, 5);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        EndDialog(result);
    }
};

// The user presses Enter once the dialog is up (a timer, so that the window system's own events
// of the showing are not held up behind the key).
class EnterDialog : public CDialog {
public:
    EnterDialog() { SetCreateStyle(WS_POPUP, 0, CRect(100, 100, 300, 200)); }   // a window with no area gets no focus
    BOOL OnInitDialog() override {
        SetTimer(9, 0, nullptr);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        if (!corvane::wintest::SyntheticInput().Key(this, Qt::Key_Return)) EndDialog(-2);   // never focused
    }
};
}  // namespace

using DialogTest = WinTest;

TEST_F(DialogTest, DoModalRunsANestedLoopUntilEndDialog) {
    TimedDialog dlg;
    corvane::testsupport::ModalScript deadline({});
    EXPECT_EQ(dlg.DoModal(), 55);
    EXPECT_TRUE(dlg.inited);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);   // destroyed on return
    dlg.result = 3;
    EXPECT_EQ(dlg.DoModal(), 3);             // and can run again
}

TEST_F(DialogTest, EnterInADialogMeansOk) {
    EnterDialog dlg;
    corvane::testsupport::ModalScript deadline({});
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogTest, MessageBoxesGoToTheTestAndReturnItsAnswer) {
    TestMessageBoxes boxes;
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(MessageBoxWithButtonTexts(nullptr, CString("Install?"), CString("Corvane"), MB_YESNO, CString("Install"),
                                        CString("Later")),
              IDYES);
    EXPECT_EQ(MessageBox(nullptr, CString("Done"), CString("Corvane"), MB_OK), IDOK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].yesText, CString("Install"));
    EXPECT_EQ(boxes.Shown()[0].noText, CString("Later"));
    EXPECT_EQ(boxes.Shown()[0].type & 0xF, MB_YESNO);
    EXPECT_EQ(boxes.Shown()[1].text, CString("Done"));
}

TEST_F(DialogTest, WithoutATestProviderBoxesAnswerSafelyAndDoNotBlock) {
    setenv("CORVANE_TEST", "1", 1);   // as the test runner sets it
    EXPECT_EQ(MessageBox(nullptr, CString("q"), CString("c"), MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, CString("q"), CString("c"), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(CString("q")), IDOK);
    CFileDialog dlg(TRUE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, FileFiltersTranslateToQtForm) {
    const auto filters = ParseFileFilter(CString("All (*.avi, *.mp4)|*.avi;*.mp4|AVI (*.avi)|*.avi|MP4 (*.mp4)|*.mp4||"));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, CString("All (*.avi, *.mp4)"));
    EXPECT_EQ(filters[0].patterns, (std::vector<CString>{CString("*.avi"), CString("*.mp4")}));
    // Each entry names its patterns once, in Qt's form (blank-separated, in the last parentheses).
    EXPECT_EQ(ToQtFileFilter(filters), CString("All (*.avi *.mp4);;AVI (*.avi);;MP4 (*.mp4)"));
    EXPECT_TRUE(ParseFileFilter(CString()).empty());
}

TEST_F(DialogTest, FileFilterPatternsShowOnceWhateverTheDescriptionHolds) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"mp4 (*.mp4)|*.mp4||", "mp4 (*.mp4)"},
        {"avi (*.avi)|*.avi||", "avi (*.avi)"},
        {"Movies (*.MP4; *.avi)|*.avi;*.mp4||", "Movies (*.avi *.mp4)"},   // any order, case, separator
        {"Movies|*.avi;*.mp4||", "Movies (*.avi *.mp4)"},                   // no patterns: they are added
        {"Movies (recorded)|*.mp4||", "Movies (recorded) (*.mp4)"},         // parentheses of other words
        {"Front (*.mp4)|*.avi||", "Front (*.mp4) (*.avi)"},                 // other patterns than the entry's
        {"Every file|*||", "Every file (*)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(ToQtFileFilter(ParseFileFilter(CString(c.filter))), CString(c.qt));
    }
}

TEST_F(DialogTest, FileDialogsGoToTheTestAndSavedNamesGetTheDefaultExtension) {
    TestFileDialogs dialogs;
    dialogs.QueueAnswer({CString("/tmp/a.avi"), CString("/tmp/b.mp4")});
    CFileDialog open(TRUE, CString("*.avi,*.mp4"), CString(), OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                     CString("All (*.avi, *.mp4)|*.avi;*.mp4||"));
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathNames().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[0].open);
    EXPECT_EQ(dialogs.Shown()[0].defaultExtension, CString("avi"));

    dialogs.QueueAnswer({CString("/tmp/clip")});
    CFileDialog save(FALSE, CString("*.mp4"), CString("REC_0001.mp4"), OFN_OVERWRITEPROMPT, CString("mp4 (*.mp4)|*.mp4||"));
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), CString("/tmp/clip.mp4"));
    EXPECT_EQ(dialogs.Shown()[1].fileName, CString("REC_0001.mp4"));

    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);   // nothing queued
    EXPECT_TRUE(cancelled.GetPathName().IsEmpty());
}

namespace {

// A home of the test's own: HOME and the desktop's folder settings below a temporary folder,
// and no folder remembered from an earlier dialog; all as before once it ends.
class DialogHome {
public:
    DialogHome() {
        char t[] = "/tmp/corvane-dialoghome-XXXXXX";
        if (mkdtemp(t)) base = t;
        home = base / "home";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(base / "config");
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", base / "config");
        ForgetFileDialogFolder();
    }
    ~DialogHome() {
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        ForgetFileDialogFolder();
        std::filesystem::remove_all(base);
    }
    // The desktop names its Videos folder so (a path below the home folder, "" for none).
    void NameVideos(const std::string& belowHome) {
        std::ofstream(base / "config" / "user-dirs.dirs")
            << "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/" << belowHome << "\"\n";
    }
    std::filesystem::path base, home;

private:
    void Set(const std::string& name, const std::filesystem::path& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

CString Path(const std::filesystem::path& p) { return corvane::FromPath(p); }

}  // namespace

// Before any choice, a dialog starts in the desktop's Videos folder when there is one, else in
// the home folder, never in the program's working folder.
TEST_F(DialogTest, FileDialogsFirstStartInTheVideosFolderElseAtHome) {
    const struct {
        const char* what;
        const char* named;    // XDG_VIDEOS_DIR below home, or null for no setting
        const char* folder;   // made below home, or null
        const char* start;    // below home; "" for home itself
    } cases[] = {
        {"no Videos folder", nullptr, nullptr, ""},
        {"the usual Videos folder", nullptr, "Videos", "Videos"},
        {"the one the desktop names", "Filme", "Filme", "Filme"},
        {"named, but not there", "Filme", "Videos", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogHome home;
        if (c.named) home.NameVideos(c.named);
        if (c.folder) std::filesystem::create_directories(home.home / c.folder);
        TestFileDialogs dialogs;
        CFileDialog open(TRUE);
        EXPECT_EQ(open.DoModal(), IDCANCEL);
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].folder, Path(*c.start ? home.home / c.start : home.home));
    }
}

// Open and save dialogs start in the folder of the last choice made in either; a name chosen
// without a folder is taken in the folder the dialog showed, and the target check sees the
// name as it will be used, folder and extension included.
TEST_F(DialogTest, FileDialogsStartWhereTheLastChoiceWasMade) {
    DialogHome home;
    const std::filesystem::path a = home.base / "a", b = home.base / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    TestFileDialogs dialogs;
    const auto startOfLast = [&] { return dialogs.Shown().back().folder; };

    dialogs.QueueAnswer({Path(a / "one.mp4"), Path(b / "two.avi")});
    CFileDialog open(TRUE, CString("*.avi,*.mp4"), CString(), OFN_ALLOWMULTISELECT, CString("All|*.avi;*.mp4||"));
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(startOfLast(), Path(home.home));

    std::vector<CString> checked;
    dialogs.QueueAnswer({CString("REC_0001")});   // refused: typed without folder or extension
    dialogs.QueueAnswer({CString("clip")});
    CFileDialog save(FALSE, CString("*.mp4"), CString("REC_0001"), OFN_OVERWRITEPROMPT, CString("mp4 (*.mp4)|*.mp4||"));
    save.SetTargetCheck([&](const CString& path) {
        checked.push_back(path);
        return path == Path(a / "REC_0001.mp4") ? CString("the recording itself") : CString();
    });
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(startOfLast(), Path(a));   // the first chosen file's folder
    EXPECT_EQ(checked, (std::vector<CString>{Path(a / "REC_0001.mp4"), Path(a / "clip.mp4")}));
    EXPECT_EQ(dialogs.Refusals(), std::vector<CString>{CString("the recording itself")});
    EXPECT_EQ(save.GetPathName(), Path(a / "clip.mp4"));

    dialogs.QueueAnswer({Path(b / "copy.mp4")});
    CFileDialog elsewhere(FALSE, CString("*.mp4"));
    ASSERT_EQ(elsewhere.DoModal(), IDOK);
    EXPECT_EQ(startOfLast(), Path(a));
    CFileDialog cancelled(TRUE);   // a cancelled dialog changes nothing
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(startOfLast(), Path(b));
    CFileDialog given(TRUE);   // a folder given to the dialog comes first
    given.SetInitialFolder(Path(a));
    EXPECT_EQ(given.DoModal(), IDCANCEL);
    EXPECT_EQ(startOfLast(), Path(a));

    // A folder gone since (a card taken out) gives way to the first start folder.
    std::filesystem::remove_all(b);
    CFileDialog afterRemoval(TRUE);
    EXPECT_EQ(afterRemoval.DoModal(), IDCANCEL);
    EXPECT_EQ(startOfLast(), Path(home.home));
}

// Qt's own save dialog with a target check: a refused choice is told before any question about
// replacing the file, and the dialog stays open; a choice the check takes still gets that
// question when the file exists.
TEST_F(DialogTest, SaveDialogTellsARefusedTargetBeforeAskingToReplaceIt) {
    const std::string saved = std::getenv("CORVANE_TEST") ? std::getenv("CORVANE_TEST") : "";
    unsetenv("CORVANE_TEST");   // the real dialog, not the test runner's safe cancel
    struct Restore {
        std::string value;
        ~Restore() {
            if (!value.empty()) setenv("CORVANE_TEST", value.c_str(), 1);
        }
    } restore{saved};
    char folderTemplate[] = "/tmp/corvane-savedlg-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder(folderTemplate);
    for (const char* name : {"itself.mp4", "other.mp4"}) std::ofstream(folder / name) << "kept";

    std::vector<CString> checked;
    std::vector<QString> boxes;
    CFileDialog dialog(FALSE, CString("*.mp4"), CString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       CString("mp4 (*.mp4)|*.mp4||"));
    dialog.SetInitialFolder(corvane::FromPath(folder));
    dialog.SetTargetCheck([&](const CString& path) {
        checked.push_back(path);
        return path.Right(10) == CString("itself.mp4") ? CString("That is the recording itself.") : CString();
    });

    const auto fileDialog = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
    const auto messageBox = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    const auto choose = [&](const char* name) {
        QFileDialog* d = fileDialog();
        // Typed, as a user does into the focused name box, which leaves no earlier choice selected.
        for (const char* view : {"listView", "treeView"})
            if (auto* v = d->findChild<QAbstractItemView*>(QString::fromLatin1(view)); v && v->selectionModel())
                v->selectionModel()->clearSelection();
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(name));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);   // as the Save button does
    };
    const auto answer = [&](QMessageBox::StandardButton button) {
        QMessageBox* box = messageBox();
        boxes.push_back(box->text());
        if (QAbstractButton* b = box->button(button)) b->click();
        else box->reject();
    };
    // Whatever happens, no Qt dialog outlives the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
    guard.start(corvane::testsupport::kModalWaitMs);
    const auto aFileDialog = [&] { return fileDialog() != nullptr; };
    const auto aMessageBox = [&] { return messageBox() != nullptr; };
    const INT_PTR result = corvane::testsupport::RunModal(
        dialog, {{"the save dialog", aFileDialog, [&] { choose("other.mp4"); }},
                 {"the question about replacing other.mp4", aMessageBox, [&] { answer(QMessageBox::No); }},
                 {"the save dialog again", aFileDialog, [&] { choose("itself.mp4"); }},
                 {"the refusal", aMessageBox, [&] { answer(QMessageBox::Ok); }},
                 {"the save dialog once more", aFileDialog, [&] { choose("copy"); }}});
    guard.stop();

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetPathName(), corvane::FromPath(folder / "copy.mp4"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("other.mp4"))) << boxes[0].toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("That is the recording itself."));   // and no question before it
    EXPECT_EQ(checked, (std::vector<CString>{corvane::FromPath(folder / "other.mp4"), corvane::FromPath(folder / "itself.mp4"),
                                             corvane::FromPath(folder / "copy.mp4")}));
    std::filesystem::remove_all(folder);
}

namespace {
// Qt's own box or dialog, shown for an owner window; what the call answers.
struct OwnerGoneRow {
    const char* what;
    std::function<INT_PTR(CWnd& owner)> show;
    INT_PTR answer;
};

void PrintTo(const OwnerGoneRow& row, std::ostream* os) { *os << row.what; }

const OwnerGoneRow kOwnerGoneRows[] = {
    {"MessageBox",
     [](CWnd& owner) { return static_cast<INT_PTR>(MessageBox(owner.GetSafeHwnd(), CString("Delete?"), CString("Corvane"), MB_YESNO)); },
     IDNO},
    {"SaveDialog",
     [](CWnd& owner) {
         CFileDialog dialog(FALSE, CString("*.mp4"), CString("copy.mp4"), OFN_HIDEREADONLY, CString("mp4 (*.mp4)|*.mp4||"), &owner);
         dialog.SetTargetCheck([](const CString&) { return CString(); });   // Qt's dialog, never a native one
         return dialog.DoModal();
     },
     IDCANCEL},
};
}  // namespace

class OwnerGoneWhileShown : public DialogTest, public ::testing::WithParamInterface<OwnerGoneRow> {};

// The window a box or dialog was shown for is destroyed while it is up (a card taken out closes
// it): the box goes with its owner, and the call answers as cancelled.
TEST_P(OwnerGoneWhileShown, EndsWithItsOwnerAndAnswersAsCancelled) {
    const corvane::testsupport::ScopedEnv real("CORVANE_TEST", std::nullopt);   // Qt's own, not the safe cancel
    CSpyWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, CString(), CString("owner"), WS_POPUP | WS_VISIBLE, 60, 60, 400, 300, nullptr, 0));
    const auto shownForOwner = [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        return d && d->isVisible() && d->parentWidget() == owner.GetQWidget();
    };
    corvane::testsupport::ModalScript script({{"the box shown for its owner", shownForOwner, [&] { owner.DestroyWindow(); }}});
    EXPECT_EQ(GetParam().show(owner), GetParam().answer);
    EXPECT_TRUE(script.Finished()) << "the box ended before its owner went";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boxes, OwnerGoneWhileShown, ::testing::ValuesIn(kOwnerGoneRows),
                         [](const ::testing::TestParamInfo<OwnerGoneRow>& info) { return std::string(info.param.what); });

TEST_F(DialogTest, NearestMonitorOfARectangle) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const RECT inside{screen.left() + 10, screen.top() + 10, screen.left() + 50, screen.top() + 50};
    const RECT far{100000, 100000, 100010, 100010};
    EXPECT_EQ(MonitorFromRect(&inside, MONITOR_DEFAULTTONULL), QGuiApplication::primaryScreen());
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
    HMONITOR m = MonitorFromRect(&far, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(m, nullptr);
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfo(m, &info));
    EXPECT_EQ(CRect(info.rcMonitor).Width(), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_FALSE(GetMonitorInfo(nullptr, &info));
}
