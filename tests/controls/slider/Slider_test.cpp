// CRSliderCtrl / CTSliderCtrl: geometry, reported values, sent and posted notifications,
// drags, locks, pictures and the value balloon.

#include "tests/controls/button/ControlFixture.h"

#include "controls/slider/RSliderCtrl.h"
#include "controls/slider/TSliderCtrl.h"
#include "viewer/ids/ViewerIds.h"

#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

using namespace ctltest;

namespace {

constexpr QRgb kBar = 0xFFFF0000, kTrack = 0xFF0000FF, kThumb = 0xFF00FF00, kThumbPress = 0xFFFFFF00;

// A 5 x 5 9-patch picture of one colour, stretch marks in the middle of the frame.
QImage NinePatch(QRgb colour) {
    QImage img(5, 5, QImage::Format_ARGB32);
    img.fill(0x00FFFFFF);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x) img.setPixel(x, y, colour);
    img.setPixel(2, 0, 0xFF000000);
    img.setPixel(0, 2, 0xFF000000);
    return img;
}

QImage Plain(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

class SliderTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Save("t_bar.9.png", NinePatch(kBar));
        Save("t_track.9.png", NinePatch(kTrack));
        Save("t_thumb16.png", Plain(16, 8, kThumb));
        Save("t_thumb16_press.png", Plain(16, 8, kThumbPress));
        Save("t_thumb_v.png", Plain(8, 16, kThumb));
        Save("t_thumb15.png", Plain(15, 7, kThumb));
        corvane::SetSkinPictureFolder(dir.path().toStdString());
        ASSERT_TRUE(host.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(10, 10, 690, 390), &top, 77));
        top.Clear();
    }
    void TearDown() override {
        ControlTest::TearDown();
        corvane::SetSkinPictureFolder({});
    }
    void Save(const char* name, const QImage& img) { ASSERT_TRUE(img.save(dir.filePath(QString::fromUtf8(name)), "PNG")); }

    // A horizontal slider of width x 16 with the 16-pixel thumb: margin 8, travel width - 16.
    template <class Slider>
    void MakeHorizontal(Slider& s, int width, CWnd* parent) {
        if constexpr (std::is_same_v<Slider, CTSliderCtrl>)
            ASSERT_TRUE(s.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP | WS_VISIBLE, 150, 200,
                                            width, 16, parent, 0));
        else
            ASSERT_TRUE(s.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(20, 40, 20 + width, 56), parent,
                                       ID_SLIDER_SEEK));
        s.SetNotifyId(ID_SLIDER_SEEK);
        s.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb16.png"),
                    CString(u"t_thumb16.png"), CString(u"t_thumb16_press.png"), 0, 16);
    }
    static QImage Shown(CWnd& wnd, bool layered) { return layered ? wnd.GetLayeredImage() : wnd.GetSurfaceImage(); }
    // One of the two 116-pixel sliders and the window it reports to: the layered one (to the
    // top window) or a child of a spy window of its own.
    struct EitherSlider {
        CSpyWnd spyHost;
        CTSliderCtrl layered;
        CRSliderCtrl child;
        CSpyWnd* owner = nullptr;
        CSliderCore* slider = nullptr;
    };
    void MakeEither(bool layered, EitherSlider& e) {
        ASSERT_TRUE(e.spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
        e.owner = layered ? &top : &e.spyHost;
        if (layered) {
            MakeHorizontal(e.layered, 116, &host);
            e.slider = &e.layered;
        } else {
            MakeHorizontal(e.child, 116, &e.spyHost);
            e.slider = &e.child;
        }
    }

    QTemporaryDir dir;
    CWnd host;   // a child window of the top window: sliders report to GetParent()
};

}  // namespace

TEST_F(SliderTest, ThumbPositionAndMargin) {
    CRSliderCtrl seek;
    ASSERT_TRUE(seek.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 643, 7), &host, ID_SLIDER_SEEK));
    seek.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb15.png"),
                   CString(u"t_thumb15.png"), CString(u"t_thumb15.png"), 0, 7);
    EXPECT_TRUE(seek.IsHorizontal());
    EXPECT_EQ(seek.GetMargin(), 8);
    seek.SetPos(50.0f);
    EXPECT_EQ(seek.GetThumbRect(), CRect(313, 0, 328, 7));
    const QImage& img = seek.GetSurfaceImage();
    EXPECT_EQ(img.pixel(313, 3), kThumb);
    EXPECT_EQ(img.pixel(100, 3), kBar);     // the bar left of the thumb
    EXPECT_EQ(img.pixel(500, 3), kTrack);   // the track right of it
}

