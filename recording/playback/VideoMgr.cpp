// Opening, graph building and graph events of the playback manager.
#include "recording/playback/VideoMgr.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "platform/media/PictureBlocks.h"
#include "platform/sys/Paths.h"
#include "recording/playback/PlaybackRules.h"
#include "recording/playback/PlaybackTrace.h"

#include <QThread>

#include <algorithm>

using namespace corvane::media;
using namespace corvane::playback;

namespace {

// Sleeps the calling thread; HandleGraphEvent paces its reads of the event queue with it.
void Wait10ms() { QThread::msleep(10); }

// Integer results of graph building, caught by the opening.
constexpr int kErrAddFilter = -2;
// Thrown by ConnectFilter for any failed step; the two graph-connecting methods rethrow it as
// kErrConnection, and OnMovieOpen only checks that an int was thrown.
constexpr int kErrConnect = -3;
constexpr int kErrConnection = -4;

// The filters' names in the graph; they also name a filter that cannot be created.
constexpr const char* kNameMp4Source = "DirectShow VM MP4 Dual Source";
constexpr const char* kNameMp4Source2 = "DirectShow VM MP4 Dual Source 2";
constexpr const char* kNameAudioDecoder = "LAV Audio Decoder";
constexpr const char* kNameFileSource = "DirectShow Async File Source";
constexpr const char* kNameAviSplitter = "DirectShow AVI Splitter";
constexpr const char* kNameAudioWrapper = "ACM Audio Wrapper";
constexpr const char* kNameAudioRenderer = "Audio Renderer";
constexpr const char* kNameDecoderSub = "VM Video Decoder Sub";
constexpr const char* kNameDecoderMain = "VM Video Decoder Main";
constexpr const char* kNameRendererSub = "Video Mixing Renderer Sub";
constexpr const char* kNameRendererMain = "Video Mixing Renderer Main";

// Where the missing decoder pack is offered when the settings name no other page.
constexpr const char* kCodecPageDefault = "https://packages.debian.org/bookworm/%s";

}  // namespace

// The windows are only stored here; SetupVideoRendererSettings hands them to the renderers.
void CVideoMgr::SetVideoWindows(IVideoWindow* mainWnd, IVideoWindow* subWnd)
{
    m_pMainWnd = mainWnd;
    m_pSubWnd = subWnd;
}

void CVideoMgr::SetNotifyWindow(INotifyWindow* wnd) { m_pNotifyWnd = wnd; }

void CVideoMgr::SetHost(IPlaybackHost* host) { m_pHost = host; }

void CVideoMgr::ShowError(const CString& text, HRESULT code, bool showBox, const CString& note)
{
    // The line is always traced. The box, when asked for, has an empty caption and shows the note
    // after a blank line.
    const CString line = CString::Formatted(CString("Error : %s (0x%x)"), text, static_cast<std::uint32_t>(code));
    Trace(line);
    if (showBox)
        Host().MessageBox(note.IsEmpty() ? line : line + CString("\n\n") + note, CString(), kBoxOk);
}

// Falls back to the default host, so callers never need to check for nullptr.
IPlaybackHost& CVideoMgr::Host() const { return m_pHost ? *m_pHost : DefaultPlaybackHost(); }

CString CVideoMgr::PackageHint(const std::vector<std::string>& missing)
{
    // What the decoder pack is on Windows is a Debian package here: name it in the user's language.
    const std::string packages = JoinNames(PackagesForElements(missing), " ");
    // The same package list is passed for two placeholders of the language text.
    return CString::Formatted(GetLangText(CString("IDS_STRING_K_370")), packages, packages);
}

