/*
 * Tests the card probe, its launcher notification, the card size and change rules, and the polling
 * watcher. When FindVovidivCard finds a card under one of the given roots, it sets the globals
 * g_bCardFound, g_strCardRoot and g_pBlackBoxData, and for a setup.cfg card it calls the launcher
 * notifier. The CardProbe fixture clears that shared state and swaps in a notifier that records
 * each payload. Afterwards it restores the previous notifier and clears the state again, because
 * the globals outlive each test. The watcher test needs a QCoreApplication and pumps its event
 * loop while waiting for the change callback.
 */
#include "viewer/card/CardState.h"
#include "viewer/card/CardWatcher.h"
#include "platform/sys/Paths.h"

#include "CardTestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace cardtest;
using namespace corvane::card;

class CardProbe : public ::testing::Test {
protected:
    void SetUp() override {
        ClearCardState();
        base = MakeTempDir("probe");
        // The replacement records each payload and reports success; the notifier it replaces is
        // kept so TearDown can put it back.
        previous = SetLauncherNotifier([this](const corvane::LauncherDeviceInfo& info) {
            sent.push_back(info);
            return true;
        });
    }
    void TearDown() override {
        SetLauncherNotifier(previous);
        ClearCardState();
        fs::remove_all(base);
    }
    fs::path base;
    LauncherNotifier previous;
    std::vector<corvane::LauncherDeviceInfo> sent;
};

TEST_F(CardProbe, SecondRootWithCardIsUsedAndLauncherTold) {
    fs::create_directories(base / "usb");
    WriteFile(base / "sd" / "setting" / "setup.cfg", SetupCfg("QA20(2CH)", "1.04.12", 45));
    ASSERT_TRUE(FindVovidivCard({base / "usb", base / "sd"}));
    EXPECT_TRUE(g_bCardFound);
    // The stored root ends with a slash.
    EXPECT_EQ(g_strCardRoot, corvane::FromPath(base / "sd") + u"/");
    ASSERT_TRUE(g_pBlackBoxData);
    EXPECT_EQ(g_pBlackBoxData->ModelName(), CString("QA20"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].modelName, "QA20");
    EXPECT_EQ(sent[0].firmwareVersion, "1.04.12");
    EXPECT_EQ(sent[0].regionCode, 45);
    EXPECT_EQ(sent[0].cardRoot, (base / "sd").string() + "/");
    // The shared payload round-trips the full root, however long.
    const auto decoded = corvane::DecodeDeviceInfo(corvane::EncodeDeviceInfo(sent[0]));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, sent[0]);
}

TEST_F(CardProbe, BlackboxCardIsNotReportedToLauncher) {
    WriteText(base / "SETTING" / "blackbox.cfg", "[blackbox]\nversion=3.1\nmodel=QC50\n");
    ASSERT_TRUE(FindVovidivCard({base}));
    EXPECT_EQ(g_pBlackBoxData->ModelName(), CString("QC50"));
    // Only setup.cfg cards are announced, but a blackbox.cfg card is still adopted as the current
    // card.
    EXPECT_TRUE(sent.empty());
}

TEST_F(CardProbe, ProbeWithoutCardKeepsTheLastDescription) {
    WriteFile(base / "card" / "setting" / "setup.cfg", SetupCfg("QA20"));
    ASSERT_TRUE(FindVovidivCard({base / "card"}));
    const CString root = g_strCardRoot;
    // A failed probe clears the found flag but keeps the root and description of the last card.
    EXPECT_FALSE(FindVovidivCard({base / "nothing"}));
    EXPECT_FALSE(g_bCardFound);
    EXPECT_EQ(g_strCardRoot, root);
    ASSERT_TRUE(g_pBlackBoxData);
    EXPECT_EQ(g_pBlackBoxData->ModelName(), CString("QA20"));
}

TEST_F(CardProbe, NoCardPayloadIsAllEmpty) {
    // The no-card payload is sent without any probe having run.
    NotifyLauncherNoCard();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].IsNoCard());
    EXPECT_TRUE(sent[0].modelName.empty());
}

TEST(CardSize, Rule) {
    struct Case {
        std::uint64_t bytes;
        float previous;
        float expected;
    } cases[] = {
        {7600ull << 20, 0.0f, 7600.0f / 1024.0f},   // an 8 GB card after formatting
        {512ull << 20, 0.0f, 0.0f},                 // small cards keep the previous value
        {1000ull << 20, 3.5f, 3.5f},
        {(1001ull << 20) + 5, 0.0f, 1001.0f / 1024.0f},
        {0, 0.0f, 0.0f},
    };
    // Above 1000 MiB the size is whole MiB divided by 1024, so 7600 MiB gives about 7.42 and the 5
    // extra bytes of the fourth case are dropped. At or below 1000 MiB, including zero, the
    // previous value comes back.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CardSizeGB(c.bytes, c.previous), c.expected) << c.bytes;
}

TEST(CardChangeRule, Table) {
    struct Case {
        bool shell, known, found;
        CardChange expected;
    } cases[] = {
        {false, false, true, CardChange::Inserted}, {false, true, true, CardChange::None},
        {true, true, true, CardChange::Inserted},   {true, false, true, CardChange::Inserted},
        {false, true, false, CardChange::Removed},  {true, true, false, CardChange::None},
        {false, false, false, CardChange::None},    {true, false, false, CardChange::None},
    };
    // Inserted whenever found is true and either shell is true or known is false; Removed only
    // when found is false, known is true and shell is false; otherwise None.
    for (const auto& c : cases)
        EXPECT_EQ(DecideCardChange(c.shell, c.known, c.found), c.expected) << c.shell << c.known << c.found;
}

TEST(CardWatcher, PolledRootsReportArrivalAndRemoval) {
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    // The watcher's polling runs on Qt's event loop, which needs an application object; argc and
    // argv are static because Qt needs them to stay valid for the object's whole life.
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);   // lives for the process

    const fs::path base = MakeTempDir("watch");
    int changes = 0;
    CCardWatcher watcher([&] { ++changes; });
    // Both polled roots start without a card, so the card written under b is the first change.
    watcher.Start({}, {base / "a", base / "b"}, 20);
    // Pumps events until n changes are seen or five seconds pass, so a missed change fails the
    // count check instead of hanging.
    auto waitFor = [&](int n) {
        QElapsedTimer t;
        t.start();
        while (changes < n && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    WriteFile(base / "b" / "setting" / "setup.cfg", SetupCfg("QA20"));
    waitFor(1);
    EXPECT_EQ(changes, 1);
    fs::remove_all(base / "b");
    waitFor(2);
    EXPECT_EQ(changes, 2);
    // Nothing changes: no further report.
    QElapsedTimer t;
    // Running the loop another 100 ms with nothing changed checks that an unchanged poll reports
    // nothing.
    t.start();
    while (t.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(changes, 2);
    // The signature has one character per root, "0" for no card, so two empty roots give "00".
    EXPECT_EQ(CCardWatcher::CardSignature({base / "a", base / "b"}), "00");
    fs::remove_all(base);
}
