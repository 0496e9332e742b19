/*
 * Keeps the playlist as a vector of entries and shows it through a fixed set of row objects, one
 * per whole row height of the client area. Relayout copies the entries from m_firstVisible onward
 * into those rows. Selected and playing marks are written both to the entry and, if it is on
 * screen, to its row copy, so no relayout is needed. A child scroll bar reports line and drag
 * moves back as WM_SCROLL_* messages. Play requests reach the parent as WM_COMMAND, sent
 * synchronously. Channels 1 then 2, or 3 then 4, on adjacent entries form pairs that step and wrap
 * together when both channels play. In hint mode four centred text lines replace the rows and left
 * clicks are ignored.
 */
#include "controls/playlist/RListCtrl.h"

#include "common/brand/Trace.h"
#include "common/config/Config.h"
#include "controls/common/ControlMessages.h"
#include "controls/skin/DPIScale.h"
#include "controls/skin/SkinPainter.h"
#include "platform/win/PopupPlacement.h"

#include <algorithm>

namespace {

// Converts a design-size value to the current DPI.
int S(int v) { return g_DPIScale.Scale(v); }

// The scroll bar column on the right edge of the client area; each arrow takes kArrowLength of it
// at the top and at the bottom.
constexpr int kBarWidth = 15;
constexpr int kArrowLength = 13;

// Languages whose hint lines need a gap between them.
bool NeedsHintGap(const CString& language) {
    for (const char* name : {"french", "japanese", "italian", "spanish", "russian", "german"})
        if (language == CString(name)) return true;
    return false;
}

}  // namespace

// The row height is fixed at construction and recomputed in OnSize, so a DPI change only shows
// once the window is resized.
CRListCtrl::CRListCtrl() : m_rowHeight(S(CPlaylistRow::kHeight)) { Attach(this); }

CRListCtrl::~CRListCtrl() {
    // The rows are released before the window is destroyed.
    m_rows.clear();
    DestroyWindow();
}

// ---- entries ----------------------------------------------------------------------------

void CRListCtrl::AddItem(const CString& name, int type, const CString& path, std::uint64_t sizeBytes, int channel) {
    PlaylistEntry entry;
    entry.type = type;
    entry.name = name;
    entry.path = path;
    // Converts bytes to megabytes in float and formats them with two decimals, e.g. 5242880 bytes
    // gives "5.00mb". Nothing is repainted; the new entry shows at the next Redraw.
    const float megabytes = static_cast<float>(sizeBytes) * (1.0f / 1048576.0f);
    entry.sizeText = CString::Formatted(CString("%0.2fmb"), static_cast<double>(megabytes));
    entry.channel = channel;
    m_entries.push_back(std::move(entry));
}

void CRListCtrl::DeleteAll() {
    m_entries.clear();
    // Scrolls to the top and repaints the now empty rows; the indexes are reset after the repaint,
    // which does not read them.
    m_firstVisible = 0;
    Redraw();
    m_playing = -1;
    m_nSelectedItem = -1;
}