void CVideoMgr::ShowCodecPrompt(const std::vector<std::string>& missing)
{
    CString text = GetLangText(CString("IDS_STRING_K_328"));
    // The language text marks its line breaks as "//n".
    text.Replace(CString("//n"), CString("\n"));
    text += CString("\n\n") + PackageHint(missing);
    TraceF("Error : missing %s", JoinNames(missing));
    const int answer =
        ShowHookedMessageBox(m_pHost, text, GetLangText(CString("IDS_STRING_K_327")), kBoxYesNo | kBoxIconQuestion);
    // Only Yes opens the page. The default host answers OK, so without an installed host no
    // address is ever opened.
    if (answer != kAnswerYes)
        return;
    // The download page is a setting; "%s" stands for the package.
    CString url = GetInstallValue(CString("codec_url"));
    // An unset setting, or one that reads back as "Error Loading", falls back to the built-in
    // page.
    if (url.IsEmpty() || url == CString("Error Loading"))
        url = CString(kCodecPageDefault);
    const auto packages = PackagesForElements(missing);
    // Only the first package goes into the address; when there is none, "%s" is replaced by
    // nothing.
    url.Replace(CString("%s"), CString(packages.empty() ? "" : packages.front().c_str()));
    Host().OpenUrl(url);
}

template <typename T>
std::shared_ptr<T> CVideoMgr::CreateFilter(std::shared_ptr<T> filter, const CreateError& error, const CString& name)
{
    // The filter is passed back unchanged, nullptr included. The box adds the package hint only
    // when the creator named missing elements.
    if (!filter)
        ShowError(CString::Formatted(CString("Failed to Create Filter '%s'"), name), error.code, true,
                  error.missingElements.empty() ? CString() : PackageHint(error.missingElements));
    return filter;
}

void CVideoMgr::AddFilter(const std::shared_ptr<Filter>& filter, const CString& name)
{
    const HRESULT hr = m_pGraph->AddFilter(filter, name.ToUtf8());
    // The throw unwinds out of BuildGraph into the catch in OnMovieOpen, which then returns false.
    if (Failed(hr)) {
        ShowError(name, hr, true);
        throw kErrAddFilter;
    }
    TraceF("PASS AddFilter %s", name);
}

