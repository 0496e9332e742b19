/*
 * Drives CVideoMgr through the Player harness. Each test opens a fixture recording, steers
 * playback with play, pause, seek, speed, zoom, mirror, proc amp, reverse mode or volume, and then
 * checks what the two test panes were given, which boxes the host showed and what the dialog was
 * told. Panes present on their own threads, so every picture check polls with WaitUntil instead of
 * looking right after the call. Times are in 100 ns ticks, the unit that pane times and
 * GetPosition100ns report.
 */
#include "PlaybackTestEnv.h"
#include "tests/platform/media/GstTestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace corvane::testing;
using namespace corvane::playback;
using corvane::media::S_OK;

namespace {

// One second in 100 ns ticks. kFrame, a tenth of it, is the step that the thresholds and
// tolerances below are written in.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kFrame = kSecond / 10;

// Inclusive on both sides. For example, Near(25 * kFrame, 27 * kFrame, 2 * kFrame) holds and a
// third frame of gap does not.
bool Near(std::int64_t a, std::int64_t b, std::int64_t tolerance) { return std::llabs(a - b) <= tolerance; }

// Each pane presents on its own thread, so one look may catch one a frame or two ahead on a busy
// machine: together means a look finds both within two frames before the five-second pair ends
// (at its end both show their last frame whatever happened before).
bool PanesTogether(const Player& p)
{
    // The bound on main makes a look taken at the very end fail, so WaitUntil keeps polling and
    // only a look from mid-playback can pass.
    const std::int64_t main = p.mainPane.LastTime(), sub = p.subPane.LastTime();
    return Near(main, sub, 2 * kFrame) && main < 49 * kFrame;   // the last frame is at 4.9 s
}

// Average of qGray over every pixel, so the result lies between 0 and 255. It is used to compare
// brightness before and after the proc amp change.
double MeanGray(const QImage& img)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            sum += qGray(img.pixel(x, y));
    return sum / (img.width() * img.height());
}

}  // namespace

TEST(VideoMgr, PairPlaysInBothPanesAndStaysTogether)
{
    Player p;
    // Opening the front file of a pair leaves the manager paused with two sources. The MP4 path
    // reports no AVI video streams.
    ASSERT_TRUE(p.Open(Fixtures().pairFront));
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
    EXPECT_TRUE(p.mgr.IsPaired());
    EXPECT_TRUE(p.mgr.IsMp4Mode());
    EXPECT_FALSE(p.mgr.IsHEVC());
    EXPECT_FALSE(p.mgr.IsAudioSkipped());
    EXPECT_EQ(p.mgr.GetSourceCount(), 2);
    EXPECT_EQ(p.mgr.GetVideoStreamCount(), 0);
    // GetDuration is in whole seconds. The pair lasts 5 s.
    EXPECT_EQ(p.mgr.GetDuration(), 5);

    p.mgr.ResetSize(true);
    ASSERT_EQ(p.mgr.Play(), S_OK);
    EXPECT_EQ(p.mgr.GetState(), STATE_PLAY);
    // Half a second on both panes shows that both pipelines are running before the seek.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 5 * kFrame && p.subPane.LastTime() >= 5 * kFrame; }));

    p.mgr.SetPosition(50);   // 2.5 s of 5 s, while playing
    // Waiting for both panes to pass 2.5 s confirms that the seek reached both sources, not just
    // the main one.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 25 * kFrame && p.subPane.LastTime() >= 25 * kFrame; }));
    EXPECT_TRUE(WaitUntil([&] { return PanesTogether(p); })) << "timed out waiting for both panes at one time";

    // The wait below also requires the rate of each pane's last frame to be 4.0. This proves that
    // the new speed reached both pipelines before the together check runs.
    p.mgr.SetVideoSpeed(4.0f);
    EXPECT_FLOAT_EQ(p.mgr.GetVideoSpeed(), 4.0f);
    ASSERT_TRUE(WaitUntil([&] {
        return p.mainPane.LastTime() >= 40 * kFrame && p.mainPane.last.Rate() == 4.0 && p.subPane.last.Rate() == 4.0;
    }));
    EXPECT_TRUE(WaitUntil([&] { return PanesTogether(p); })) << "timed out waiting for both panes at one time at 4x";
}