TEST_F(SliderTest, ReportedValueAndClamping) {
    CRSliderCtrl vertical;
    ASSERT_TRUE(vertical.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 16, 116), &host, ID_SLIDER_VOLUME));
    vertical.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb_v.png"),
                       CString(u"t_thumb_v.png"), CString(u"t_thumb_v.png"), 4, 0);
    EXPECT_FALSE(vertical.IsHorizontal());
    struct Case {
        float set, pos;
        int value;
    };
    for (const Case c : {Case{30.0f, 30.0f, 70}, Case{150.0f, 100.0f, 0}, Case{-5.0f, 0.0f, 100}, Case{29.5f, 29.5f, 70},
                         Case{29.4f, 29.4f, 71}}) {
        vertical.SetPos(c.set);
        EXPECT_FLOAT_EQ(vertical.GetPos(), c.pos);
        EXPECT_EQ(vertical.GetValue(), c.value) << c.set;
    }
    // A vertical value grows upward: the bar runs from the thumb down.
    vertical.SetPos(50.0f);
    const QImage& img = vertical.GetSurfaceImage();
    EXPECT_EQ(vertical.GetThumbRect(), CRect(0, 50, 8, 66));
    EXPECT_EQ(img.pixel(8, 90), kBar);
    EXPECT_EQ(img.pixel(8, 20), kTrack);
    EXPECT_EQ(top.Messages().size(), 0u);   // SetPos reports nothing
}

TEST_F(SliderTest, ChildSliderSendsTheClickAndTheRelease) {
    // The child slider reports to its parent window.
    CSpyWnd spyHost;
    ASSERT_TRUE(spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
    CRSliderCtrl s;
    MakeHorizontal(s, 116, &spyHost);
    spyHost.Clear();
    input.MoveTo(Screen(s, CPoint(57, 8)));
    input.LeftDown();
    auto changes = spyHost.Only(WM_SLIDER_CHANGE);   // sent: there at once
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].wParam, static_cast<WPARAM>(ID_SLIDER_SEEK));
    EXPECT_EQ(changes[0].lParam, 50);
    EXPECT_FLOAT_EQ(s.GetPos(), 50.0f);
    EXPECT_EQ(s.GetThumbState(), 2);
    input.LeftUp();
    EXPECT_EQ(spyHost.Count(WM_SLIDER_RELEASE), 0);   // posted
    ProcessEvents();
    const auto releases = spyHost.Only(WM_SLIDER_RELEASE);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].wParam, static_cast<WPARAM>(ID_SLIDER_SEEK));
    EXPECT_EQ(releases[0].lParam, 0);
    EXPECT_EQ(s.GetThumbState(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SliderTest, LayeredSliderPostsTheClickToItsOwner) {
    CTSliderCtrl s;
    MakeHorizontal(s, 116, &host);   // created with a child window: the top window owns it
    EXPECT_EQ(s.GetParent(), &top);
    input.MoveTo(Screen(s, CPoint(57, 8)));
    input.LeftDown();
    EXPECT_EQ(top.Count(WM_SLIDER_CHANGE), 0);   // posted
    ProcessEvents();
    ASSERT_EQ(top.Count(WM_SLIDER_CHANGE), 1);
    EXPECT_EQ(top.Only(WM_SLIDER_CHANGE)[0].lParam, 50);
    input.LeftUp();
    ProcessEvents();
    ASSERT_EQ(top.Count(WM_SLIDER_RELEASE), 1);
    EXPECT_EQ(top.Only(WM_SLIDER_RELEASE)[0].wParam, static_cast<WPARAM>(ID_SLIDER_SEEK));
    // The layered picture shows the thumb where the value puts it.
    EXPECT_EQ(s.GetLayeredImage().pixel(55, 8), kThumb);
    EXPECT_EQ(s.GetLayeredImage().pixel(20, 8), kBar);
}

// A quick click or drag: the press, any move and the release all reach the slider before the
// owner runs a posted message (as when the window system hands them over in one batch). The
// release must still come after every change of that press.
TEST_F(SliderTest, ReleaseFollowsEveryChangeOfAQuickPress) {
    struct Case {
        const char* what;
        bool layered;
        int moveBy;   // a drag step before the release; 0 for a plain click
    };
    for (const Case c : {Case{"layered click", true, 0}, Case{"layered drag", true, 12}, Case{"child drag", false, 12}}) {
        SCOPED_TRACE(c.what);
        EitherSlider made;
        MakeEither(c.layered, made);
        if (HasFatalFailure()) return;
        CSpyWnd& owner = *made.owner;
        CWnd* slider = made.slider;
        ProcessEvents();
        owner.Clear();
        input.MoveTo(Screen(*slider, CPoint(57, 8)));
        input.LeftDown();
        if (c.moveBy != 0) input.MoveTo(Screen(*slider, CPoint(57 + c.moveBy, 8)));
        input.LeftUp();
        ProcessEvents();
        const auto order = owner.Sequence({WM_SLIDER_CHANGE, WM_SLIDER_RELEASE});
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.back(), WM_SLIDER_RELEASE) << "a change came after the release";
        EXPECT_EQ(std::count(order.begin(), order.end(), WM_SLIDER_RELEASE), 1);
        EXPECT_GE(std::count(order.begin(), order.end(), WM_SLIDER_CHANGE), 1);
    }
}