bool CVideoMgr::BuildGraph(bool mp4)
{
    KeepPictureBlocks();
    // The graph is created once and reused by later openings.
    if (!m_pGraph)
        m_pGraph = std::make_unique<FilterGraph>();
    // AVI recordings always decode as H.264; HEVC applies only to MP4, following the host's probe
    // stored in m_bHEVC.
    const Codec videoCodec = mp4 && m_bHEVC ? Codec::HEVC : Codec::H264;
    CreateError error;
    if (mp4) {
        // The MP4 chain is one decoder pack: without any part of it, offer it and stop.
        std::vector<std::string> needed{"filesrc", "qtdemux"};
        for (Codec c : {videoCodec, Codec::AAC})
            for (auto& e : DecoderFilter::ChainFor(c))
                needed.push_back(e);
        // Checked before any filter is created, so a missing part of the pack stops the opening
        // with a single prompt rather than one error per filter.
        if (auto missing = MissingElements(needed); !missing.empty()) {
            ShowCodecPrompt(missing);
            return false;
        }
        m_pSource1 = Mp4Source::Create(&error);
        if (!m_pSource1) {
            ShowCodecPrompt(error.missingElements);
            return false;
        }
        // Set only once the first source exists; LoadFile and OnMovieOpen pick their branch by it.
        m_bMp4Mode = true;
        AddFilter(m_pSource1, CString(kNameMp4Source));
        CreateError ignored;
        // Its error is ignored: without a second source the recording simply plays unpaired.
        m_pSource2 = Mp4Source::Create(&ignored);
        if (m_pSource2)
            AddFilter(m_pSource2, CString(kNameMp4Source2));
        // Reset before each creation, so a code or missing-element list left by the previous
        // creator is not reported for this one.
        error = {};
        m_pAudioDecoder = CreateFilter(DecoderFilter::Create(DecoderRole::Mp4Audio, {Codec::AAC}, &error), error,
                                       CString(kNameAudioDecoder));
        AddFilter(m_pAudioDecoder, CString(kNameAudioDecoder));
    } else {
        m_bMp4Mode = false;
        m_pFileSource = CreateFilter(FileSource::Create(&error), error, CString(kNameFileSource));
        AddFilter(m_pFileSource, CString(kNameFileSource));
        error = {};
        m_pAviSplitter = CreateFilter(AviSplitter::Create(&error), error, CString(kNameAviSplitter));
        AddFilter(m_pAviSplitter, CString(kNameAviSplitter));
        error = {};
        m_pAudioWrapper = CreateFilter(DecoderFilter::Create(DecoderRole::AviAudio, {Codec::PCM}, &error), error,
                                       CString(kNameAudioWrapper));
        AddFilter(m_pAudioWrapper, CString(kNameAudioWrapper));
    }

    error = {};
    m_pAudioRenderer = AudioRenderer::Create(&error);
    // A missing audio renderer does not stop the opening: m_bNoAudioRenderer makes both connecting
    // methods skip the audio branch.
    if (!m_pAudioRenderer) {
        TraceF("Error : Fail Create DSoundRender(0x%x)", static_cast<std::uint32_t>(error.code));
        m_bNoAudioRenderer = true;
    } else {
        Trace(CString("PASS Create DSoundRender"));
        m_bNoAudioRenderer = false;
        AddFilter(m_pAudioRenderer, CString(kNameAudioRenderer));
    }

    const DecoderRole role = mp4 ? DecoderRole::Mp4Video : DecoderRole::AviVideo;
    error = {};
    m_pSubDecoder = CreateFilter(DecoderFilter::Create(role, {videoCodec}, &error), error, CString(kNameDecoderSub));
    AddFilter(m_pSubDecoder, CString(kNameDecoderSub));
    error = {};
    m_pMainDecoder = CreateFilter(DecoderFilter::Create(role, {videoCodec}, &error), error, CString(kNameDecoderMain));
    AddFilter(m_pMainDecoder, CString(kNameDecoderMain));

    // The renderers are kept between openings. They are created only when absent, but added to the
    // graph on every call.
    if (!m_pSubRenderer) {
        error = {};
        m_pSubRenderer = CreateFilter(VideoRenderer::Create(&error), error, CString(kNameRendererSub));
    }
    if (m_pSubRenderer)
        AddFilter(m_pSubRenderer, CString(kNameRendererSub));
    if (!m_pMainRenderer) {
        error = {};
        m_pMainRenderer = CreateFilter(VideoRenderer::Create(&error), error, CString(kNameRendererMain));
    }
    AddFilter(m_pMainRenderer, CString(kNameRendererMain));
    // Every other failure above throws; false comes only from the decoder-pack prompts.
    return true;
}

void CVideoMgr::ShowLoadError(const CString& path, HRESULT code)
{
    // A recording deleted or taken away with its card since the caller looked: an error code
    // would tell the user nothing, the host names the recording instead.
    const bool told = corvane::IsPathGone(corvane::ToPath(path)) && Host().TellRecordingGone(path);
    ShowError(CString("Failed to Load File"), code, !told);
}

bool CVideoMgr::LoadFile(const CString& path)
{
    const std::string file = WideToAnsi(path);
    if (m_bMp4Mode) {
        const HRESULT hr = m_pSource1->Load(file);
        if (Failed(hr)) {
            ShowLoadError(path, hr);
            return false;
        }
        // Decided afresh for each file: paired only when the partner actually loads. A partner
        // that fails to load is not reported.
        m_bPaired = false;
        // A missing second source only means no partner.
        const CString partner = PartnerPath(path);
        // Skipped when PartnerPath finds no channel marker, or when it maps the path onto itself.
        if (m_pSource2 && !partner.IsEmpty() && partner != path)
            m_bPaired = Succeeded(m_pSource2->Load(WideToAnsi(partner)));
    } else {
        HRESULT hr = m_pFileSource->Load(file);
        // A file that does not read as AVI would only fail later, at the splitter, unseen.
        const auto& info = m_pFileSource->Info();
        // An AVI holding only audio streams loads, but is turned into VFW_E_UNSUPPORTED_STREAM
        // here and reported like any other load failure.
        if (Succeeded(hr) && (!info || info->container != Container::Avi ||
                              std::none_of(info->streams.begin(), info->streams.end(),
                                           [](const StreamInfo& s) { return s.kind == StreamKind::Video; })))
            hr = VFW_E_UNSUPPORTED_STREAM;
        if (Failed(hr)) {
            ShowLoadError(path, hr);
            return false;
        }
    }
    Trace(CString("PASS Load Movie File"));
    return true;
}