TEST(VideoMgr, RearFileOpensUnderItsFrontFile)
{
    Player p;
    // Opening the rear file of a pair still brings in its front. The widths tell them apart: the
    // front is 160 pixels wide and the rear 128.
    ASSERT_TRUE(p.Open(ExtraFixtures().swapRear));
    EXPECT_TRUE(p.mgr.IsPaired());
    EXPECT_FALSE(p.mgr.IsAudioSkipped());   // the audio comes from the front file; the rear has none
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    // A pause alone is enough to present a first frame on each pane.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && p.subPane.presented > 0; }));
    EXPECT_EQ(p.mainPane.last.Width(), 160);   // front
    EXPECT_EQ(p.subPane.last.Width(), 128);    // rear
}

TEST(VideoMgr, RearFileAloneWhenSingleChannel)
{
    Player p;
    // The second argument asks for a single channel, so the partner is dropped after it is found.
    ASSERT_TRUE(p.Open(ExtraFixtures().swapRear, true));
    EXPECT_EQ(p.mgr.GetSourceCount(), 1);   // the partner source was removed
    EXPECT_TRUE(p.mgr.IsAudioSkipped());    // the rear file has no audio: retried without it
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 2; }));
    EXPECT_EQ(p.mainPane.last.Width(), 128);
    // With one source, nothing may reach the sub pane.
    EXPECT_EQ(p.subPane.presented, 0);
}

TEST(VideoMgr, UnreadablePartnerPlaysTheSingleFile)
{
    // Builds a front file from the single fixture plus a same-named rear file holding plain text.
    // The partner is then listed but cannot be read, and opening must fall back to one source.
    const std::string dir = Fixtures().dir + "/badpartner";
    std::filesystem::create_directories(dir);
    const std::string front = dir + "/REC_2024_05_06_07_08_09_F.mp4";
    std::filesystem::copy_file(Fixtures().single, front, std::filesystem::copy_options::overwrite_existing);
    FILE* f = std::fopen((dir + "/REC_2024_05_06_07_08_09_R.mp4").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("not a recording", f);
    std::fclose(f);

    Player p;
    ASSERT_TRUE(p.Open(front));
    EXPECT_FALSE(p.mgr.IsPaired());
    EXPECT_EQ(p.mgr.GetSourceCount(), 1);
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 2; }));
    EXPECT_EQ(p.subPane.presented, 0);
}

TEST(VideoMgr, ClearedSubPaneGetsNoPictures)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().pairFront));
    // Only the sub renderer loses its window. The main renderer keeps clipping to the main pane.
    p.mgr.ClearSubVideoWindow();
    EXPECT_EQ(p.mgr.SubRenderer()->ClippingWindow(), nullptr);
    EXPECT_EQ(p.mgr.MainRenderer()->ClippingWindow(), &p.mainPane);
    ASSERT_EQ(p.mgr.Play(), S_OK);
    // The sub renderer keeps presenting frames. This shows that the sub pipeline still runs while
    // its pictures go nowhere.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 3 && p.mgr.SubRenderer()->FramesPresented() > 3; }));
    EXPECT_EQ(p.subPane.presented, 0);
}

TEST(VideoMgr, FolderNamesDoNotDecideThePanes)
{
    // The pair lives in "cam_Rear": the front file still plays in the main pane.
    Player p;
    ASSERT_TRUE(p.Open(ExtraFixtures().swapFront));
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && p.subPane.presented > 0; }));
    EXPECT_EQ(p.mainPane.last.Width(), 160);
    EXPECT_EQ(p.subPane.last.Width(), 128);
}

TEST(VideoMgr, RecordingWithoutAudioPlaysAfterTheRetry)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().noAudio));
    // The first attempt with audio fails and the retry without it succeeds.
    EXPECT_TRUE(p.mgr.IsAudioSkipped());
    EXPECT_FALSE(p.mgr.IsPaired());
    EXPECT_EQ(p.mgr.GetSourceCount(), 1);
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 5 * kFrame; }));
    // The retry shows no box to the user.
    EXPECT_TRUE(p.host.boxes.empty());
}

TEST(VideoMgr, HevcPairPlays)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().hevcFront));
    EXPECT_TRUE(p.mgr.IsHEVC());
    EXPECT_TRUE(p.mgr.IsPaired());
    ASSERT_EQ(p.mgr.Play(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 5 * kFrame && p.subPane.LastTime() >= 5 * kFrame; }));
}