int CRListCtrl::FindItem(const CString& name) const {
    // A linear search that returns the first entry with this name, or -1.
    for (int i = 0; i < Count(); ++i)
        if (m_entries[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

CString CRListCtrl::GetSelectedName() const {
    return Exists(m_nSelectedItem) ? m_entries[static_cast<size_t>(m_nSelectedItem)].name : CString();
}

CString CRListCtrl::GetPlayingName() const {
    return Exists(m_playing) ? m_entries[static_cast<size_t>(m_playing)].name : CString();
}

int CRListCtrl::PartnerOf(int index) const {
    // Pairs are only a front (1) directly followed by a rear (2), or a side left (3) directly
    // followed by a side right (4); neighbours outside the list read as -1. For channels
    // [0,1,2,3,4], PartnerOf(1) is 2, PartnerOf(2) is 1, PartnerOf(4) is 3 and PartnerOf(0) is -1.
    if (!Exists(index)) return -1;
    auto channelOf = [&](int i) { return Exists(i) ? m_entries[static_cast<size_t>(i)].channel : -1; };
    const int channel = channelOf(index);
    if ((channel == 1 && channelOf(index + 1) == 2) || (channel == 3 && channelOf(index + 1) == 4)) return index + 1;
    if ((channel == 2 && channelOf(index - 1) == 1) || (channel == 4 && channelOf(index - 1) == 3)) return index - 1;
    return -1;
}

int CRListCtrl::PairStart(int index) const {
    const int partner = PartnerOf(index);
    // Returns the lower index of a pair, or the index itself when it has no partner; e.g. with
    // channels [1,2], both 0 and 1 give 0.
    return partner >= 0 && partner < index ? partner : index;
}

CString CRListCtrl::GetLinkedName() const {
    const int partner = PartnerOf(m_playing);
    // Without a partner this falls back to the playing name, which is empty when nothing plays.
    return partner >= 0 ? m_entries[static_cast<size_t>(partner)].name : GetPlayingName();
}

BOOL CRListCtrl::IsPlayingRear() const {
    // Only channel 2 counts as rear here; a playing side right entry (4) gives FALSE.
    return Exists(m_playing) && m_entries[static_cast<size_t>(m_playing)].channel == 2 ? TRUE : FALSE;
}

BOOL CRListCtrl::IsPlayingSingle() const {
    return Exists(m_playing) && m_entries[static_cast<size_t>(m_playing)].channel == 0 ? TRUE : FALSE;
}

// ---- marks ------------------------------------------------------------------------------

CPlaylistRow* CRListCtrl::VisibleRow(int index) {
    const int i = index - m_firstVisible;
    // Maps an entry index to the row that shows it, or null when the entry is scrolled out of
    // view.
    if (index < 0 || i < 0 || i >= Rows()) return nullptr;
    return m_rows[static_cast<size_t>(i)].get();
}

void CRListCtrl::SetSelectedMark(int index, int value) {
    if (!Exists(index)) return;
    // Both copies are set, because rows hold copies of entries and are only refilled by Relayout;
    // an invalid index such as -1 makes this a no-op.
    m_entries[static_cast<size_t>(index)].selected = value;
    if (CPlaylistRow* row = VisibleRow(index)) row->SetSelected(value);
}

void CRListCtrl::SetPlayingMark(int index, int value) {
    if (!Exists(index)) return;
    m_entries[static_cast<size_t>(index)].playing = value;
    if (CPlaylistRow* row = VisibleRow(index)) row->SetPlaying(value);
}

// ---- layout and scrolling -------------------------------------------------------------------

CRect CRListCtrl::RowsArea() const { return CRect(m_client.left, m_client.top, m_client.right - S(kBarWidth), m_client.bottom); }

CRect CRListCtrl::TrackArea() const {
    return CRect(m_client.right - S(kBarWidth), m_client.top + S(kArrowLength), m_client.right,
                 m_client.bottom - S(kArrowLength));
}

void CRListCtrl::InvalidateRows() {
    const CRect rows = RowsArea();
    InvalidateRect(&rows, FALSE);
}

void CRListCtrl::Relayout() {
    const int count = Count(), rows = Rows();
    // A negative first index, or a list shorter than the rows, resets the view to the top. This is
    // how the clamps below, which can go negative, are absorbed.
    if (m_firstVisible < 0 || count < rows) m_firstVisible = 0;
    const int right = m_client.right - S(kBarWidth);
    for (int i = 0; i < rows; ++i) {
        CPlaylistRow& row = *m_rows[static_cast<size_t>(i)];
        const int e = m_firstVisible + i;
        if (e < count) {
            // Parity follows the entry index, not the row index, so an entry keeps its shade while
            // it scrolls.
            row.SetParity(e % 2 == 0 ? 1 : 0);
            row.SetEntry(m_entries[static_cast<size_t>(e)]);
            row.SetIndex(e);
        } else {
            row.SetEntry(PlaylistEntry{});
            row.SetIndex(-1);
        }
        // Rows are narrowed to end at the scroll bar column.
        row.SetRect(CRect(0, i * m_rowHeight, right, (i + 1) * m_rowHeight));
    }
    if (!m_noScrollUpdate && m_scrollBar.GetSafeHwnd()) {
        const int height = m_client.Height();
        if (count * m_rowHeight > height) {
            const int range = count - rows;
            // The bar takes the total pixel height, the page height and a 0-100 position. E.g. 30
            // entries at height 20 with 10 rows in 200 pixels gives (600, 200, first*100/20), and
            // a first index of 10 gives 50. A list that fits gets (1, 1, 0).
            const int position = range < 1 ? 0 : m_firstVisible * 100 / range;
            m_scrollBar.SetScrollInfo(count * m_rowHeight, height, position);
        } else {
            m_scrollBar.SetScrollInfo(1, 1, 0);
        }
        m_scrollBar.ShowWindow(SW_SHOW);
        // The bar draws its thumb when it paints; our invalidation does not reach it.
        m_scrollBar.RedrawThumb();
    }
    // m_noScrollUpdate suppresses the bar update for just one layout, the one that follows a drag
    // of the thumb.
    m_noScrollUpdate = FALSE;
}

void CRListCtrl::Redraw() {
    // Scrolling and selection methods below call this while already holding m_lock, so they take
    // it again from within.
    CSingleLock lock(m_lock);
    Relayout();
    const CRect rows = RowsArea(), track = TrackArea();
    InvalidateRect(&rows, FALSE);
    InvalidateRect(&track, FALSE);
}

void CRListCtrl::ClampScroll() {
    CSingleLock lock(m_lock);
    // Pulls the view back so the last page is full, e.g. 25 entries, 10 rows and a first index of
    // 20 give 15. With fewer entries than rows this goes negative and Relayout resets it to 0.
    if (Count() - m_firstVisible < Rows()) m_firstVisible = Count() - Rows();
    Redraw();
}

void CRListCtrl::ScrollTo(int index) {
    CSingleLock lock(m_lock);
    // The max is applied before the min, so with fewer entries than rows the result is negative,
    // and Relayout turns it into 0.
    m_firstVisible = std::min(std::max(index, 0), Count() - Rows());
    Redraw();
}

void CRListCtrl::ScrollByWheel(short delta) {
    CSingleLock lock(m_lock);
    // Only one exact wheel notch moves the view, by two entries; other deltas are ignored, as is
    // any delta while the bar is hidden.
    if (!m_scrollBar.IsWindowVisible()) return;
    if (delta == WHEEL_DELTA) ScrollTo(m_firstVisible - 2);
    else if (delta == -WHEEL_DELTA) ScrollTo(m_firstVisible + 2);
}

// ---- selection and play order -----------------------------------------------------------------

void CRListCtrl::PlaySelected() {
    CSingleLock lock(m_lock);
    if (Exists(m_playing)) m_entries[static_cast<size_t>(m_playing)].playing = 0;
    // Clears the old playing mark on the entry and on every row, then the selection becomes the
    // playing entry. Without a selection m_playing ends at -1 and the parent is not told.
    for (auto& row : m_rows) row->SetPlaying(0);
    m_playing = m_nSelectedItem;
    if (m_playing != -1) {
        SetPlayingMark(m_playing, 1);
        InvalidateRows();
        NotifyParent(WM_COMMAND, ID_BTN_PLAY_FORCE);
    } else {
        InvalidateRows();
    }
}

BOOL CRListCtrl::SelectNext() {
    CSingleLock lock(m_lock);
    const int count = Count(), rows = Rows();
    // Stepping needs at least two entries.
    if (count < 2) return FALSE;
    SetSelectedMark(m_nSelectedItem, 0);
    // From the last entry the selection wraps to the first, and the view goes back to the top.
    if (m_nSelectedItem == count - 1) {
        m_firstVisible = 0;
        Redraw();
        m_nSelectedItem = 0;
        InvalidateRows();
        SetSelectedMark(0, 1);
        return TRUE;
    }
    m_nSelectedItem = m_nSelectedItem < 0 ? 0 : m_nSelectedItem + 1;
    // A step onto the row just below the view scrolls by two, clamped to the last page. E.g. with
    // 30 entries and 10 rows, selection 9 to 10 with first 0 moves the view to 2.
    if (m_nSelectedItem - m_firstVisible == rows) {
        m_firstVisible = std::min(std::max(m_firstVisible + 2, 0), count - rows);
        Redraw();
    }
    SetSelectedMark(m_nSelectedItem, 1);
    InvalidateRows();
    return TRUE;
}

BOOL CRListCtrl::SelectPrev() {
    CSingleLock lock(m_lock);
    const int count = Count(), rows = Rows();
    if (count < 2) return FALSE;
    SetSelectedMark(m_nSelectedItem, 0);
    // Without a selection, going up starts from the bottom, as going up from the top does.
    if (m_nSelectedItem <= 0) {
        // Shows the last page: with 30 entries and 10 rows the view starts at 20 and the last row
        // (9) is marked. With 5 entries the clamp goes negative, Relayout resets it to 0, and row
        // 4 is marked.
        m_firstVisible = std::min(std::max(count - 1, 0), count - rows);
        Redraw();
        m_nSelectedItem = count - 1;
        m_entries[static_cast<size_t>(m_nSelectedItem)].selected = 1;
        const int lastRow = std::min(rows, count) - 1;
        if (lastRow >= 0) m_rows[static_cast<size_t>(lastRow)]->SetSelected(1);
        InvalidateRows();
        return TRUE;
    }
    m_nSelectedItem -= 1;
    // A step onto the row just above the view scrolls up by two, clamped to 0.
    if (m_nSelectedItem - m_firstVisible == -1) {
        m_firstVisible = std::min(std::max(m_firstVisible - 2, 0), count - rows);
        Redraw();
    }
    SetSelectedMark(m_nSelectedItem, 1);
    InvalidateRows();
    return TRUE;
}

BOOL CRListCtrl::SelectNextItem(BOOL singleChannel) {
    CSingleLock lock(m_lock);
    const int count = Count(), rows = Rows();
    // An empty list also returns FALSE below, since neither the playing nor the selected index can
    // exist.
    if (count == 1) return FALSE;
    int p = Exists(m_playing) ? m_playing : -1;
    if (p == -1) {
        if (!Exists(m_nSelectedItem)) {
            DebugTrace(CString("Select Next Item() m_nSelectedItem = -1\n"));
            return FALSE;
        }
        DebugTrace(CString("Select Next Item() lose focus. re-set select item no.\n"));
        p = m_nSelectedItem;
    }
    SetPlayingMark(p, 0);

    // With both channels playing, the playing recording's partner has just played with it.
    // Stepping over exactly that entry never lands on the second entry of another pair, and
    // the wrap lands on entry 0, which is never one.
    int next = p + 1;
    // When both channels play, the partner just after the playing entry is skipped, e.g. channels
    // [1,2,0] with entry 0 playing move to entry 2.
    if (!singleChannel && next == PartnerOf(p)) ++next;
    const bool wrap = next >= count;

    if (!wrap) {
        const int offset = next - m_firstVisible;
        if (offset < 0 || offset >= rows) {
            // Both channels scroll by two and a single channel by one, each clamped to the last
            // page.
            if (!singleChannel) m_firstVisible = std::min(std::max(m_firstVisible + 2, 0), count - rows);
            else m_firstVisible = std::min(m_firstVisible < 0 ? 0 : m_firstVisible + 1, count - rows);
            Redraw();
        }
        m_playing = next;
        SetPlayingMark(next, 1);
    } else {
        // The wrap plays entry 0, makes it the selection and returns the view to the top.
        if (m_nSelectedItem != -1 && m_nSelectedItem != 0) SetSelectedMark(m_nSelectedItem, 0);
        m_firstVisible = 0;
        Redraw();
        m_playing = 0;
        m_nSelectedItem = 0;
        SetPlayingMark(0, 1);
    }
    InvalidateRows();
    // ID_BTN_PLAY, not the FORCE variant that a double click or PlaySelected sends.
    NotifyParent(WM_COMMAND, ID_BTN_PLAY);
    return TRUE;
}

BOOL CRListCtrl::SelectPrevItem(BOOL singleChannel) {
    CSingleLock lock(m_lock);
    const int count = Count();
    if (count == 0) return FALSE;
    const int p = Exists(m_playing) ? m_playing : -1;
    // At p 0 the mark is not cleared here; the wrap below clears entry 0 directly.
    if (p > 0) SetPlayingMark(p, 0);

    // As going forward: step over the playing recording's partner, and a pair plays from its
    // first entry, also after the wrap to the end of the list.
    int prev = p - 1;
    // Steps over the playing entry's partner just before it, then moves to the start of the pair
    // reached. E.g. with channels [1,2,1,2] and entry 3 playing, prev goes 2 to 1 and PairStart
    // gives 0.
    if (!singleChannel && p > 0 && prev == PartnerOf(p)) --prev;
    // Nothing playing, the first entry playing, or a step before entry 0 wraps to the last entry.
    // With channels [0,1,2] the wrap lands on 2, and PairStart moves it to 1 when both channels
    // play.
    const bool wrap = p <= 0 || prev < 0;
    int next = wrap ? count - 1 : prev;
    if (!singleChannel) next = PairStart(next);

    if (!wrap) {
        // Keep the new playing row in view: a step back from the top row scrolls up.
        if (next < m_firstVisible) ScrollTo(std::min(m_firstVisible - (singleChannel ? 1 : 2), next));
        m_playing = next;
        SetPlayingMark(next, 1);
    } else {
        m_playing = next;
        // Entry marks are set directly and ScrollTo's Redraw copies them into the rows.
        m_entries.front().playing = 0;
        m_entries[static_cast<size_t>(next)].playing = 1;
        ScrollTo(next);
    }
    InvalidateRows();
    NotifyParent(WM_COMMAND, ID_BTN_PLAY);
    return TRUE;
}

void CRListCtrl::SetPlayingByName(const CString& name) {
    CSingleLock lock(m_lock);
    if (m_entries.empty()) return;
    // Only rows on screen are searched. An off-screen name unmarks every row but leaves the entry
    // marks and m_playing as they were.
    for (int i = 0; i < Rows(); ++i) {
        CPlaylistRow& row = *m_rows[static_cast<size_t>(i)];
        if (row.GetName() == name) {
            row.SetPlaying(1);
            for (PlaylistEntry& e : m_entries) e.playing = 0;
            const int e = m_firstVisible + i;
            if (Exists(e)) {
                m_entries[static_cast<size_t>(e)].playing = 1;
                m_playing = e;
            }
        } else {
            row.SetPlaying(0);
        }
    }
    if (name.IsEmpty()) m_playing = -1;
    InvalidateRows();
}

BOOL CRListCtrl::MarkPlaying(const CString& name) {
    CSingleLock lock(m_lock);
    const int index = FindItem(name);
    if (index < 0) return FALSE;
    // Unlike SetPlayingByName, this searches every entry. It clears all marks, does not scroll and
    // does not notify the parent.
    for (PlaylistEntry& e : m_entries) e.playing = 0;
    for (auto& row : m_rows) row->SetPlaying(0);
    m_playing = index;
    SetPlayingMark(index, 1);
    InvalidateRows();
    return TRUE;
}

BOOL CRListCtrl::SelectByName(const CString& name) {
    CSingleLock lock(m_lock);
    const int index = FindItem(name);
    if (index < 0) return FALSE;
    SetSelectedMark(m_nSelectedItem, 0);
    m_nSelectedItem = index;
    // Scrolls only when the entry is off screen; ScrollTo then puts it on the top row, clamped to
    // the last page.
    if (index < m_firstVisible || index >= m_firstVisible + Rows()) ScrollTo(index);
    SetSelectedMark(index, 1);
    InvalidateRows();
    return TRUE;
}

// ---- hint and language ----------------------------------------------------------------------

void CRListCtrl::ShowHint(BOOL show) {
    m_hint = show;
    // Also blocks left-button selection, as the click handlers check m_hint.
    InvalidateRows();
}

void CRListCtrl::UpdateLanguage() {
    m_contextMenu.SetItemText(ID_LIST_CONTEXT_PLAY, GetLangText(CString("IDS_STRING_K_076")), CString("Enter"));
    m_contextMenu.SetItemText(ID_LIST_CONTEXT_DELETE, GetLangText(CString("IDS_STRING_K_077")), CString("Delete"));
    m_contextMenu.RefreshFont();
    m_contextMenu.Invalidate();
    // The rows and the hint draw in the language's face and size: show them so now.
    Invalidate(FALSE);
}

// ---- messages ----------------------------------------------------------------------------------

void CRListCtrl::NotifyParent(UINT message, WPARAM wParam) {
    // Sent synchronously with lParam 0; a list without a parent sends nothing.
    if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, 0);
}

LRESULT CRListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SCROLL_LINEUP:
        // The bar's line messages move one entry when wParam is nonzero and two when it is zero.
        ScrollTo(m_firstVisible - (wParam != 0 ? 1 : 2));
        return 0;
    case WM_SCROLL_LINEDOWN:
        ScrollTo(m_firstVisible + (wParam != 0 ? 1 : 2));
        return 0;
    case WM_SCROLL_VPOS: {
        CSingleLock lock(m_lock);
        // Keeps the following layout from writing a position back to the bar while its thumb is
        // dragged.
        m_noScrollUpdate = TRUE;
        const int range = Count() - Rows();
        const int percent = static_cast<int>(wParam);
        // Maps a 0-100 percentage onto the first index. E.g. 30 entries and 10 rows give range 20,
        // so 50 gives 21*50/100 = 10 and 100 gives 21, clamped to 20.
        m_firstVisible = std::min(std::max((range + 1) * percent / 100, 0), range);
        Redraw();
        return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CRListCtrl::MakeRows() {
    m_rows.clear();
    // One row per whole row height, so a partial row at the bottom is dropped, e.g. a bottom of
    // 210 with height 20 gives 10 rows. Each row is given the full client width here, and Relayout
    // later narrows it.
    const int count = m_rowHeight > 0 ? m_client.bottom / m_rowHeight : 0;
    CClientDC dc(this);
    for (int i = 0; i < count; ++i) {
        auto row = std::make_unique<CPlaylistRow>();
        row->SetParity(i % 2 == 0 ? 1 : 0);
        row->Init(&dc, CRect(0, i * m_rowHeight, m_client.right, (i + 1) * m_rowHeight));
        row->SetIndex(-1);
        m_rows.push_back(std::move(row));
    }
}

int CRListCtrl::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    GetClientRect(&m_client);
    const CRect bar(m_client.right - S(kBarWidth), m_client.top, m_client.right, m_client.bottom);
    // Created without WS_VISIBLE, so the bar stays hidden until Relayout shows it; its
    // notifications come back to this window.
    m_scrollBar.Create(CString(), CString(), WS_CHILD, bar, this, 0);
    m_scrollBar.SetNotifyWnd(GetSafeHwnd());
    MakeRows();
    // The hint background is painted once here and stretched to the client size at each hint
    // paint.
    if (m_background.Create(CDC::ScreenDC(), m_client.Width() - S(kBarWidth), m_client.Height()))
        EnsureSkinPainter()->DrawNinePatch(m_background, CString("bg_list02.9.png"), nullptr);

    // The context menu is a top-most popup built once here. UpdateLanguage later changes only its
    // texts.
    m_contextMenu.CDPIWnd::CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW),
                                    CString("ListContext"), WS_POPUP, 0, 100, 256, 55, this, 0);
    m_contextMenu.SetItemImages(CString("bg_rightclick.9.png"), CString("list_bg_over.9.png"),
                                CString("list_bg_press.9.png"));
    m_contextMenu.SetTextColors(0x000000, 0xFFFFFF);
    m_contextMenu.AddItem(GetLangText(CString("IDS_STRING_K_076")), CString("Enter"), ID_LIST_CONTEXT_PLAY, nullptr);
    m_contextMenu.AddItem(GetLangText(CString("IDS_STRING_K_077")), CString("Delete"), ID_LIST_CONTEXT_DELETE, nullptr);
    return 0;
}