bool CVideoMgr::OnMovieOpen(const CString& path, bool singleMp4, bool singleAvi)
{
    Trace(CString("Corvane----->CVideoMgr::OnMovieOpen START"));
    Trace(CString("Corvane----->FilePath: ") + path);
    MarkBusy();
    if (m_pGraph)
        Close();
    // A hand-back walks every allocator arena under its lock: the opening does not run beside it.
    if (m_memoryReturned.valid())
        m_memoryReturned.wait();
    // Nothing of the previous recording decides this one.
    m_strLastError.Empty();
    m_bPaired = false;
    m_bSkipAudio = false;
    m_bNoAudioRenderer = false;
    m_nVideoStreamCount = 0;

    IPlaybackHost& host = Host();
    // Both probes go through the host, so an installed host can replace the library's checks.
    const bool mp4 = host.IsMp4Recording(path);
    m_bHEVC = host.IsHevcRecording(path);

    try {
        // BuildGraph returns false after its own prompt, or throws after its own error box, so
        // neither path adds another message here.
        if (!BuildGraph(mp4))
            return false;
    } catch (int) {
        return false;
    }
    // Attaches both renderers to their windows before any pin is connected.
    SetupVideoRendererSettings(false, false);
    if (!LoadFile(path))
        return false;
    m_nVideoStreamCount = 0;
    m_bSkipAudio = false;

    try {
        if (m_bMp4Mode) {
            // The rear file of a pair plays in the sub pane under its front file.
            Mp4Source* mainSource = m_pSource1.get();
            Mp4Source* subSource = m_pSource2.get();
            // Channel 2 is "R". In single mode, or without a loaded partner, the rear file stays
            // in the main pane.
            if (FileNameChannel(path) == 2 && !singleMp4 && m_bPaired)
                std::swap(mainSource, subSource);
            // Audio comes from output pin 1 of the main source. A request of 1 connects one video
            // stream; 0 asks for both.
            const int audioPin = 1;
            const int request = singleMp4 ? 1 : 0;
            try {
                ConnectMP4Graph(mainSource, subSource, audioPin, request);
            } catch (int) {
                // The retry runs without audio. It passes subSource only while m_pSource2 still
                // exists, because the first attempt may have removed it. ConnectFilter disconnects
                // pins first, so links left by the failed attempt are made again.
                m_bSkipAudio = true;
                ConnectMP4Graph(mainSource, m_pSource2 ? subSource : nullptr, audioPin, request);
            }
        } else {
            ConnectFilter(m_pFileSource.get(), m_pAviSplitter.get(), CString("Source to AVI Splitter"), 0);
            m_nVideoStreamCount = CountVideoPins();
            // With two video streams, splitter pins 0 and 1 are video and audio is on pin 2;
            // otherwise audio is on pin 1.
            const int audioPin = m_nVideoStreamCount > 1 ? 2 : 1;
            const int secondVideoPin = 1;
            // ConnectAVIGraph treats only exactly 2 as dual, so a count of 0, 1 or 3 connects a
            // single stream.
            const int request = singleAvi ? 1 : m_nVideoStreamCount;
            try {
                ConnectAVIGraph(request, audioPin, secondVideoPin);
            } catch (int) {
                m_bSkipAudio = true;
                ConnectAVIGraph(request, audioPin, secondVideoPin);
            }
        }
    } catch (int) {
        return false;
    }

    // m_nVolume 50 gives -301; 0 gives -10000, which is silence.
    const LONG attenuation = VolumeToAttenuation(m_nVolume);
    m_pGraph->put_Volume(attenuation);
    TraceF("CVideoMgr::SetVolume(%d)", static_cast<int>(attenuation));

    // Brightness, speed and zoom start over for each recording, while m_nVolume carries over.
    m_nBrightness = 50;
    SetVideoSpeed(1.0f);
    SetVideoViewSize(1.0f);
    Trace(CString("CVideoMgr::OnMovieOpen Init Value(Vol/Bri/Speed)"));

    // From here on, the graph announces pending events to the notify window as WM_GRAPH_NOTIFY,
    // and HandleGraphEvent drains them.
    m_pGraph->SetNotifyWindow(m_pNotifyWnd, WM_GRAPH_NOTIFY, 0);
    Trace(CString("Corvane CVideoMgr::OnMovieOpen QueryInterface(IID_IMediaEventEx)"));
    // An opened recording waits paused, and the reverse mode kept from before is applied again.
    m_state = STATE_PAUSE;
    if (m_bReverseMode) {
        Trace(CString("Corvane----->OpenVideo::SetReverseMode"));
        SetReverseMode(true);
    }
    TraceF("Corvane----->CVideoMgr::OnMovieOpen End. paired=%d", m_bPaired ? 1 : 0);
    return true;
}