// A slider disabled under a held press (playback stopped meanwhile) never sees the
// button-up: the press ends there, with its release, and a move over the slider without a
// button, once it is enabled again, drags nothing.
TEST_F(SliderTest, APressEndsWhenTheSliderIsDisabledUnderIt) {
    for (const bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "layered" : "child");
        EitherSlider made;
        MakeEither(layered, made);
        if (HasFatalFailure()) return;
        CSpyWnd& owner = *made.owner;
        CSliderCore* slider = made.slider;
        ProcessEvents();
        input.MoveTo(Screen(*slider, CPoint(57, 8)));
        input.LeftDown();
        ProcessEvents();
        ASSERT_TRUE(slider->IsDragging());
        owner.Clear();
        slider->EnableWindow(FALSE);
        ProcessEvents();
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_EQ(slider->GetThumbState(), 0);
        EXPECT_EQ(owner.Count(WM_SLIDER_RELEASE), 1) << "the press ended without its release";
        input.LeftUp();   // where the slider no longer takes it
        ProcessEvents();
        slider->EnableWindow(TRUE);
        ProcessEvents();
        owner.Clear();
        const float before = slider->GetPos();
        input.MoveTo(Screen(*slider, CPoint(90, 8)));
        input.MoveTo(Screen(*slider, CPoint(30, 8)));
        ProcessEvents();
        EXPECT_EQ(owner.Count(WM_SLIDER_CHANGE), 0) << "a move without a button dragged the slider";
        EXPECT_FLOAT_EQ(slider->GetPos(), before);
        EXPECT_EQ(owner.Count(WM_SLIDER_RELEASE), 0);
    }
}

