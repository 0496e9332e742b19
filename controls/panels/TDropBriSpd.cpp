/*
 * Builds the playback panel's static picture once: the nine-patch background, the speed area, the
 * title, the label plate and the speed icon. Each paint then adds only the rate label before the
 * layered-popup helper presents the panel. The two sliders and the reset button are separate
 * pop-ups. OnCreate creates them at design positions, and OnShowWindow moves them to screen
 * positions worked out from the panel's client origin. Slider and wheel changes come back as
 * WM_SLIDER_CHANGE, update m_brightness or m_rate, invalidate the label and are sent on to the
 * parent. UpdateLayout destroys every kept picture and runs the same build steps again.
 */
#include "controls/panels/TDropBriSpd.h"

#include "common/config/Config.h"
#include "controls/common/BitmapBlend.h"
#include "controls/common/ControlMessages.h"
#include "controls/common/LanguageFont.h"
#include "controls/common/WindowPaint.h"
#include "controls/layered/LayeredPopupPaint.h"
#include "controls/layered/LayeredPresent.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

#include <algorithm>

namespace {

// Converts a design pixel count to the current DPI.
int S(int v) { return g_DPIScale.Scale(v); }

// Design y at which the wheel switches from the brightness slider (above) to the rate slider (at
// or below); it matches the top of the speed area.
constexpr int kWheelSplitY = 60;
// The design rectangles are scaled with S only when they are used.
const CRect kBrightnessLabel(13, 37, 50, 52);
const CRect kRateLabel(13, 94, 50, 109);
const CRect kTitle(35, 64, 140, 85);

// Puts a text bitmap into a design rectangle: top by the rounded-up half of the free height,
// left-aligned or centred the same way.
void PlaceText(CDC* dc, const CRect& design, CBitmap* text, bool centred) {
    if (!dc || !text) return;
    const CRect r(S(design.left), S(design.top), S(design.right), S(design.bottom));
    const int y = r.top + corvane::controls::CentringOffset(r.Height() - text->GetHeight());
    const int x = centred ? r.left + corvane::controls::CentringOffset(r.Width() - text->GetWidth()) : r.left;
    corvane::controls::BlendBitmap(dc, x, y, text);
}

}  // namespace

int CTDropBriSpd::RateIndex(float rate) {
    for (int i = 0; i < 6; ++i)
        if (rate == kRates[static_cast<size_t>(i)]) return i;
    return 6;
}

CTDropBriSpd::CTDropBriSpd() { Attach(this); }

CTDropBriSpd::~CTDropBriSpd() { DestroyWindow(); }

// ---- building ---------------------------------------------------------------------------

void CTDropBriSpd::MakeFont() { m_font = corvane::controls::CreateLanguageFont(12); }

// The panel picture is as large as the client when this is called; the nine-patch is drawn only if
// it could be created.
void CTDropBriSpd::DrawBackground() {
    CRect client;
    GetClientRect(&client);
    if (m_panel.Create(CDC::ScreenDC(), client.Width(), client.Height()))
        EnsureSkinPainter()->DrawNinePatch(m_panel, CString("play_setting_bg2.9.png"), nullptr);
}

