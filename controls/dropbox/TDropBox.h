#pragma once
// CTDropBox: the skinned menu. A layered pop-up that lists items on a 9-patch background,
// highlights the item under the mouse, shows check marks, right-aligned shortcut texts and
// sub-menu arrows, opens sub-menus (CTDropBoxes themselves) beside an item on hover, and
// posts a chosen item to its owner as WM_COMMAND. A choice closes the menu it belongs to (with
// its open sub-menus) before the command goes out. A sub-menu is created with its menu as
// parent, so it reports to the menu, which passes the command on to its own owner.

#include "controls/skin/DPIWnd.h"
#include "controls/skin/OffscreenDC.h"
#include "platform/win/CWnd.h"

#include <memory>
#include <vector>

class CTDropBox;

struct DropBoxItem {
    CString text;
    CString shortcut;             // drawn right-aligned
    CRect rect;                   // design pixels, client coordinates
    int id = 0;                   // command id
    int checked = 0;              // 1 draws the check mark
    int disabled = 0;             // grey text, no highlight, not selectable
    CTDropBox* subMenu = nullptr; // not owned
};

struct DropBoxSeparator {
    int x = 0;                    // design pixels, client coordinates
    int y = 0;
    int itemIndex = 0;            // the item the separator follows
};

class CTDropBox : public CWnd, public CDPIWnd {
public:
    static constexpr int kRowHeight = 20;

    CTDropBox();
    ~CTDropBox() override;

    // Background, then the row under a pressed item, then the row under a hovered item.
    void SetItemImages(const CString& background, const CString& pressedRow, const CString& hoveredRow);
    void SetCheckImages(const CString& normal, const CString& hovered);
    void SetArrowImages(const CString& normal, const CString& hovered);
    void SetTextColors(COLORREF normal, COLORREF hovered);
    void SetShowChecks(BOOL show) { m_showChecks = show; }
    void SetShowArrows(BOOL show) { m_showArrows = show; }
    void AddSeparator(const CString& picture, int width, int height, int x, int y, int itemIndex);
    void AddItem(const CString& text, const CString& shortcut, int id, CTDropBox* subMenu);
    void SetItemText(int id, const CString& text, const CString& shortcut);
    void SetItemCheck(int id, int value);
    void SetItemDisabled(int id, int value);
    void SetWidth(int width);
    void RecalcItemRects();
    void ResetHover();
    void RefreshFont();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // State, for the owner and for tests.
    const std::vector<DropBoxItem>& GetItems() const { return m_items; }
    const std::vector<DropBoxSeparator>& GetSeparators() const { return m_separators; }
    int GetHoveredItem() const { return m_hovered; }
    BOOL IsPressed() const { return m_pressed; }
    CRect GetContentRect() const { return m_content; }

protected:
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    void Paint(CDC* dc);
    void Repaint();
    void DrawItems(CDC* dc);
    int TextRowHeight(std::size_t item) const;
    int ItemAt(CPoint clientPoint) const;
    // Whether the window is one of the sub-menus this box opens, or one they open.
    bool LeadsTo(const CWnd* wnd) const;
    // The menu this box belongs to: itself, or the menu that opens it (and so on up).
    CTDropBox* RootMenu();
    // The activation went to active (null: to no window of this program): the box closes unless
    // that is one of its sub-menus, and the whole menu closes unless it stays within the menu.
    void CloseFor(const CWnd* active);
    // Posted to itself to look at the activation again once the window system has moved it.
    static constexpr UINT kSettleActivation = WM_USER + 0x3D6;
    void OpenSubMenu(const DropBoxItem& item);
    // Sets one mark of the first item with the id, repainting only when it changes.
    void SetItemMark(int id, int DropBoxItem::*mark, int value);

    COffscreenDC m_paint;
    std::unique_ptr<CBitmap> m_composite;
    COffscreenDC m_checkNormal, m_checkHover;
    COffscreenDC m_arrowNormal, m_arrowHover;
    COffscreenDC m_background;
    COffscreenDC m_pressedRow, m_hoveredRow;
    COffscreenDC m_separator;
    BOOL m_dirty = TRUE;
    BOOL m_showChecks = FALSE;
    BOOL m_showArrows = FALSE;
    std::vector<DropBoxItem> m_items;
    std::vector<DropBoxSeparator> m_separators;
    CRect m_content;
    int m_hovered = -1;
    BOOL m_pressed = FALSE;
    std::unique_ptr<CFont> m_font;
    COLORREF m_normalColor = 0x000000;
    COLORREF m_hoveredColor = 0xFFFFFF;
    COLORREF m_disabledColor = 0x918983;
};