TEST_F(SliderTest, DragPostsEachStepAndStopsAtTheBounds) {
    CSpyWnd spyHost;
    ASSERT_TRUE(spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
    CRSliderCtrl s;
    MakeHorizontal(s, 116, &spyHost);
    s.SetPos(50.0f);   // thumb at x 50-66
    spyHost.Clear();
    input.MoveTo(Screen(s, CPoint(58, 8)));
    input.LeftDown();   // on the thumb: nothing reported
    EXPECT_EQ(spyHost.Count(WM_SLIDER_CHANGE), 0);
    EXPECT_EQ(s.GetThumbState(), 2);
    EXPECT_EQ(s.GetSurfaceImage().pixel(58, 4), kThumbPress);
    // Past an end the thumb stays there until the pointer comes back to the point it grabbed.
    const std::pair<int, int> steps[] = {{10, 60}, {0, 60}, {1000, 100}, {5, 100}, {-3000, 0},
                                         {-1, 0},  {30, 0}, {1926, 20}, {30, 50}};
    for (const auto& [dx, expected] : steps) {
        spyHost.Clear();
        // A move along the bar by dx; "0" is a move across it, which still reports the value.
        const int dy = dx == 0 ? (input.Position().y % 2 ? -1 : 1) : 0;
        input.MoveTo(CPoint(input.Position().x + dx, input.Position().y + dy));
        EXPECT_EQ(spyHost.Count(WM_SLIDER_CHANGE), 0);   // posted
        ProcessEvents();
        ASSERT_EQ(spyHost.Count(WM_SLIDER_CHANGE), 1) << dx;
        EXPECT_EQ(spyHost.Only(WM_SLIDER_CHANGE)[0].lParam, expected) << dx;
    }
    input.LeftUp();
    ProcessEvents();
    EXPECT_EQ(spyHost.Count(WM_SLIDER_RELEASE), 1);
    EXPECT_EQ(s.GetSurfaceImage().pixel(s.GetThumbRect().left + 2, 4), kThumb);
}

// A drag out past an end and back: the point of the thumb that was grabbed stays under the
// pointer (clamped to the track), however big or small the steps, on every slider and along
// both orientations. The sliders here are 116 pixels long with a 16-pixel thumb and maximum
// 100: one pixel is one step, so each pointer place reads one value.
TEST_F(SliderTest, ADragOutPastAnEndAndBackFollowsThePointer) {
    struct Path {
        const char* what;
        std::vector<int> along;   // pointer places along the track after the press at 58
    };
    const Path paths[] = {
        {"far past the far end in one move and back", {68, 1500, 68}},
        {"out in 80-pixel steps and back", {138, 218, 298, 378, 458, 538, 298, 78}},
        {"out in 5-pixel steps and back", {63, 68, 73, 78, 83, 88, 93, 98, 103, 108, 113, 118, 123, 128, 133,
                                           128, 118, 108, 98, 88, 78}},
        {"past the near end and back", {30, -900, 40}},
        {"past both ends and back", {-300, 700, -5, 20}},
    };
    enum class Kind { Child, Layered, Vertical };
    for (const Kind kind : {Kind::Child, Kind::Layered, Kind::Vertical}) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(kind == Kind::Child ? "child: " : kind == Kind::Layered ? "layered: " : "vertical: ") +
                         path.what);
            CSpyWnd spyHost;
            ASSERT_TRUE(spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
            CRSliderCtrl child;
            CTSliderCtrl layered;
            CSliderCore* slider = nullptr;
            CSpyWnd* owner = &top;
            if (kind == Kind::Child) {
                MakeHorizontal(child, 116, &spyHost);
                slider = &child;
                owner = &spyHost;
            } else if (kind == Kind::Layered) {
                MakeHorizontal(layered, 116, &host);
                slider = &layered;
            } else {
                ASSERT_TRUE(layered.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP | WS_VISIBLE,
                                                      400, 100, 16, 116, &host, 0));
                layered.SetNotifyId(ID_SLIDER_VOLUME);
                layered.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb_v.png"),
                                  CString(u"t_thumb_v.png"), CString(u"t_thumb_v.png"), 4, 0);
                slider = &layered;
            }
            if (HasFatalFailure()) return;
            const bool vertical = kind == Kind::Vertical;
            slider->SetPos(50.0f);   // the thumb over 50-66 along the track
            const auto at = [&](int along) {
                return Screen(*slider, vertical ? CPoint(3, along) : CPoint(along, 8));
            };
            // Position 50 plus the distance from the grab point, within the track; the vertical
            // slider reports its maximum less the position.
            const auto expected = [&](int along) {
                const int pos = std::clamp(50 + along - 58, 0, 100);
                return vertical ? 100 - pos : pos;
            };
            ProcessEvents();
            input.MoveTo(at(58));
            input.LeftDown();
            ProcessEvents();
            ASSERT_TRUE(slider->IsDragging());
            for (const int along : path.along) {
                owner->Clear();
                input.MoveTo(at(along));
                ProcessEvents();
                ASSERT_EQ(owner->Count(WM_SLIDER_CHANGE), 1) << "at " << along;
                EXPECT_EQ(owner->Only(WM_SLIDER_CHANGE)[0].lParam, expected(along)) << "at " << along;
                EXPECT_EQ(slider->GetValue(), expected(along)) << "at " << along;
            }
            // The thumb is drawn under the pointer again.
            const CRect thumb = slider->GetThumbRect();
            const int last = std::clamp(path.along.back(), 8, 108);
            EXPECT_TRUE(vertical ? thumb.top <= last && last < thumb.bottom : thumb.left <= last && last < thumb.right)
                << "the thumb lies at " << (vertical ? thumb.top : thumb.left) << ", the pointer at " << last;
            input.LeftUp();
            ProcessEvents();
            EXPECT_EQ(owner->Count(WM_SLIDER_RELEASE), 1);
        }
    }
}