TEST(VideoMgr, AviRecordingsUseTheirVideoStreams)
{
    // streams is the expected video stream count, subShows says whether a second stream should
    // reach the sub pane, and audioSkipped says whether the audio retry is expected.
    struct Case { std::string path; int streams; bool subShows; bool audioSkipped; };
    for (const Case& c : {Case{Fixtures().avi1, 1, false, false}, Case{Fixtures().avi2, 2, true, false},
                          Case{Fixtures().aviSilent, 1, false, true}}) {
        Player p;
        ASSERT_TRUE(p.Open(c.path)) << c.path;
        EXPECT_FALSE(p.mgr.IsMp4Mode());
        EXPECT_FALSE(p.mgr.IsPaired());
        EXPECT_EQ(p.mgr.GetSourceCount(), 1);
        EXPECT_EQ(p.mgr.GetVideoStreamCount(), c.streams);
        // Audio from pin 1 or pin 2 as the stream count says; without audio pin 1 is the
        // text stream and the retry connects the video alone.
        EXPECT_EQ(p.mgr.IsAudioSkipped(), c.audioSkipped) << c.path;
        ASSERT_EQ(p.mgr.Play(), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 5 * kFrame; }));
        // Only the two-stream AVI feeds the sub pane, and its picture must stay within two frames
        // of the main one.
        if (c.subShows) {
            ASSERT_TRUE(WaitUntil([&] { return p.subPane.LastTime() >= 5 * kFrame; }));
            EXPECT_TRUE(Near(p.mainPane.LastTime(), p.subPane.LastTime(), 2 * kFrame));
        } else {
            EXPECT_EQ(p.subPane.presented, 0);
        }
    }
}

TEST(VideoMgr, EndOfRecordingClosesBeforeComplete)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().shortClip));
    ASSERT_EQ(p.mgr.Play(), S_OK);
    // A longer wait than the default, to cover a whole clip playing to its end.
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, 8000));
    EXPECT_EQ(p.dialog.completes, 1);
    // The dialog records the state and source count at the moment it is told of completion.
    // Stopped with zero sources means the manager closed before notifying.
    EXPECT_EQ(p.dialog.stateAtComplete, STATE_STOP);
    EXPECT_EQ(p.dialog.sourcesAtComplete, 0);
    EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
    EXPECT_TRUE(p.mgr.GetLastPlaybackError().IsEmpty());
    // With the graph closed, handling an event returns E_ABORT.
    EXPECT_EQ(p.mgr.HandleGraphEvent(), corvane::media::E_ABORT);   // nothing left to read
    // The manager plays the next recording as usual.
    ASSERT_TRUE(p.Open(Fixtures().single));
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
}

TEST(VideoMgr, PipelineErrorStopsAndIsReported)
{
    // Works on a copy, because the file is truncated to 100 bytes after a successful open.
    const std::string copy = Fixtures().dir + "/pulled.mp4";
    std::filesystem::copy_file(Fixtures().single, copy, std::filesystem::copy_options::overwrite_existing);
    Player p;
    ASSERT_TRUE(p.Open(copy));
    std::filesystem::resize_file(copy, 100);   // the card goes away under the player
    p.mgr.Play();
    // Play on the truncated file may fail at once or shortly after. Either way the state must not
    // stay at STATE_PLAY.
    EXPECT_NE(p.mgr.GetState(), STATE_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return p.dialog.completes > 0; }, 8000));
    EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
    EXPECT_EQ(p.dialog.stateAtComplete, STATE_STOP);
    // The error text is kept after the stop, and the host's box carries the language string for
    // this failure.
    EXPECT_FALSE(p.mgr.GetLastPlaybackError().IsEmpty());
    EXPECT_TRUE(p.host.AnyBoxContains(GetLangText(CString("IDS_STRING_K_371"))));
}

