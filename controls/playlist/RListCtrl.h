#pragma once
// CRListCtrl: the owner-drawn playlist of the main dialog (a child window, IDC_PLAYLIST).
// It lists the recordings of the current category as 20-pixel rows with a vertical skinned
// scroll bar on the right, and keeps two marks apart: the selected entry (clicks, and the
// dialog's Up/Down keys through SelectPrev/SelectNext) and the playing entry (double click,
// PlaySelected, SelectNextItem/SelectPrevItem). Paired channels (front/rear, side left/
// side right) stand as neighbouring entries: while both channels play, stepping skips the
// playing recording's partner and plays a pair from its first entry. A right click opens the "ListContext" menu (Play, Delete), whose commands go to
// the main dialog. In hint mode four centred lines ask for the memory card instead.
//
// The list is virtual: entries live in a vector and only one CPlaylistRow per visible row
// exists; every change refills the rows from the first visible entry (relayout). Marks are
// held in the entries and in the row copies; each mark change writes both (the row only
// when visible).
//
// Reports go to GetParent() with SendMessage: WM_COMMAND ID_BTN_PLAY_FORCE (double click,
// PlaySelected), WM_COMMAND ID_BTN_PLAY (SelectNextItem, SelectPrevItem) and
// WM_LIST_RBUTTONUP (a right click, before the menu shows).
//
// UI thread only. The selection, play-order, scroll and redraw operations hold the list's own
// (re-entrant) lock for their whole run.

#include "controls/dropbox/TDropBox.h"
#include "controls/playlist/PlaylistEntry.h"
#include "controls/playlist/PlaylistRow.h"
#include "controls/scroll/RScrollBar.h"
#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/sys/Sync.h"
#include "platform/win/CWnd.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRListCtrl : public CWnd, public CDPIWnd {
public:
    CRListCtrl();
    ~CRListCtrl() override;

    void AddItem(const CString& name, int type, const CString& path, std::uint64_t sizeBytes, int channel);
    void FinishAdding() {}
    void DeleteAll();
    void ClampScroll();
    void Redraw();
    void ScrollTo(int index);
    void ScrollByWheel(short delta);
    void PlaySelected();
    BOOL SelectNext();
    BOOL SelectPrev();
    BOOL SelectNextItem(BOOL singleChannel);
    BOOL SelectPrevItem(BOOL singleChannel);
    // Marks the visible row of that name as playing; a name that is not on screen changes
    // nothing, and an empty name leaves nothing playing.
    void SetPlayingByName(const CString& name);
    // Marks the entry of that name as playing wherever it stands, on screen or not (after a
    // refill that put it out of view); FALSE, changing nothing, when no entry has that name.
    BOOL MarkPlaying(const CString& name);
    // Selects the entry of that name and scrolls it into view; FALSE when it is not listed.
    BOOL SelectByName(const CString& name);
    int FindItem(const CString& name) const;
    CString GetSelectedName() const;
    CString GetPlayingName() const;
    CString GetLinkedName() const;
    BOOL IsPlayingRear() const;
    BOOL IsPlayingSingle() const;
    void ShowHint(BOOL show);
    BOOL IsHintShown() const { return m_hint; }
    void UpdateLanguage();

    // State, for the main dialog's tests and ours.
    const std::vector<PlaylistEntry>& GetEntries() const { return m_entries; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    const CPlaylistRow& GetRow(int i) const { return *m_rows.at(static_cast<size_t>(i)); }
    int GetPlayingIndex() const { return m_playing; }
    int GetSelectedIndex() const { return m_nSelectedItem; }
    CTDropBox& GetContextMenu() { return m_contextMenu; }
    CRScrollBar& GetScrollBar() { return m_scrollBar; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;

private:
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Rows() const { return static_cast<int>(m_rows.size()); }
    bool Exists(int index) const { return index >= 0 && index < Count(); }
    // The entry paired with an entry: front before rear or side left before side right,
    // side by side. -1 when it stands alone.
    int PartnerOf(int index) const;
    // The entry a pair plays from (its front or side left); other entries play themselves.
    int PairStart(int index) const;
    // The row showing an entry, or null when the entry is not on screen.
    CPlaylistRow* VisibleRow(int index);
    void SetSelectedMark(int index, int value);
    void SetPlayingMark(int index, int value);
    void Relayout();
    void MakeRows();
    CRect RowsArea() const;
    CRect TrackArea() const;
    void InvalidateRows();
    void NotifyParent(UINT message, WPARAM wParam);
    // Selects the entry under a client point (left and right clicks); returns the hit row.
    void SelectAt(CPoint point, bool press);
    void PaintHint();

    std::vector<PlaylistEntry> m_entries;
    CCriticalSection m_lock;
    int m_rowHeight;
    int m_firstVisible = 0;
    std::vector<std::unique_ptr<CPlaylistRow>> m_rows;
    CRScrollBar m_scrollBar;
    CRect m_client;
    BOOL m_noScrollUpdate = FALSE;
    BOOL m_hint = FALSE;
    COffscreenDC m_background;
    COffscreenDC m_hintBuffer;
    int m_playing = -1;
    int m_nSelectedItem = -1;
    CTDropBox m_contextMenu;
};
