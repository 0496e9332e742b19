/*
 * Drives the dialog through a fixed list of steps on a 20 ms Qt timer: each step waits until its
 * ready test holds, then acts once by sending commands to the dialog and writing report lines.
 * Each step gets its own deadline, which is restarted as the previous step acts. A missed deadline
 * writes a timeout line, drops the remaining steps and closes the dialog. The report file is
 * truncated when the check is created.
 */
#include "viewer/main/RunCheck.h"

#include "controls/statics/RImageNum.h"
#include "platform/media/VideoRenderer.h"
#include "viewer/ids/ViewerIds.h"
#include "viewer/main/CorvaneDlg.h"
#include "viewer/map/WebViewHost.h"
#include "viewer/video/VideoPicture.h"

#include <cstdlib>

namespace corvane::viewer {

namespace {

// Category list commands, sent in this order so that each category is listed once.
constexpr UINT kCategoryMenus[] = {ID_BOX_LIST_CONTINUOUS, ID_BOX_LIST_C_INCIDENT, ID_BOX_LIST_PARKING,
                                   ID_BOX_LIST_P_INCIDENT, ID_BOX_LIST_MANUAL,     ID_BOX_LIST_ARCHIVE};

// The speed display holds -1 when blanked, so any value of 0 or more means a speed is shown.
int ShownSpeed(CCorvaneDlg& dlg) { return dlg.SpeedDigits().GetValue(); }

// The pictures a pane has been given by its renderer.
std::uint64_t PicturesShown(CCorvaneDlg& dlg, const corvane::media::IVideoWindow& pane) {
    const auto* renderer = corvane::video::RendererOf(&dlg.VideoMgr(), &pane);
    // A pane without a renderer counts as having shown no pictures.
    return renderer ? renderer->FramesPresented() : 0;
}

// What the map area holds: "browser", "notice <reason>", or "nothing" while the browser is on its way.
std::string MapState(CCorvaneDlg& dlg) {
    CWebViewHost* host = dlg.MapHost();
    if (!host) return "nothing";
    if (host->HasWebView()) return "browser";
    // No web view and no fallback window yet means the browser is still starting.
    if (!host->GetFallbackWindow().GetSafeHwnd()) return "nothing";
    switch (host->GetFallbackWindow().GetReason()) {
    case CAlternativeWebView::Reason::RuntimeMissing: return "notice runtime-missing";
    case CAlternativeWebView::Reason::NoOpenGL: return "notice no-opengl";
    case CAlternativeWebView::Reason::StartFailed: break;
    }
    return "notice start-failed";
}

}  // namespace

std::unique_ptr<CRunCheck> CRunCheck::FromEnvironment(CCorvaneDlg& dlg) {
    const char* test = std::getenv("CORVANE_TEST");
    const char* report = std::getenv("CORVANE_RUN_CHECK");
    // The check runs only when the test flag is exactly "1" and the report path is non-empty; each
    // step then gets 20 seconds.
    if (!test || std::string(test) != "1" || !report || !*report) return nullptr;
    return std::make_unique<CRunCheck>(dlg, report, 20000);
}

CRunCheck::CRunCheck(CCorvaneDlg& dlg, const std::string& reportPath, int stepTimeoutMs)
    : m_dlg(dlg), m_report(reportPath, std::ios::trunc), m_stepTimeoutMs(stepTimeoutMs) {
    m_steps = {
        {"the card's recording lists",
         [this] { return m_dlg.IsInitDone() && !m_dlg.CardRoot().IsEmpty() && !m_dlg.Playlist().GetEntries().empty(); },
         [this] {
             Note("card " + m_dlg.CardRoot().ToUtf8());
             for (const UINT menu : kCategoryMenus) {
                 // SendMessage handles the command before returning, so the playlist read next
                 // belongs to the category just chosen.
                 m_dlg.SendMessage(WM_COMMAND, menu, 0);
                 const auto& entries = m_dlg.Playlist().GetEntries();
                 Note("list " + std::to_string(m_dlg.Category()) + " " + std::to_string(entries.size()) +
                      (entries.empty() ? std::string() : " " + entries.front().name.ToUtf8()));
             }
             // Goes back to the continuous list, selects its next entry and plays it.
             m_dlg.SendMessage(WM_COMMAND, ID_BOX_LIST_CONTINUOUS, 0);
             m_dlg.Playlist().SelectNext();
             m_dlg.SendMessage(WM_COMMAND, ID_BTN_PLAY, 0);
         }},
        {"a front/rear pair playing with the speed and pictures in both panes shown",
         [this] {
             CVideoMgr& video = m_dlg.VideoMgr();
             // Ready only when the pair is playing past position 0, with a speed shown and
             // pictures in both panes.
             return video.GetState() == STATE_PLAY && video.IsPaired() && video.GetPosition() > 0 &&
                    ShownSpeed(m_dlg) >= 0 && PicturesShown(m_dlg, m_dlg.MainVideo()) > 0 &&
                    PicturesShown(m_dlg, m_dlg.SubVideo()) > 0;
         },
         [this] {
             CVideoMgr& video = m_dlg.VideoMgr();
             Note("playing " + m_dlg.CurrentName().ToUtf8() + " sources " + std::to_string(video.GetSourceCount()) +
                  " paired " + std::to_string(video.IsPaired() ? 1 : 0));
             Note("speed " + std::to_string(ShownSpeed(m_dlg)));
             Note("pictures " + std::to_string(PicturesShown(m_dlg, m_dlg.MainVideo())) + " " +
                  std::to_string(PicturesShown(m_dlg, m_dlg.SubVideo())));
             Note("map " + MapState(m_dlg));
             // Closes through the exit accelerator, as the user does.
             m_dlg.SendMessage(WM_COMMAND, ID_ACCEL_EXIT, 0);
         }},
    };
    m_deadline.setRemainingTime(m_stepTimeoutMs);
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start();
}

void CRunCheck::Tick() {
    if (m_next >= m_steps.size()) return;
    Step& step = m_steps[m_next];
    if (step.ready()) {
        // The step index is advanced and the deadline re-armed before act runs, because act may
        // end the dialog; on the last step the timer is stopped first.
        ++m_next;
        m_deadline.setRemainingTime(m_stepTimeoutMs);
        if (m_next == m_steps.size()) m_timer.stop();
        step.act();   // may end the dialog
        return;
    }
    if (m_deadline.hasExpired()) {
        Note(std::string("timeout ") + step.awaited);
        // Moving past the last step makes every later tick return at once.
        m_next = m_steps.size();
        m_timer.stop();
        m_dlg.SendMessage(WM_COMMAND, ID_ACCEL_EXIT, 0);
    }
}

void CRunCheck::Closed() {
    m_timer.stop();
    Note("closed");
}

// std::endl flushes each line, so the report holds every note as soon as it is written.
void CRunCheck::Note(const std::string& line) { m_report << line << std::endl; }

}  // namespace corvane::viewer