// A recording that is no longer there is the host's to name when it can; a file that is there
// but does not load keeps the error box, whatever the host could say.
TEST(VideoMgr, AHostNamesAMissingRecordingInsteadOfTheErrorBox)
{
    Player p;
    // With namesGone set, the host claims missing recordings. The loop covers a missing MP4 and a
    // missing AVI in a missing folder.
    p.host.namesGone = true;
    for (const std::string& missing : {Fixtures().dir + "/vanished_F.mp4", Fixtures().dir + "/vanished/REC_F.avi"}) {
        p.host.boxes.clear();
        p.host.gone.clear();
        EXPECT_FALSE(p.Open(missing)) << missing;
        EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
        EXPECT_TRUE(p.host.boxes.empty()) << missing;
        // The host is told exactly once, with the path exactly as it was passed.
        EXPECT_EQ(p.host.gone, std::vector<CString>{CString(missing.c_str())});
    }

    p.host.gone.clear();
    // This file exists but is cut to 100 bytes, so it takes the error-box path and the host names
    // nothing.
    const std::string damaged = Fixtures().dir + "/damaged_F.mp4";
    std::filesystem::copy_file(Fixtures().single, damaged, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(damaged, 100);
    EXPECT_FALSE(p.Open(damaged));
    EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
    EXPECT_TRUE(p.host.AnyBoxContains("Failed to Load File"));
    EXPECT_TRUE(p.host.gone.empty());
    std::filesystem::remove(damaged);
}

TEST(VideoMgr, OpenFailsCleanlyForMissingFilesAndPlugins)
{
    Player p;
    // A missing file without a naming host falls back to the plain load-failure box.
    EXPECT_FALSE(p.Open(Fixtures().dir + "/missing_F.mp4"));
    EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
    EXPECT_TRUE(p.host.AnyBoxContains("Failed to Load File"));

    CString prompt = GetLangText(CString("IDS_STRING_K_328"));
    // The language text carries the sequence //n for line breaks. The box text is expected to
    // begin with the prompt after that replacement.
    prompt.Replace(CString("//n"), CString("\n"));
    ASSERT_FALSE(prompt.IsEmpty());
    // An MP4 recording whose decoder pack is incomplete: one Download/Cancel prompt that
    // names the package; Download opens the package's page.
    struct Case { const char* hidden; const char* package; int answer; };
    // Each case hides one element, names the package expected in the prompt, and gives the answer
    // the host will return. Only kAnswerYes should open a page.
    for (const Case& c : {Case{"avdec_h264", "gstreamer1.0-libav", kAnswerOk}, Case{"qtdemux", "gstreamer1.0-plugins-good", kAnswerOk},
                          Case{"avdec_aac", "gstreamer1.0-libav", kAnswerYes}}) {
        HiddenElement hidden(c.hidden);
        // The hiding must have taken effect, or the open below would succeed and the case would
        // test nothing.
        ASSERT_TRUE(hidden.Hidden()) << c.hidden;
        p.host.boxes.clear();
        p.host.shown.clear();
        p.host.urls.clear();
        p.host.answer = c.answer;
        EXPECT_FALSE(p.Open(Fixtures().single));
        EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
        ASSERT_EQ(p.host.shown.size(), 1u) << c.hidden;
        const auto& box = p.host.shown.front();
        EXPECT_EQ(box.text.Left(prompt.GetLength()), prompt);
        EXPECT_GE(box.text.Find(CString(c.package)), 0) << box.text.ToUtf8();
        EXPECT_EQ(box.caption, GetLangText(CString("IDS_STRING_K_327")));
        EXPECT_EQ(box.yes, GetLangText(CString("IDS_STRING_K_329")));
        EXPECT_EQ(box.no, GetLangText(CString("IDS_STRING_K_330")));
        // The low four bits of the box type hold the button kind, which must be the yes/no pair.
        EXPECT_EQ(box.type & 0xF, kBoxYesNo);
        if (c.answer == kAnswerYes) {
            ASSERT_EQ(p.host.urls.size(), 1u);
            // Exactly one URL is opened: a fixed package-page prefix followed by the package name.
            EXPECT_EQ(p.host.urls.front(), CString("https://packages.debian.org/bookworm/") + CString(c.package));
        } else {
            EXPECT_TRUE(p.host.urls.empty());
        }
    }
    // Restored so the later boxes are not answered with Yes.
    p.host.answer = kAnswerOk;
    {
        // The AVI chain names the filter it could not make, then fails to add it.
        HiddenElement hidden("avdec_h264");
        p.host.boxes.clear();
        EXPECT_FALSE(p.Open(Fixtures().avi1));
        EXPECT_EQ(p.mgr.GetState(), STATE_STOP);
        // The AVI path shows two boxes. The first names the filter that could not be made and the
        // package to install; the second reports the failure to add that same filter.
        ASSERT_EQ(p.host.boxes.size(), 2u);
        EXPECT_GE(p.host.boxes[0].Find(CString("Failed to Create Filter 'VM Video Decoder Sub'")), 0);
        EXPECT_GE(p.host.boxes[0].Find(CString("gstreamer1.0-libav")), 0);
        EXPECT_GE(p.host.boxes[1].Find(CString("VM Video Decoder Sub")), 0);
    }
    {
        // The hint is the language's own text.
        ASSERT_TRUE(LoadLanguage(CString("GERMAN")));
        HiddenElement hidden("avdec_h264");
        p.host.boxes.clear();
        EXPECT_FALSE(p.Open(Fixtures().single));
        EXPECT_TRUE(p.host.AnyBoxContains("Debian-Paket gstreamer1.0-libav"));
        ASSERT_TRUE(LoadLanguage(CString("ENGLISH")));
    }
    // Everything back: the same manager opens it.
    ASSERT_TRUE(p.Open(Fixtures().single));
    EXPECT_TRUE(p.mgr.Close());
    EXPECT_FALSE(p.mgr.Close());
}

TEST(VideoMgr, GraphFiltersCarryTheirNames)
{
    // The names are compared as an ordered vector, so the filter order in the graph is part of
    // what is checked.
    struct Case { std::string path; std::vector<std::string> names; };
    const std::vector<Case> cases = {
        {Fixtures().pairFront,
         {"DirectShow VM MP4 Dual Source", "DirectShow VM MP4 Dual Source 2", "LAV Audio Decoder", "Audio Renderer",
          "VM Video Decoder Sub", "VM Video Decoder Main", "Video Mixing Renderer Sub", "Video Mixing Renderer Main"}},
        {Fixtures().avi1,
         {"DirectShow Async File Source", "DirectShow AVI Splitter", "ACM Audio Wrapper", "Audio Renderer",
          "VM Video Decoder Sub", "VM Video Decoder Main", "Video Mixing Renderer Sub", "Video Mixing Renderer Main"}},
    };
    Player p;
    // One Player is reused, so the second Open must replace the first graph's filters rather than
    // add to them.
    for (const Case& c : cases) {
        ASSERT_TRUE(p.Open(c.path)) << c.path;
        std::vector<std::string> names;
        for (const auto& f : p.mgr.Graph()->Filters())
            names.push_back(f->Name());
        EXPECT_EQ(names, c.names) << c.path;
    }
}

TEST(VideoMgr, NoAudioOutputMeansPlaybackWithoutSound)
{
    const char* fake = std::getenv("CORVANE_FAKE_AUDIO");
    // The value is copied because a pointer returned by getenv may be invalidated by a later
    // unsetenv or setenv. The variable is restored only if it was set.
    const std::string saved = fake ? fake : "";
    unsetenv("CORVANE_FAKE_AUDIO");
    {
        // With the audio sink unavailable, the open still succeeds without an audio renderer and
        // the video plays.
        HiddenElement hidden("autoaudiosink");
        Player p;
        ASSERT_TRUE(p.Open(Fixtures().single));
        EXPECT_FALSE(p.mgr.HasAudioRenderer());
        ASSERT_EQ(p.mgr.Play(), S_OK);
        EXPECT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() >= 5 * kFrame; }));
    }
    if (fake)
        setenv("CORVANE_FAKE_AUDIO", saved.c_str(), 1);
}

