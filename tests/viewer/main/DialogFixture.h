#pragma once
// A main dialog run in a private viewer home (ViewerHome.h) with a card folder that a test
// fills: the fixture of the dialog's smaller test files.

#include "common/brand/ImageLibrary.h"
#include "controls/skin/DPIScale.h"
#include "platform/win/testing/TestApp.h"
#include "tests/support/ModalScript.h"
#include "tests/viewer/main/ViewerHome.h"
#include "tests/viewer/map/FakeWebPlatform.h"
#include "viewer/card/CardState.h"
#include "viewer/main/CorvaneDlg.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace viewertest {

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::wintest::EnsureApplication();
        g_DPIScale.SetDPI(96);   // as the application fixes it
        ASSERT_TRUE(LoadImageLibrary(std::filesystem::path(CORVANE_BIN_DIR) / kImageLibraryFileName));
        std::string t = (std::filesystem::temp_directory_path() / "corvane-dialog-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        base = t;
        card = base / "card";
        UseViewerHome(base, card);
        previous = corvane::card::SetLauncherNotifier([this](const corvane::LauncherDeviceInfo& info) {
            sent.push_back(info);
            return true;
        });
    }
    void TearDown() override {
        corvane::card::SetLauncherNotifier(previous);
        LeaveViewerHome(base);
    }
    // Runs a dialog, calls body once it is up, then closes it.
    void Run(const std::function<void(CCorvaneDlg&)>& body) {
        CCorvaneDlg dlg(nullptr, &web);
        Run(dlg, body);
    }
    // The same for a dialog the test made.
    static void Run(CCorvaneDlg& dlg, const std::function<void(CCorvaneDlg&)>& body) {
        QTimer::singleShot(0, [&] {
            body(dlg);
            dlg.SendMessage(WM_CLOSE);
        });
        const corvane::testsupport::ModalScript deadline({}, 2 * corvane::testsupport::kModalWaitMs);
        dlg.DoModal();
    }
    std::filesystem::path base, card;
    corvane::maptest::FakeWebPlatform web;
    corvane::card::LauncherNotifier previous;
    std::vector<corvane::LauncherDeviceInfo> sent;   // what the dialog told the launcher
};

}  // namespace viewertest