void CVideoMgr::RemoveFromGraph(const std::shared_ptr<Filter>& filter)
{
    // Does nothing without a filter or a graph, which lets RemoveSource2 run a second time
    // harmlessly.
    if (filter && m_pGraph)
        m_pGraph->RemoveFilter(*filter);
}

void CVideoMgr::RemoveSource2()
{
    // Released once: a retry finds it gone.
    RemoveFromGraph(m_pSource2);
    m_pSource2.reset();
}

void CVideoMgr::ShareProcessors(int videoDecoders)
{
    // Both decoders get the same thread count, derived from how many video decoders will run.
    const int threads = DecoderFilter::ThreadsFor(videoDecoders);
    for (const auto& decoder : {m_pMainDecoder, m_pSubDecoder})
        if (decoder)
            decoder->SetThreads(threads);
}

void CVideoMgr::ConnectMP4Graph(Mp4Source* mainSource, Mp4Source* subSource, int audioPin, int streamRequest)
{
    // Two decoders count only when both panes will play: the request is not single, the recording
    // is paired and a second source exists.
    ShareProcessors(streamRequest != 1 && m_bPaired && subSource ? 2 : 1);
    try {
        if (streamRequest == 1) {
            ConnectFilter(mainSource, m_pMainDecoder.get(), CString("Lav Splitter to Decoder"), 0);
            ConnectFilter(m_pMainDecoder.get(), m_pMainRenderer.get(), CString("Decoder to Video Renderer"), 0);
            // In single mode the second source is dropped unless it is the one playing.
            if (mainSource != m_pSource2.get())
                RemoveSource2();
        } else {
            Trace(CString("Corvane----->VIDEO STREAM 1"));
            ConnectFilter(mainSource, m_pMainDecoder.get(), CString("Lav Splitter to Decoder"), 0);
            ConnectFilter(m_pMainDecoder.get(), m_pMainRenderer.get(), CString("Decoder to Video Renderer"), 0);
            if (m_bPaired && subSource) {
                ConnectFilter(subSource, m_pSubDecoder.get(), CString("Decoder 2 to Lav Splitter"), 0);
                ConnectFilter(m_pSubDecoder.get(), m_pSubRenderer.get(), CString("Decoder 2 to Video Renderer 2"), 0);
            } else {
                RemoveSource2();
            }
        }
        if (!m_bSkipAudio && !m_bNoAudioRenderer) {
            // Audio always comes from the main source, that is, the file shown in the main pane.
            ConnectFilter(mainSource, m_pAudioDecoder.get(), CString("LAV Splitter to Audio Decoder"), audioPin);
            ConnectFilter(m_pAudioDecoder.get(), m_pAudioRenderer.get(), CString("Audio Decoder to Audio Renderer"), 0);
        }
        Trace(CString("PASS Filter Connect"));
    } catch (int) {
        // Whichever step failed, the caller sees kErrConnection; ConnectFilter has already traced
        // which step it was.
        throw kErrConnection;
    }
}