TEST(VideoMgr, PositionDurationAndTenSecondSteps)
{
    Player p;
    ASSERT_TRUE(p.Open(ExtraFixtures().minute));
    EXPECT_EQ(p.mgr.GetDuration(), 60);
    // d is the graph's own duration in 100 ns ticks. The expected positions below are derived from
    // it rather than from the rounded 60 s.
    const std::int64_t d = p.mgr.Graph() ? [&] { std::int64_t v = 0; p.mgr.Graph()->GetDuration(v); return v; }() : 0;
    ASSERT_GT(d, 59 * kSecond);

    // Stopped: seeking does nothing.
    CVideoMgr stopped;
    stopped.SeekForwards();
    stopped.SeekBackwards();
    EXPECT_EQ(stopped.GetPosition(), 0);

    ASSERT_EQ(p.mgr.Pause(), S_OK);
    p.mgr.SetPosition(50);
    // SetPosition takes a percentage of d. 50 gives 50 * d / 100, about 30 s, and GetPosition
    // reports 30 in whole seconds.
    EXPECT_EQ(p.mgr.GetPosition100ns(), 50 * d / 100);
    EXPECT_EQ(p.mgr.GetPosition(), 30);

    p.mgr.SetPosition(92);                      // 55.2 s: ten seconds on would pass the end
    p.mgr.SeekForwards();
    // The step forward is clamped to 1,000,000 ticks (0.1 s) before the end instead of passing it.
    EXPECT_EQ(p.mgr.GetPosition100ns(), d - 1'000'000);
    p.mgr.SetPosition(99);                      // within the last second: nothing happens
    const std::int64_t nearEnd = p.mgr.GetPosition100ns();
    p.mgr.SeekForwards();
    EXPECT_EQ(p.mgr.GetPosition100ns(), nearEnd);
    p.mgr.SetPosition(20);
    // 20 % of about 60 s is about 12 s. Forward gives about 22 s, and back returns exactly to the
    // 20 % point.
    p.mgr.SeekForwards();
    EXPECT_EQ(p.mgr.GetPosition100ns(), 20 * d / 100 + 10 * kSecond);
    p.mgr.SeekBackwards();
    EXPECT_EQ(p.mgr.GetPosition100ns(), 20 * d / 100);
    // The paused pane must show the new position within one frame.
    ASSERT_TRUE(WaitUntil([&] { return Near(p.mainPane.LastTime(), 20 * d / 100, kFrame); }))
        << p.mainPane.LastTime() << " presented " << p.mainPane.presented;
    p.mgr.SeekBackwards();                      // about 2 s
    p.mgr.SeekBackwards();                      // 2 s - 10 s stops at 0
    EXPECT_EQ(p.mgr.GetPosition100ns(), 0);
    // The pane shows the first frame after the clamped seek.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.LastTime() == 0; }));
}