// A press lasts until its button comes up or the slider loses the pointer under it: hidden
// alone or with the window it lies in, the capture taken by another window, disabled. Then the drag ends at the last place, its release
// comes once, behind every change, and neither a later move without a button nor the late
// button-up does anything.
TEST_F(SliderTest, APressEndsOnceWhenTheSliderLosesThePointer) {
    enum class Loss { Hidden, WindowHidden, CaptureTaken, Disabled };
    struct Case {
        const char* what;
        Loss loss;
    };
    const Case cases[] = {
        {"hidden", Loss::Hidden},
        {"its window hidden", Loss::WindowHidden},
        {"the capture taken", Loss::CaptureTaken},
        {"disabled", Loss::Disabled},
    };
    for (const bool layered : {false, true}) {
        for (const Case& c : cases) {
            // A pop-up stays in view when its owner is hidden, as owned windows do.
            if (layered && c.loss == Loss::WindowHidden) continue;
            SCOPED_TRACE(std::string(layered ? "layered, " : "child, ") + c.what);
            EitherSlider made;
            MakeEither(layered, made);
            if (HasFatalFailure()) return;
            CSpyWnd& owner = *made.owner;
            CSliderCore* slider = made.slider;
            CWnd& window = made.spyHost;   // what the child slider lies in
            CWnd other;
            ASSERT_TRUE(other.CreateEx(0, CString(), CString(u"other"), WS_POPUP, 600, 300, 50, 50, nullptr, 0));
            ProcessEvents();
            input.MoveTo(Screen(*slider, CPoint(57, 8)));
            input.LeftDown();
            input.MoveTo(Screen(*slider, CPoint(70, 8)));
            ProcessEvents();
            ASSERT_TRUE(slider->IsDragging());
            ASSERT_EQ(slider->GetValue(), 63);
            owner.Clear();
            switch (c.loss) {
                case Loss::Hidden: slider->ShowWindow(SW_HIDE); break;
                case Loss::WindowHidden: window.ShowWindow(SW_HIDE); break;
                case Loss::CaptureTaken: other.SetCapture(); break;
                case Loss::Disabled: slider->EnableWindow(FALSE); break;
            }
            ProcessEvents();
            EXPECT_FALSE(slider->IsDragging());
            EXPECT_EQ(slider->GetThumbState(), 0);
            EXPECT_EQ(slider->GetValue(), 63) << "the drag did not end at its last place";
            EXPECT_EQ(owner.Count(WM_SLIDER_RELEASE), 1) << "the press ended without its release";
            EXPECT_NE(CWnd::GetCapture(), slider);
            input.LeftUp();   // wherever it lands now
            ReleaseCapture();
            switch (c.loss) {
                case Loss::Hidden: slider->ShowWindow(SW_SHOWNOACTIVATE); break;
                case Loss::WindowHidden: window.ShowWindow(SW_SHOWNOACTIVATE); break;
                case Loss::CaptureTaken: break;
                case Loss::Disabled: slider->EnableWindow(TRUE); break;
            }
            ASSERT_TRUE(SyntheticInput::WaitShownAt(*slider, Screen(*slider, CPoint(90, 8))))
                << "the slider never showed again";
            input.MoveTo(Screen(*slider, CPoint(90, 8)));
            input.MoveTo(Screen(*slider, CPoint(30, 8)));
            ProcessEvents();
            EXPECT_EQ(owner.Count(WM_SLIDER_CHANGE), 0) << "a move without a button dragged the slider";
            EXPECT_EQ(slider->GetValue(), 63);
            EXPECT_EQ(owner.Count(WM_SLIDER_RELEASE), 1) << "the late button-up released the press again";
            input.MoveTo(CPoint(2000, 2000));
            ProcessEvents();
        }
    }
}

