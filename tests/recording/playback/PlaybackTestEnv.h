#pragma once
// The stand-ins the manager's tests use: two panes, a notify window that behaves like the
// main dialog (it drains graph events and records what arrives), a host that records
// message boxes, and the extra recordings these tests need.

#include "tests/platform/media/MediaFixtures.h"
#include "tests/platform/media/TestPane.h"

#include "common/config/Config.h"
#include "recording/playback/VideoMgr.h"

#include <QDir>

#include <vector>

namespace corvane::testing {

class DialogStandIn : public media::QueuedNotifyWindow {
public:
    explicit DialogStandIn(CVideoMgr& mgr) : m_mgr(mgr) {}
    std::vector<UINT> messages;
    VIDEO_STATE stateAtComplete = STATE_PLAY;
    int sourcesAtComplete = -1;
    int completes = 0;

protected:
    media::MessageResult WindowProc(media::MessageId message, media::MessageWParam, media::MessageLParam) override
    {
        messages.push_back(message);
        if (message == playback::WM_GRAPH_NOTIFY)
            m_mgr.HandleGraphEvent();
        if (message == playback::WM_VIDEO_COMPLETE) {
            ++completes;
            stateAtComplete = m_mgr.GetState();
            sourcesAtComplete = m_mgr.GetSourceCount();
        }
        return 0;
    }

private:
    CVideoMgr& m_mgr;
};

class RecordingHost : public playback::IPlaybackHost {
public:
    struct Box {
        CString text, caption, yes, no;
        UINT type = 0;
    };
    std::vector<CString> boxes;
    std::vector<Box> shown;
    std::vector<CString> urls;
    std::vector<CString> gone;   // recordings it named as no longer there
    bool namesGone = false;      // whether it names them (else the manager's box tells)
    int answer = playback::kAnswerOk;

    int MessageBox(const CString& text, const CString& caption, UINT type) override
    {
        return MessageBoxWithButtonTexts(text, caption, type, CString(), CString());
    }
    int MessageBoxWithButtonTexts(const CString& text, const CString& caption, UINT type, const CString& yes,
                                  const CString& no) override
    {
        boxes.push_back(text);
        shown.push_back(Box{text, caption, yes, no, type});
        return answer;
    }
    bool OpenUrl(const CString& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool TellRecordingGone(const CString& path) override
    {
        if (namesGone)
            gone.push_back(path);
        return namesGone;
    }
    bool AnyBoxContains(const char* text) const { return AnyBoxContains(CString(text)); }
    bool AnyBoxContains(const CString& text) const
    {
        for (const auto& b : boxes)
            if (b.Find(text) >= 0)
                return true;
        return false;
    }
};

struct PlaybackFixtures {
    std::string swapFront, swapRear;   // front 160x96 with audio, rear 128x72 without, in a folder "cam_Rear"
    std::string minute;                 // 60 s recording
};

inline const PlaybackFixtures& ExtraFixtures()
{
    static PlaybackFixtures f;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string dir = Fixtures().dir + "/cam_Rear";
        QDir().mkpath(QString::fromStdString(dir));
        std::string err;
        recgen::Mp4Options front;
        recgen::Mp4Options rear;
        rear.width = 128;
        rear.height = 72;
        rear.audio = false;
        f.swapFront = dir + "/REC_2024_03_04_05_06_07_F.mp4";
        f.swapRear = dir + "/REC_2024_03_04_05_06_07_R.mp4";
        if (!recgen::WriteMp4(f.swapFront, recgen::MakeDrive(1709528767, 4), front, &err) ||
            !recgen::WriteMp4(f.swapRear, recgen::MakeDrive(1709528767, 4), rear, &err))
            throw std::runtime_error("swap pair: " + err);
        f.minute = Fixtures().dir + "/REC_2024_03_04_05_07_00_F.mp4";
        recgen::Mp4Options small;
        small.width = 64;
        small.height = 48;
        if (!recgen::WriteMp4(f.minute, recgen::MakeDrive(1709528820, 60), small, &err))
            throw std::runtime_error("minute: " + err);
    });
    return f;
}

// A manager with two panes, a dialog and a host.
struct Player {
    CVideoMgr mgr;
    TestPane mainPane{QSize(320, 180)};
    TestPane subPane{QSize(320, 180)};
    DialogStandIn dialog{mgr};
    RecordingHost host;

    Player()
    {
        EnsureApp();
        LoadLanguage(CString("ENGLISH"));   // the boxes speak the user's language
        mgr.SetVideoWindows(&mainPane, &subPane);
        mgr.SetNotifyWindow(&dialog);
        mgr.SetHost(&host);
    }
    bool Open(const std::string& path, bool single = false)
    {
        return mgr.OnMovieOpen(CString(path.c_str()), single, false);
    }
};

}  // namespace corvane::testing