void CRListCtrl::OnSize(UINT, int, int) {
    m_rows.clear();
    GetClientRect(&m_client);
    DebugTrace(CString::Formatted(CString("Corvane : CRListCtrl::OnSize[%d]"), m_client.Height()));
    if (m_scrollBar.GetSafeHwnd())
        m_scrollBar.MoveWindow(m_client.right - S(kBarWidth), 0, S(kBarWidth), m_client.Height(), TRUE);
    m_rowHeight = S(CPlaylistRow::kHeight);
    MakeRows();
    // Rebuilding the rows loses nothing, because Redraw refills them from the entries; the view is
    // pulled back so the last page stays full.
    if (Count() - m_firstVisible < Rows()) m_firstVisible = Count() - Rows();
    Redraw();
}

void CRListCtrl::OnPaint() {
    if (m_hint) {
        PaintHint();
        return;
    }
    CPaintDC dc(this);
    // Each row paints itself at its own rect on the paint DC.
    for (auto& row : m_rows) row->Paint(&dc);
}

void CRListCtrl::PaintHint() {
    CPaintDC dc(this);
    const int width = m_client.Width() - S(kBarWidth), height = m_client.Height();
    // The buffer is recreated at the current size on each paint; a zero-sized area or a failed
    // creation paints nothing.
    if (width <= 0 || height <= 0 || !m_hintBuffer.Create(&dc, width, height)) return;
    CDC* buffer = m_hintBuffer.GetDC();
    if (m_background.IsValid())
        buffer->StretchBlt(0, 0, width, height, m_background.GetDC(), 0, 0, m_background.GetWidth(),
                           m_background.GetHeight(), SRCCOPY);
    const CString lines[4] = {GetLangText(CString("IDS_STRING_K_046")), GetLangText(CString("IDS_STRING_K_047")),
                              GetLangText(CString("IDS_STRING_K_048")), GetLangText(CString("IDS_STRING_K_049"))};
    const CString language = GetLanguageName();
    const int L = S(18);
    const int G = NeedsHintGap(language) ? S(18) : 0;
    // Centres four plain line heights; the gaps are not in this sum. E.g. height 200 at 100% scale
    // gives y0 64 and tops 64, 82, 100, 118, or 64, 100, 136, 172 with gaps.
    const int y0 = (height - 4 * L) / 2;
    const int tops[4] = {y0, y0 + L, y0 + 2 * L + G, y0 + 3 * L + 2 * G};
    const int bottoms[4] = {y0 + L, y0 + 2 * L + G, y0 + 3 * L + 2 * G, y0 + 4 * L + 3 * G};
    CFont font;
    font.CreateFont(S(language == CString("japanese") ? 11 : 13), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                    static_cast<BYTE>(GetFontValue(CString("DEFAULT_UI_CHARSET")) & 0xFF), OUT_DEFAULT_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, FF_MODERN, GetFontFaceName());
    CFont* old = buffer->SelectObject(&font);
    buffer->SetBkMode(TRANSPARENT);
    buffer->SetTextColor(0xD7C7B6);
    for (int i = 0; i < 4; ++i) {
        CRect r(m_client.left, tops[i], m_client.right - S(kBarWidth), bottoms[i]);
        buffer->DrawText(lines[i], &r, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS);
    }
    buffer->SelectObject(old);
    // The bottom three pixels of the buffer are not copied.
    dc.BitBlt(0, 0, width, height - 3, buffer, 0, 0, SRCCOPY);
}