TEST_F(SliderTest, LockTwoHidesTheThumbAndIgnoresTheMouse) {
    CSpyWnd spyHost;
    ASSERT_TRUE(spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
    CRSliderCtrl gauge;
    ASSERT_TRUE(gauge.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(20, 40, 136, 56), &spyHost,
                                   ID_SLIDER_SPEED_GAUGE));
    gauge.SetNotifyId(ID_SLIDER_SPEED_GAUGE);
    gauge.SetLock(2);
    gauge.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(), CString(), CString(), 0, 16);
    gauge.SetPos(40.0f);
    const QImage& img = gauge.GetSurfaceImage();
    int thumbPixels = 0;
    for (int x = 0; x < img.width(); ++x) thumbPixels += img.pixel(x, 8) == kThumb;
    EXPECT_EQ(thumbPixels, 0);
    EXPECT_EQ(img.pixel(30, 8), kBar);
    EXPECT_EQ(img.pixel(60, 8), kTrack);
    spyHost.Clear();
    input.LeftClick(Screen(gauge, CPoint(100, 8)));
    input.MoveTo(Screen(gauge, CPoint(10, 8)));
    ProcessEvents();
    EXPECT_EQ(spyHost.Count(WM_SLIDER_CHANGE), 0);
    EXPECT_EQ(spyHost.Count(WM_SLIDER_RELEASE), 0);
    EXPECT_FLOAT_EQ(gauge.GetPos(), 40.0f);
}

TEST_F(SliderTest, EmptyRangeNeverDividesByZero) {
    CSpyWnd spyHost;
    ASSERT_TRUE(spyHost.Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &top, 78));
    CRSliderCtrl s;
    MakeHorizontal(s, 116, &spyHost);
    s.SetRangeMax(0.0f);
    s.SetPos(10.0f);
    EXPECT_FLOAT_EQ(s.GetPos(), 0.0f);
    EXPECT_EQ(s.GetThumbRect().left, 0);
    input.MoveTo(Screen(s, CPoint(90, 8)));
    input.LeftDown();
    input.MoveTo(Screen(s, CPoint(100, 8)));
    input.LeftUp();
    ProcessEvents();
    for (const auto& m : spyHost.Only(WM_SLIDER_CHANGE)) EXPECT_EQ(m.lParam, 0);
    // A slider no longer than its thumb has no travel: the position stays.
    CRSliderCtrl tiny;
    ASSERT_TRUE(tiny.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(0, 60, 16, 70), &spyHost, 5));
    tiny.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb16.png"),
                   CString(u"t_thumb16.png"), CString(u"t_thumb16.png"), 0, 10);
    tiny.SetPos(20.0f);
    input.MoveTo(Screen(tiny, CPoint(15, 5)));
    input.LeftDown();
    input.MoveTo(Screen(tiny, CPoint(2, 5)));
    input.LeftUp();
    EXPECT_FLOAT_EQ(tiny.GetPos(), 20.0f);
}

TEST_F(SliderTest, ParentPictureShowsThroughTheBackgroundSetter) {
    Save("t_clear.png", Plain(8, 8, 0x00000000));
    Save("t_red.png", Plain(8, 8, kBar));
    COffscreenDC parent;
    ASSERT_TRUE(parent.Create(CDC::ScreenDC(), 400, 200));
    parent.GetDC()->FillSolidRect(0, 0, 400, 200, RGB(10, 200, 30));
    CRSliderCtrl s;
    ASSERT_TRUE(s.CWnd::Create(CString(), CString(), WS_CHILD | WS_VISIBLE, CRect(20, 40, 136, 56), &host, ID_SLIDER_SEEK));
    s.SetImagesWithBackground(CString(u"t_red.png"), CString(u"t_clear.png"), CString(u"t_thumb16.png"),
                              CString(u"t_thumb16.png"), CString(u"t_thumb16_press.png"), parent.GetDC(), 0, 16);
    EXPECT_EQ(s.GetMargin(), 8);
    s.SetPos(50.0f);   // thumb at 50-66, the bar's leftmost 50 columns before it
    const QImage& img = s.GetSurfaceImage();
    EXPECT_EQ(img.pixel(20, 8), kBar);
    EXPECT_EQ(img.pixel(55, 8), kThumb);
    EXPECT_EQ(img.pixel(90, 8), qRgb(10, 200, 30));   // the clear track lets the parent show
}