void CVideoMgr::ConnectAVIGraph(int streamRequest, int audioPin, int secondVideoPin)
{
    // Dual only for exactly two video streams; the second one comes from splitter pin
    // secondVideoPin.
    ShareProcessors(streamRequest == 2 ? 2 : 1);
    try {
        if (streamRequest == 2) {
            Trace(CString("Corvane----->VIDEO STREAM 2"));
            ConnectFilter(m_pAviSplitter.get(), m_pMainDecoder.get(), CString("AVI Splitter to Decoder"), 0);
            ConnectFilter(m_pMainDecoder.get(), m_pMainRenderer.get(), CString("Decoder to Video Renderer"), 0);
            ConnectFilter(m_pAviSplitter.get(), m_pSubDecoder.get(), CString("Decoder 2 to AVI Splitter"), secondVideoPin);
            ConnectFilter(m_pSubDecoder.get(), m_pSubRenderer.get(), CString("Decoder 2 to Video Renderer 2"), 0);
        } else {
            Trace(CString("Corvane----->VIDEO STREAM 1"));
            ConnectFilter(m_pAviSplitter.get(), m_pMainDecoder.get(), CString("AVI Splitter to Decoder"), 0);
            ConnectFilter(m_pMainDecoder.get(), m_pMainRenderer.get(), CString("Decoder to Video Renderer"), 0);
        }
        if (!m_bSkipAudio && !m_bNoAudioRenderer) {
            ConnectFilter(m_pAviSplitter.get(), m_pAudioWrapper.get(), CString("AVI Splitter to Audio Wrapper"), audioPin);
            ConnectFilter(m_pAudioWrapper.get(), m_pAudioRenderer.get(), CString("Audio Wrapper to Audio Renderer"), 0);
        }
        Trace(CString("PASS Filter Connect"));
    } catch (int) {
        throw kErrConnection;
    }
}

void CVideoMgr::ConnectFilter(Filter* from, Filter* to, const CString& step, int n)
{
    TraceF("{CVideoMgr::ConnectFilter} %s", step);
    // Failures are only traced, never shown in a box, and are thrown as kErrConnect.
    auto fail = [&](const char* call, HRESULT hr) {
        ShowError(CString(call), hr, false);
        TraceF("Connection failed: %s", step);
        throw kErrConnect;
    };
    // Output pin n of the source goes to input pin 0 of the target. A missing filter, pin or graph
    // is reported as VFW_E_NOT_FOUND.
    Pin* out = from ? from->OutputPin(n) : nullptr;
    Pin* in = to ? to->InputPin(0) : nullptr;
    if (!out || !in || !m_pGraph)
        fail("pGB->Connect(pOutPin,pInPin)", VFW_E_NOT_FOUND);
    // Both pins are freed first, so a pin left connected by an earlier attempt can be joined
    // again.
    if (HRESULT hr = m_pGraph->Disconnect(*out); Failed(hr))
        fail("pGB->Disconnect(pOutPin)", hr);
    if (HRESULT hr = m_pGraph->Disconnect(*in); Failed(hr))
        fail("pGB->Disconnect(pInPin)", hr);
    if (HRESULT hr = m_pGraph->Connect(*out, *in); Failed(hr))
        fail("pGB->Connect(pOutPin,pInPin)", hr);
}