TEST(VideoMgr, ZoomAndPanRectangles)
{
    Player p;
    // The pane size sets the base that the zoom rectangles are measured from.
    p.mainPane.Resize(QSize(640, 360));
    ASSERT_TRUE(p.Open(Fixtures().single));
    // Lets the size message from the opening arrive before the clear, so the count below sees only
    // the two zoom calls.
    ProcessEventsFor(50);   // the opening's own zoom message
    p.dialog.messages.clear();
    p.mgr.SetVideoViewSize(0.5f);
    // Half zoom centres a 320×180 picture in the 640×360 pane: left = (640 − 320) / 2 = 160 and
    // top = (360 − 180) / 2 = 90.
    EXPECT_EQ(p.mgr.GetMainRect(), (VideoRect{160, 90, 480, 270}));
    EXPECT_FLOAT_EQ(p.mgr.GetVideoViewSize(), 0.5f);
    p.mgr.SetVideoViewSize(2.0f);
    // Double zoom gives a 1280×720 rectangle placed at the origin.
    EXPECT_EQ(p.mgr.GetMainRect(), (VideoRect{0, 0, 1280, 720}));
    ASSERT_TRUE(WaitUntil([&] {
        return std::count(p.dialog.messages.begin(), p.dialog.messages.end(), WM_VIDEO_SIZE_CHANGED) == 2;
    }));

    p.mgr.MoveVideoPosByPercent(-50, 50);
    QRect dest;
    p.mgr.MainRenderer()->GetVideoPosition(dest);
    // The pan keeps the 1280×720 size and moves the renderer's destination by (−327, −187).
    EXPECT_EQ(VideoRect::FromQRect(dest), (VideoRect{-327, -187, 953, 533}));
    EXPECT_EQ(p.mgr.GetMainRect(), (VideoRect{0, 0, 1280, 720}));   // pans are measured from the zoomed place

    // The zoom resets with each opening and closing.
    p.mgr.Close();
    // Close puts the zoom back to 1.0.
    EXPECT_FLOAT_EQ(p.mgr.GetVideoViewSize(), 1.0f);
}