TEST_F(SliderTest, BalloonFollowsTheThumbAndShowsTheValue) {
    CTSliderCtrl s;
    MakeHorizontal(s, 116, &host);
    s.SetBalloonMode(1);
    s.SetPos(0.0f);
    CTBalloon& balloon = s.Balloon();
    EXPECT_FALSE(balloon.IsWindowVisible());
    input.MoveTo(Screen(s, CPoint(4, 8)));   // on the thumb at value 0
    ASSERT_TRUE(balloon.IsWindowVisible());
    EXPECT_EQ(balloon.GetText(), CString(u"0"));
    auto expectAboveThumb = [&] {
        CRect b, thumb = s.GetThumbRect();
        balloon.GetWindowRect(&b);
        POINT t{thumb.left, thumb.top};
        s.ClientToScreen(&t);
        EXPECT_EQ(b.left, t.x - b.Width() / 3);
        EXPECT_EQ(b.top, t.y - b.Height());
    };
    expectAboveThumb();
    input.LeftDown();
    input.MoveTo(CPoint(input.Position().x + 42, input.Position().y));   // drag to 42
    EXPECT_EQ(balloon.GetText(), CString(u"42"));
    CRect b;
    balloon.GetWindowRect(&b);
    EXPECT_EQ(b.Width(), 33);
    expectAboveThumb();
    input.LeftUp();
    input.MoveTo(Screen(s, CPoint(110, 8)));   // off the thumb, no drag
    EXPECT_FALSE(balloon.IsWindowVisible());
    s.SetBalloonMode(2);   // rate index
    s.SetPos(3.0f);
    input.MoveTo(Screen(s, CPoint(s.GetThumbRect().left + 2, 8)));
    EXPECT_EQ(balloon.GetText(), CString(u"x1.0"));
    input.MoveTo(Screen(top, CPoint(600, 380)));
    ProcessEvents();   // the leave notification hides it
    EXPECT_FALSE(balloon.IsWindowVisible());
}

TEST_F(SliderTest, VerticalBalloonStandsLeftOfTheThumbAndUpdatesWithoutAMove) {
    CTSliderCtrl volume;
    ASSERT_TRUE(volume.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP | WS_VISIBLE, 400, 100, 16, 116,
                                         &host, 0));
    volume.SetNotifyId(ID_SLIDER_VOLUME);
    volume.SetBalloonMode(1);
    volume.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb_v.png"),
                     CString(u"t_thumb_v.png"), CString(u"t_thumb_v.png"), 4, 0);
    volume.SetPos(40.0f);   // value 60, thumb at y 40-56
    input.MoveTo(Screen(volume, CPoint(3, 45)));
    CTBalloon& balloon = volume.Balloon();
    ASSERT_TRUE(balloon.IsWindowVisible());
    EXPECT_EQ(balloon.GetText(), CString(u"60"));
    CRect b;
    balloon.GetWindowRect(&b);
    POINT t{0, 40};
    volume.ClientToScreen(&t);
    EXPECT_EQ(b.right, t.x);                    // left of the thumb
    EXPECT_EQ(b.top, t.y - b.Height() / 3);     // slightly raised
    // A change from outside: the owner asks the balloon to follow the last mouse point.
    volume.SetPos(42.0f);
    volume.UpdateBalloon();
    EXPECT_EQ(balloon.GetText(), CString(u"58"));
    volume.SetPos(90.0f);   // the thumb moved away from the last mouse point
    volume.UpdateBalloon();
    EXPECT_FALSE(balloon.IsWindowVisible());
}

// A wheel notch over the panel beside the slider moves the thumb under the point where the
// pointer last was on it: no balloon shows, since no leave would come to take it away.
TEST_F(SliderTest, BalloonFollowsTheThumbOnlyWhileThePointerIsOnTheSlider) {
    CTSliderCtrl volume;
    ASSERT_TRUE(volume.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, CString(), CString(), WS_POPUP | WS_VISIBLE, 400, 100, 16, 116,
                                         &host, 0));
    volume.SetBalloonMode(1);
    volume.SetImages(CString(u"t_bar.9.png"), CString(u"t_track.9.png"), CString(u"t_thumb_v.png"),
                     CString(u"t_thumb_v.png"), CString(u"t_thumb_v.png"), 4, 0);
    volume.SetPos(40.0f);
    input.MoveTo(Screen(volume, CPoint(3, 45)));
    ASSERT_TRUE(volume.Balloon().IsWindowVisible());
    input.MoveTo(Screen(top, CPoint(600, 380)));
    ProcessEvents();
    ASSERT_FALSE(volume.Balloon().IsWindowVisible());
    volume.SetPos(42.0f);   // the thumb still lies under the last point
    volume.UpdateBalloon();
    ProcessEvents();
    EXPECT_FALSE(volume.Balloon().IsWindowVisible());
}