void CRListCtrl::SelectAt(CPoint point, bool press) {
    // The marks follow the selection: a click that selects nothing (below the last entry)
    // leaves every row plain.
    m_nSelectedItem = -1;
    // Clears every selection mark first, then marks only an entry whose row is hit. A pressed
    // click also gives that row mouse state 2, the pressed picture, and every other row loses its
    // pressed state.
    for (PlaylistEntry& e : m_entries) e.selected = 0;
    for (int i = 0; i < Rows(); ++i) {
        CPlaylistRow& row = *m_rows[static_cast<size_t>(i)];
        const int e = m_firstVisible + i;
        if (row.HitTest(point) && Exists(e)) {
            row.SetSelected(1);
            m_entries[static_cast<size_t>(e)].selected = 1;
            m_nSelectedItem = e;
            if (press) row.SetMouseState(2);
        } else {
            row.SetSelected(0);
            row.SetMouseState(0);
        }
    }
    InvalidateRows();
}

void CRListCtrl::OnLButtonDown(UINT, CPoint point) {
    if (!m_hint && !m_entries.empty()) SelectAt(point, true);
    // Default passes the message on, including the clicks ignored in hint mode or on an empty
    // list.
    Default();
}

void CRListCtrl::OnLButtonUp(UINT, CPoint) {
    if (!m_hint && !m_entries.empty()) {
        // Releasing the button clears the pressed picture on every row; the selection stays.
        for (auto& row : m_rows) row->SetMouseState(0);
        InvalidateRows();
    }
    Default();
}

