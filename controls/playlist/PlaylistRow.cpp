/*
 * Renders one playlist row. Init paints four shades of the name cell and of the size cell from
 * 9-patch pictures, plus three icons, into offscreen bitmaps once. Paint picks a shade from the
 * row's state and copies both cells into a composite bitmap, created on first paint. It then draws
 * icons and texts over the composite and copies it to the row's place on the target DC.
 * TextColorFor holds the colour rules as a static method.
 */
#include "controls/playlist/PlaylistRow.h"

#include "common/config/Config.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"

namespace {

// Converts a design-size value to the current DPI; every coordinate written below is at design
// size.
int S(int v) { return g_DPIScale.Scale(v); }

// Indexed by the shade enum below, so the order of these names must match kOdd, kEven, kSelected,
// kPressed.
const char* const kCellPictures[4] = {"bg_list01.9.png", "bg_list02.9.png", "bg_list_over.9.png",
                                      "bg_list_press.9.png"};
enum { kOdd = 0, kEven = 1, kSelected = 2, kPressed = 3 };

// Stretches the icon's whole bitmap into cx by cy using its per-pixel alpha at full constant
// opacity; an icon whose creation failed is skipped.
void Blend(CDC* dst, int x, int y, int cx, int cy, const COffscreenDC& icon) {
    if (!icon.IsValid()) return;
    dst->AlphaBlend(x, y, cx, cy, icon.GetDC(), 0, 0, icon.GetWidth(), icon.GetHeight(),
                    BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
}

}  // namespace

void CPlaylistRow::Init(CDC* reference, const RECT& rect) {
    m_rect = rect;
    CSkinPainter* painter = EnsureSkinPainter();
    for (int i = 0; i < 4; ++i) {
        const CString picture(kCellPictures[i]);
        if (m_name[i].CreateScaled(reference, kNameWidth, kHeight)) {
            CRect content;
            // Only the odd-shade pass asks for the picture's content rectangle, and the text rects
            // come from it alone, so all four shades are taken to share one content area.
            painter->DrawNinePatch(m_name[i], picture, i == kOdd ? &content : nullptr);
            if (i == kOdd) {
                m_nameText = content;
                m_nameText.left = S(m_nameText.left);
                m_nameText.top = S(m_nameText.top);
            }
        }
        if (m_size[i].CreateScaled(reference, kSizeWidth, kHeight)) {
            CRect content;
            painter->DrawNinePatch(m_size[i], picture, i == kOdd ? &content : nullptr);
            if (i == kOdd) {
                m_sizeText = content;
                // The size cell sits right of the name cell in the composite, so its text rect is
                // moved by the scaled name width, e.g. 224 at 150% scale moves it by 336.
                m_sizeText.left += S(kNameWidth);
                m_sizeText.right += S(kNameWidth);
            }
        }
    }
    if (m_nowPlaying.CreateScaled(reference, 4, 7)) painter->DrawNinePatch(m_nowPlaying, CString("ic_nowplaying.png"), nullptr);
    if (m_frontLink.Create(reference, 7, 20)) painter->DrawNinePatch(m_frontLink, CString("ic_front_link.png"), nullptr);
    if (m_rearLink.Create(reference, 7, 20)) painter->DrawNinePatch(m_rearLink, CString("ic_rear_link.png"), nullptr);
}

void CPlaylistRow::SetFont(const CString& face, int height, int width, int escapement, int orientation, int weight,
                           BYTE italic, BYTE underline) {
    m_font = FontDescription{face, height, width, escapement, orientation, weight, italic, underline};
}

COLORREF CPlaylistRow::TextColorFor(int selected, int playing, int mouseState, const CString& name) {
    // Precedence is selected, then playing, then pressed (mouse state 2), then plain, and an SOS_
    // prefix picks another colour at each step except pressed. E.g. a selected, playing row named
    // SOS_x gives 0x7F7FFF, and a pressed row that is neither selected nor playing gives 0xFFFFFF
    // whatever its name.
    const bool sos = name.Left(4) == CString("SOS_");
    if (selected) return sos ? 0x7F7FFF : 0xFFFFFF;
    if (playing) return sos ? 0x7554FF : 0xEBA83F;
    if (mouseState == 2) return 0xFFFFFF;
    return sos ? 0x3F3FFF : 0xCBB7A3;
}

void CPlaylistRow::Paint(CDC* dc) {
    if (!dc) return;
    // If the composite cannot be created the row paints nothing this time and tries again on the
    // next paint.
    if (!m_composite.IsValid() && !m_composite.CreateScaled(dc, kNameWidth + kSizeWidth, kHeight)) return;
    // Parity 1 uses the odd picture; the pressed state overrides the selected mark, which
    // overrides parity.
    int shade = m_parity == 1 ? kOdd : kEven;
    if (m_mouseState == 2) shade = kPressed;
    else if (m_entry.selected == 1) shade = kSelected;
    CDC* out = m_composite.GetDC();
    const COffscreenDC& name = m_name[shade];
    const COffscreenDC& size = m_size[shade];
    if (name.IsValid()) out->BitBlt(0, 0, name.GetWidth(), name.GetHeight(), name.GetDC(), 0, 0, SRCCOPY);
    if (size.IsValid())
        out->BitBlt(name.GetWidth(), 0, size.GetWidth(), size.GetHeight(), size.GetDC(), 0, 0, SRCCOPY);
    // Rows past the end of the list hold an empty entry and index -1, so they show only the
    // background shade with no icons or text.
    if (!m_entry.name.IsEmpty() || m_index != -1) DrawTexts(out);
    // The composite is copied at the scaled full row size to the row's top-left corner; the width
    // and height of m_rect are not used here.
    dc->BitBlt(m_rect.left, m_rect.top, S(kNameWidth + kSizeWidth), S(kHeight), out, 0, 0, SRCCOPY);
}

void CPlaylistRow::DrawTexts(CDC* dc) {
    CFont font;
    // A new font is built on every paint from the stored description, with height and width
    // scaled; an empty face falls back to the configured face, and the charset is the low byte of
    // the configured value.
    const CString face = m_font.face.IsEmpty() ? GetFontFaceName() : m_font.face;
    font.CreateFont(S(m_font.height), S(m_font.width), m_font.escapement, m_font.orientation, m_font.weight,
                    m_font.italic, m_font.underline, 0,
                    static_cast<BYTE>(GetFontValue(CString("DEFAULT_UI_CHARSET")) & 0xFF), OUT_DEFAULT_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, FF_MODERN, face);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    // Stored so GetTextColor reports the colour last drawn.
    m_textColor = TextColorFor(m_entry.selected, m_entry.playing, m_mouseState, m_entry.name);
    dc->SetTextColor(m_textColor);
    if (m_entry.playing == 1) Blend(dc, S(6), S(8), S(4), S(7), m_nowPlaying);
    // Channels 1 and 3 show the front link icon and channels 2 and 4 the rear one, at x 11 over
    // the full row height; channel 0 shows neither.
    if (m_entry.channel == 1 || m_entry.channel == 3) Blend(dc, S(11), 0, S(7), S(20), m_frontLink);
    else if (m_entry.channel == 2 || m_entry.channel == 4) Blend(dc, S(11), 0, S(7), S(20), m_rearLink);
    CRect nameRect = m_nameText;
    dc->DrawText(m_entry.name, &nameRect, DT_VCENTER | DT_SINGLELINE);
    CRect sizeRect = m_sizeText;
    dc->DrawText(m_entry.sizeText, &sizeRect, DT_VCENTER | DT_SINGLELINE);
    // Puts the previous font back before the local CFont is destroyed at scope end.
    dc->SelectObject(oldFont);
}