// Does nothing without a panel picture. The title is drawn with m_font, so MakeFont must run
// before this, as both OnCreate and UpdateLayout do.
void CTDropBriSpd::Compose() {
    if (!m_panel.IsValid()) return;
    CSkinPainter* painter = EnsureSkinPainter();
    CDC* panel = m_panel.GetDC();
    // 139 x 55 is a design size that CreateScaled converts; the area lands at design (6, 60).
    if (m_speedArea.CreateScaled(CDC::ScreenDC(), 139, 55))
        painter->DrawNinePatch(m_speedArea, CString("contents_area.9.png"), nullptr);
    if (m_speedArea.IsValid())   // blended: a plain copy would punch its transparent corners through the panel
        panel->AlphaBlend(S(6), S(60), m_speedArea.GetWidth(), m_speedArea.GetHeight(), m_speedArea.GetDC(), 0, 0,
                          m_speedArea.GetWidth(), m_speedArea.GetHeight(), corvane::controls::SourceAlphaBlend());
    if (auto title = CreateTextBitmap(GetLangText(CString("IDS_STRING_K_028")), m_font.get(), 0xDEC1B2))
        PlaceText(panel, kTitle, title.get(), false);
    if (m_labelPlate.CreateScaled(CDC::ScreenDC(), 37, 15))
        painter->DrawNinePatch(m_labelPlate, CString("bg_text_small.9.png"), nullptr);
    if (m_labelPlate.IsValid())
        panel->AlphaBlend(S(13), S(94), m_labelPlate.GetWidth(), m_labelPlate.GetHeight(), m_labelPlate.GetDC(), 0, 0,
                          m_labelPlate.GetWidth(), m_labelPlate.GetHeight(), corvane::controls::SourceAlphaBlend());
    // The icon is drawn at its natural size, then stretched into a 21 x 21 design square at (10,
    // 64).
    if (painter->DrawNatural(CDC::ScreenDC(), m_icon, CString("ic_speed.png")))
        panel->AlphaBlend(S(10), S(64), S(21), S(21), m_icon.GetDC(), 0, 0, m_icon.GetWidth(), m_icon.GetHeight(),
                          corvane::controls::SourceAlphaBlend());
}

// One picture serves all three states, so only the caption colours set here tell normal from over
// and press.
void CTDropBriSpd::SetButtonPictures() {
    TEXTSTYLE style;
    style.text = GetLangText(CString("IDS_STRING_K_029"));
    style.normalColor = 0xBCA98C;
    style.overColor = 0xFFFFFF;
    style.pressColor = 0xFFFFFF;
    style.fontSize = 11;
    style.alignment = 1;
    const CString picture("setting_btn_nor.9.png");
    // The empty name leaves the button without a disabled picture.
    m_resetButton.SetNinePatchImages(picture, picture, picture, &style, CString());
}

void CTDropBriSpd::CreateSlider(CTSliderCtrl& slider, const char* name, int x, int y, int balloonMode, UINT id,
                                float maximum) {
    // The slider is a pop-up owned by the panel; this position is only a start, and OnShowWindow
    // moves it into place on the screen.
    slider.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), CString(name), WS_POPUP, x,
                             y, 75, 11, this, 0);
    slider.SetBalloonMode(balloonMode);
    slider.SetNotifyId(static_cast<int>(id));
    // The rate slider's range of 0-6 matches the indexes of kRates, while brightness runs from 0
    // to 100.
    slider.SetRangeMax(maximum);
    slider.SetImages(CString("volume_scroll.9.png"), CString("volume_scroll_bg.9.png"), CString("volume_handler_nor.png"),
                     CString("volume_handler_over.png"), CString("volume_handler_press.png"), 75, 3);
}

int CTDropBriSpd::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The panel picture and font come before Compose, and the child windows come last because they
    // need this window as their parent.
    DrawBackground();
    MakeFont();
    Compose();
    CreateSlider(m_brightnessSlider, "ScrBri", 58, 39, 1, ID_SLIDER_BRIGHTNESS, 100.0f);
    CreateSlider(m_rateSlider, "ScrSpd", 58, 96, 2, ID_SLIDER_SPEED, 6.0f);
    // Created at (0, 0) and placed only when the panel is shown.
    m_resetButton.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), CString("ScrInit"),
                                    WS_POPUP, 0, 0, 90, 21, this, 0);
    m_resetButton.SetCommandId(static_cast<int>(ID_BOX_SCRSETTING_INIT));
    SetButtonPictures();
    // Clicking the button must not take the activation from the panel (that would close it).
    m_resetButton.SetMouseActivate(FALSE);
    return 0;
}

// ---- operations -------------------------------------------------------------------------