void CRListCtrl::OnLButtonDblClk(UINT, CPoint point) {
    {
        // The lock is held in its own scope, so it is released before Default runs.
        CSingleLock lock(m_lock);
        if (!m_hint && !m_entries.empty()) {
            // Only a row that shows an entry takes the playing mark; a double click below the
            // last entry leaves the playing recording marked.
            int hit = -1;
            for (int i = 0; i < Rows() && hit < 0; ++i)
                if (m_rows[static_cast<size_t>(i)]->HitTest(point) && Exists(m_firstVisible + i)) hit = i;
            if (hit >= 0) {
                for (PlaylistEntry& e : m_entries) e.playing = 0;
                for (int i = 0; i < Rows(); ++i) m_rows[static_cast<size_t>(i)]->SetPlaying(i == hit ? 1 : 0);
                m_playing = m_firstVisible + hit;
                m_entries[static_cast<size_t>(m_playing)].playing = 1;
                InvalidateRows();
                NotifyParent(WM_COMMAND, ID_BTN_PLAY_FORCE);
            }
        }
    }
    Default();
}

void CRListCtrl::OnRButtonUp(UINT, CPoint point) {
    if (!m_entries.empty()) {
        DebugTrace(CString("Corvane : CRListCtrl::OnRButtonUp"));
        SelectAt(point, false);
        // Unlike the left button, this path does not check the hint flag. The row under the cursor
        // is selected without the pressed picture before the parent is told.
        NotifyParent(WM_LIST_RBUTTONUP, 0);
        POINT screen = point;
        ClientToScreen(&screen);
        if (m_contextMenu.GetSafeHwnd()) {
            m_contextMenu.ResetHover();
            // The menu opens at the cursor, moved where needed to fit on its monitor, and keeps
            // its size.
            screen = FitPopupOnMonitor(screen, screen, m_contextMenu);
            m_contextMenu.CWnd::SetWindowPos(HWND_TOPMOST, screen.x, screen.y, 0, 0, SWP_NOSIZE);
            m_contextMenu.ShowWindow(SW_SHOW);
        }
    }
    Default();
}
