#pragma once
// CPlaylistRow: one visible row of the playlist. Not a window: the list creates one per
// visible row, fills it with a copy of the entry it shows, and has it hit-test points and
// paint itself on the list's paint DC. The row renders its state pictures once (Init) and
// paints from them. None of the setters repaints.

#include "controls/playlist/PlaylistEntry.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CDC.h"

class CPlaylistRow {
public:
    static constexpr int kNameWidth = 224;
    static constexpr int kSizeWidth = 83;
    static constexpr int kHeight = 20;

    CPlaylistRow() = default;
    CPlaylistRow(const CPlaylistRow&) = delete;
    CPlaylistRow& operator=(const CPlaylistRow&) = delete;

    void Init(CDC* reference, const RECT& rect);
    void SetEntry(const PlaylistEntry& entry) { m_entry = entry; }
    void SetRect(const RECT& rect) { m_rect = rect; }
    void SetIndex(int index) { m_index = index; }
    void SetParity(int parity) { m_parity = parity; }
    void SetMouseState(int state) { m_mouseState = state; }
    void SetSelected(int selected) { m_entry.selected = selected; }
    void SetPlaying(int playing) { m_entry.playing = playing; }
    CString GetName() const { return m_entry.name; }
    BOOL HitTest(POINT point) const { return PtInRect(&m_rect, point); }
    void Paint(CDC* dc);
    void SetFont(const CString& face, int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline);

    // State, for the list and for tests.
    const PlaylistEntry& GetEntry() const { return m_entry; }
    const CRect& GetRect() const { return m_rect; }
    int GetIndex() const { return m_index; }
    int GetParity() const { return m_parity; }
    int GetMouseState() const { return m_mouseState; }
    COLORREF GetTextColor() const { return m_textColor; }
    const CRect& GetNameTextRect() const { return m_nameText; }
    const CRect& GetSizeTextRect() const { return m_sizeText; }

    // The text colour for a row's marks, mouse state and name (as drawn).
    static COLORREF TextColorFor(int selected, int playing, int mouseState, const CString& name);

private:
    void DrawTexts(CDC* dc);

    struct FontDescription {
        CString face;
        int height = 12, width = 0, escapement = 0, orientation = 0, weight = 400;
        BYTE italic = 0, underline = 0;
    };

    COLORREF m_textColor = 0xCBB7A3;
    PlaylistEntry m_entry;
    CRect m_rect;
    CRect m_nameText;
    CRect m_sizeText;
    COffscreenDC m_composite;
    // Cell pictures in the order odd shade, even shade, selected, pressed.
    COffscreenDC m_name[4];
    COffscreenDC m_size[4];
    COffscreenDC m_nowPlaying;
    COffscreenDC m_frontLink;
    COffscreenDC m_rearLink;
    FontDescription m_font;
    int m_index = -1;
    int m_parity = 1;
    int m_mouseState = 0;
};