void CTDropBriSpd::ResetValues() {
    // No notification is sent; the brightness slider takes m_brightness the next time OnShowWindow
    // runs.
    m_brightness = 50;
    m_rate = 1.0f;
    // RateIndex(1.0f) is 3, the middle of the seven positions.
    if (m_rateSlider.GetSafeHwnd()) m_rateSlider.SetPos(static_cast<float>(RateIndex(1.0f)));
    m_dirty = TRUE;
    Repaint();
}

void CTDropBriSpd::UpdateLayout() {
    // Every kept picture, including the paint buffer and composite, is released so that the
    // rebuild redraws them at the new size and with the new texts.
    m_panel.Destroy();
    m_speedArea.Destroy();
    m_labelPlate.Destroy();
    m_icon.Destroy();
    m_paint.Destroy();
    m_composite.reset();
    DrawBackground();
    MakeFont();
    Compose();
    if (m_resetButton.GetSafeHwnd()) {
        SetButtonPictures();
        // Rebuilt from the new pictures and caption, at once.
        m_resetButton.SetState(m_resetButton.GetState());
    }
    // Each child is a separate window, so each is invalidated on its own to repaint with the new
    // look.
    for (CWnd* w : {static_cast<CWnd*>(&m_brightnessSlider), static_cast<CWnd*>(&m_rateSlider),
                    static_cast<CWnd*>(&m_resetButton)})
        if (w->GetSafeHwnd()) w->Invalidate(TRUE);
    m_dirty = TRUE;
    // Repaint draws at once, and Invalidate also queues a WM_PAINT for the whole client.
    Repaint();
    Invalidate();
}

// ---- messages -------------------------------------------------------------------------------