TEST(VideoMgr, MirrorFlipsThePicture)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().single));
    p.mgr.ResetSize(true);
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0; }));
    const QImage plain = p.mainPane.Compose();
    // Guards the checks below: if the picture were symmetric, a mirror would look like no change.
    ASSERT_NE(plain, plain.mirrored(true, false));   // the test picture is not symmetric

    p.mgr.SetMirror(true, false);
    EXPECT_EQ(p.mainPane.Compose(), plain.mirrored(true, false));
    // SetMirror sets the mirror state rather than toggling it, so a repeated call leaves the
    // picture mirrored.
    p.mgr.SetMirror(true, false);   // twice stays mirrored
    EXPECT_EQ(p.mainPane.Compose(), plain.mirrored(true, false));
    p.mgr.SetMirror(false, false);
    EXPECT_EQ(p.mainPane.Compose(), plain);
}

TEST(VideoMgr, NightVisionBrightensThePicture)
{
    Player p;
    ASSERT_TRUE(p.Open(Fixtures().single));
    ASSERT_TRUE(p.mgr.IsProcAmpSupported());
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0; }));
    // Paused in the middle of the recording.
    const int opened = p.mainPane.presented;
    p.mgr.SetPosition(50);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > opened; }));
    const double before = MeanGray(p.mainPane.last.ToImage());
    const int shown = p.mainPane.presented;
    const auto position = p.mgr.GetPosition100ns();

    // As the expected values show, 25 becomes a brightness of 0.25 and 15 a contrast of 1.15. The
    // zero call below gives the neutral 0 and 1.
    p.mgr.SetProcAmp(25, 15);   // night vision 2
    corvane::media::ProcAmpValues v;
    p.mgr.MainRenderer()->GetProcAmp(v);
    EXPECT_NEAR(v.brightness, 0.25f, 1e-5);
    EXPECT_NEAR(v.contrast, 1.15f, 1e-5);
    // Paused, the pane shows the same picture again by itself, through the amplifier.
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > shown; }))
        << "the paused picture was not shown again after the change";
    const double after = MeanGray(p.mainPane.last.ToImage());
    // More than 20 gray levels brighter on average, while the state stays paused and the position
    // is unchanged.
    EXPECT_GT(after, before + 20);
    EXPECT_EQ(p.mgr.GetState(), STATE_PAUSE);
    EXPECT_EQ(p.mgr.GetPosition100ns(), position);

    p.mgr.SetProcAmp(0, 0);
    p.mgr.MainRenderer()->GetProcAmp(v);
    EXPECT_FLOAT_EQ(v.brightness, 0.0f);
    EXPECT_FLOAT_EQ(v.contrast, 1.0f);
}

TEST(VideoMgr, ReverseModeWaitsForTheNextOpening)
{
    Player p;
    // Set while nothing is open, the mode is stored and only applied by the next Open.
    p.mgr.SetReverseMode(true);   // stopped: only remembered
    EXPECT_TRUE(p.mgr.GetReverseMode());
    ASSERT_TRUE(p.Open(ExtraFixtures().swapFront));
    // In reverse mode the renderers swap panes: the sub renderer clips to the main pane and the
    // main renderer to the sub pane.
    EXPECT_EQ(p.mgr.SubRenderer()->ClippingWindow(), &p.mainPane);
    EXPECT_EQ(p.mgr.MainRenderer()->ClippingWindow(), &p.subPane);
    ASSERT_EQ(p.mgr.Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return p.mainPane.presented > 0 && p.subPane.presented > 0; }));
    EXPECT_EQ(p.mainPane.last.Width(), 128);   // the partner in the main pane
    EXPECT_EQ(p.subPane.last.Width(), 160);

    p.mgr.SetReverseMode(false);
    // Turning the mode off while open restores the panes at once.
    EXPECT_EQ(p.mgr.MainRenderer()->ClippingWindow(), &p.mainPane);
}

TEST(VideoMgr, VolumeIsAppliedNowAndAtOpening)
{
    Player p;
    // Set before opening, this volume must still reach the graph when it is built.
    p.mgr.SetVolume(10);
    ASSERT_TRUE(p.Open(Fixtures().single));
    long v = 0;
    ASSERT_EQ(p.mgr.Graph()->get_Volume(v), S_OK);
    EXPECT_EQ(v, -999);
    p.mgr.SetVolume(50);
    ASSERT_EQ(p.mgr.Graph()->get_Volume(v), S_OK);
    // A change while open is applied to the graph immediately.
    EXPECT_EQ(v, -301);
    EXPECT_EQ(p.mgr.GetVolume(), 50);
}