int CVideoMgr::CountVideoPins()
{
    if (!m_pAviSplitter)
        return 0;
    int count = 0;
    // Counts the splitter outputs whose media type is video.
    for (int i = 0; i < m_pAviSplitter->OutputPinCount(); ++i)
        if (m_pAviSplitter->OutputPin(i)->Type().kind == StreamKind::Video)
            ++count;
    return count;
}

void CVideoMgr::SetupVideoRendererSettings(bool subOnly, bool clear)
{
    // subOnly leaves the main renderer alone, and clear detaches a renderer by passing nullptr;
    // letterboxing is set again in either case.
    if (!subOnly && m_pMainRenderer) {
        m_pMainRenderer->SetVideoClippingWindow(clear ? nullptr : m_pMainWnd);
        m_pMainRenderer->SetAspectRatioMode(AspectMode::LetterBox);
    }
    if (m_pSubRenderer) {
        m_pSubRenderer->SetVideoClippingWindow(clear ? nullptr : m_pSubWnd);
        m_pSubRenderer->SetAspectRatioMode(AspectMode::LetterBox);
    }
    Trace(CString("CVideoMgr::SetupVideoRendererSettings FVR::QueryInterface(IID_IVMRFilterConfig)"));
}

void CVideoMgr::ClearSubVideoWindow() { SetupVideoRendererSettings(true, true); }

int CVideoMgr::GetSourceCount() const
{
    // The primary source of either mode counts once and the second MP4 source once more, so an MP4
    // opening after RemoveSource2 reports 1.
    return (m_pSource1 || m_pFileSource ? 1 : 0) + (m_pSource2 ? 1 : 0);
}

CVideoMgr::HRESULT CVideoMgr::HandleGraphEvent()
{
    // Without a graph there is no event queue to read.
    if (!m_pGraph)
        return E_ABORT;
    Wait10ms();
    HRESULT hr = S_OK;
    GraphEvent event;
    // The queue belongs to the graph: once an event closed it, nothing more is read from it.
    while (m_pGraph && m_pGraph->GetEvent(event, 0) == S_OK) {
        // GetEvent with a timeout of 0 does not block, so the loop ends as soon as the queue is
        // empty.
        switch (event.code) {
        case EC_COMPLETE:
            // The graph is closed before the window is told; the message is sent, not posted, so
            // it is handled before this call goes on.
            Close();
            if (m_pNotifyWnd)
                m_pNotifyWnd->SendToWindow(WM_VIDEO_COMPLETE, 0, 0);
            break;
        case EC_ERRORABORT:
        case EC_USERABORT:
            // A pulled card or a broken file: stop and say so, never stay "playing".
            m_strLastError = CString(event.text.c_str());
            TraceF("CVideoMgr::HandleGraphEvent %d (0x%x) %s", static_cast<int>(event.code),
                   static_cast<int>(event.code), m_strLastError);
            Close();
            Host().MessageBox(GetLangText(CString("IDS_STRING_K_371")) + CString("\n\n") + m_strLastError, CString(),
                              kBoxOk | kBoxIconError);
            if (m_pNotifyWnd)
                m_pNotifyWnd->SendToWindow(WM_VIDEO_COMPLETE, 0, 0);
            break;
        // These are expected during playback and ignored; only unknown codes are traced.
        case EC_VIDEO_SIZE_CHANGED:
        case EC_PAUSED:
        case EC_VMR_RENDERDEVICE_SET:
            break;
        default:
            TraceF("CVideoMgr::HandleGraphEvent %d (0x%x)\n", static_cast<int>(event.code),
                   static_cast<int>(event.code));
            break;
        }
        Wait10ms();
        // hr never leaves S_OK, so a call that finds a graph always returns S_OK.
        hr = S_OK;
    }
    Wait10ms();
    return hr;
}

void CVideoMgr::PostNotify(UINT message)
{
    // Posted, so this returns before the window handles the message; nothing happens without a
    // notify window.
    if (m_pNotifyWnd)
        m_pNotifyWnd->PostToWindow(message, 0, 0);
}