LRESULT CTDropBriSpd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Both slider notifications and this panel's own wheel handler arrive here; the message is
    // consumed with 0.
    if (message == WM_SLIDER_CHANGE) {
        OnSliderChange(wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTDropBriSpd::OnSliderChange(WPARAM id, LPARAM value) {
    const CRect* label = nullptr;
    LPARAM report = 0;
    if (id == ID_SLIDER_BRIGHTNESS) {
        m_brightness = static_cast<int>(value);
        label = &kBrightnessLabel;
        report = m_brightness;
    } else if (id == ID_SLIDER_SPEED) {
        // Values outside the table keep the nearest end rather than reading past it.
        m_rate = kRates[static_cast<size_t>(std::clamp<LPARAM>(value, 0, 6))];
        label = &kRateLabel;
        report = RateIndex(m_rate);
    } else {
        return;
    }
    m_dirty = TRUE;
    // Only the label area is invalidated, without erase; m_dirty makes that paint compose again.
    const CRect area(S(label->left), S(label->top), S(label->right), S(label->bottom));
    InvalidateRect(&area, FALSE);
    // The owner gets the brightness value or the rate index, never the float rate.
    if (CWnd* owner = GetParent()) owner->SendMessage(WM_SLIDER_CHANGE, id, report);
}

BOOL CTDropBriSpd::OnCommand(WPARAM wParam, LPARAM) {
    // FALSE tells the caller that commands other than the reset are not handled here.
    if (LOWORD(wParam) != ID_BOX_SCRSETTING_INIT) return FALSE;
    m_brightness = 50;
    m_rate = 1.0f;
    if (m_rateSlider.GetSafeHwnd()) m_rateSlider.SetPos(static_cast<float>(RateIndex(1.0f)));
    m_dirty = TRUE;
    Repaint();
    // Unlike ResetValues, this path tells the owner, with the id in wParam and lParam 0.
    if (CWnd* owner = GetParent()) owner->SendMessage(WM_COMMAND, ID_BOX_SCRSETTING_INIT, 0);
    return TRUE;
}

BOOL CTDropBriSpd::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
    POINT p = screenPoint;
    ScreenToClient(&p);
    // For example, at 100% DPI a pointer at client y 70 works the rate slider and one at y 40
    // works brightness.
    const bool rate = p.y >= S(kWheelSplitY);
    CTSliderCtrl& slider = rate ? m_rateSlider : m_brightnessSlider;
    const float maximum = rate ? 6.0f : 100.0f;
    float pos = slider.GetPos();
    // Only a delta of exactly one notch moves the slider. Any other delta still sends the current
    // position, and at 6 a further notch up stays 6.
    if (slider.IsWindowVisible() && (delta == WHEEL_DELTA || delta == -WHEEL_DELTA)) {
        pos = std::clamp(pos + (delta == WHEEL_DELTA ? 1.0f : -1.0f), 0.0f, maximum);
        slider.SetPos(pos);
    }
    // Sent to this window, so it takes the same WindowProc path as a slider drag; the float
    // position is truncated.
    SendMessage(WM_SLIDER_CHANGE, rate ? ID_SLIDER_SPEED : ID_SLIDER_BRIGHTNESS, static_cast<LPARAM>(pos));
    return TRUE;
}

BOOL CTDropBriSpd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTDropBriSpd::OnShowWindow(BOOL show, UINT) {
    // Until OnCreate has made all three children, there is nothing to hide or place.
    if (!m_rateSlider.GetSafeHwnd() || !m_brightnessSlider.GetSafeHwnd() || !m_resetButton.GetSafeHwnd()) return;
    if (!show) {
        m_brightnessSlider.ShowWindow(SW_HIDE);
        m_rateSlider.ShowWindow(SW_HIDE);
        m_resetButton.ShowWindow(SW_HIDE);
        return;
    }
    // Design point, then scaled client point, then screen point, because the children are pop-ups
    // placed in screen coordinates.
    auto screenOf = [this](int x, int y) {
        POINT p{S(x), S(y)};
        ClientToScreen(&p);
        return p;
    };
    const POINT bri = screenOf(58, 39);
    // CWnd::MoveWindow is called with sizes already scaled by S.
    m_brightnessSlider.CWnd::MoveWindow(bri.x, bri.y, S(75), S(11), TRUE);
    m_brightnessSlider.SetPos(static_cast<float>(m_brightness));
    const POINT spd = screenOf(58, 96);
    m_rateSlider.CWnd::MoveWindow(spd.x, spd.y, S(75), S(11), TRUE);
    m_rateSlider.SetPos(static_cast<float>(RateIndex(m_rate)));
    // Neither the slider nor the button takes the activation from the panel.
    m_rateSlider.ShowWindow(SW_SHOWNA);
    const POINT btn = screenOf(31, 117);
    m_resetButton.CWnd::MoveWindow(btn.x, btn.y, S(90), S(21), TRUE);
    m_resetButton.ShowWindow(SW_SHOWNA);
}

void CTDropBriSpd::OnActivate(UINT state, CWnd*, BOOL) {
    // Default processing runs first, then losing activation, for example by a click outside, hides
    // the panel.
    Default();
    if (state == WA_INACTIVE) ShowWindow(SW_HIDE);
}

// ---- painting ---------------------------------------------------------------------------------

void CTDropBriSpd::OnPaint() {
    CPaintDC dc(this);
    Paint(&dc);
}

void CTDropBriSpd::Repaint() {
    // Draws at once through a client DC, outside WM_PAINT.
    corvane::controls::PaintThroughClientDC(*this, [this](CDC* dc) { Paint(dc); });
}

void CTDropBriSpd::Paint(CDC* dc) {
    auto compose = [&](CDC* buffer, const CRect& client) {
        if (m_panel.IsValid())
            buffer->BitBlt(0, 0, client.Width(), client.Height(), m_panel.GetDC(), 0, 0, SRCCOPY);
        // One decimal place, so 0.7 shows as "x0.7" and 4.0 as "x4.0".
        const CString label = CString::Formatted(CString("x%0.1f"), static_cast<double>(m_rate));
        if (auto text = CreateTextBitmap(label, m_font.get(), 0xBFA28B))
            PlaceText(buffer, kRateLabel, text.get(), true);
    };
    // The helper gets the paint buffer, the kept composite and m_dirty, and runs compose only when
    // it needs a new composite.
    corvane::controls::PaintLayeredPopup(*this, dc, m_paint, m_composite, m_dirty, compose);
}
