#pragma once
// Device contexts: a CDC draws with QPainter on a surface, which is either a selected
// bitmap (memory DC) or a window's surface (CClientDC, CPaintDC). Every copy clips to the
// source bitmap and to the target; pixels outside either are left alone.

#include "platform/win/Gdi.h"

#include <QRegion>

class CWnd;

// Raster operation (only plain copies are used)
constexpr DWORD SRCCOPY = 0x00CC0020;

// Background modes
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment (accepted; DrawText positions by its own flags)
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;

// DrawText flags
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;       // single-line text only
constexpr UINT DT_BOTTOM = 0x0008;        // single-line text only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// AlphaBlend
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = AC_SRC_ALPHA;
};

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC; it starts with a 1 x 1 stock bitmap selected. The reference may be null.
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();
    bool IsValid() const { return m_valid; }

    // Selecting returns the object that was selected before (to be selected back).
    CBitmap* SelectObject(CBitmap* bitmap);
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }
    CFont* GetCurrentFont() const { return m_font; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    UINT SetTextAlign(UINT align);

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    // Nearest-pixel scaling.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, DWORD rop);
    // Source over with premultiplied source alpha (AC_SRC_ALPHA) and a constant alpha.
    BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, BLENDFUNCTION blend);

    // Opaque fills.
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    int FillRect(const RECT* rect, CBrush* brush);

    // Lines with the selected pen; LineTo leaves out its end point.
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);

    // Text in the selected font, colour and background mode. Returns the text height;
    // with DT_CALCRECT only measures and sets the rectangle's right and bottom.
    int DrawText(const CString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const CString& text);

    // The pixels this DC draws on (null when it has none).
    QImage* GetSurface() const;
    // The reference DC for "compatible with the screen".
    static CDC* ScreenDC();

protected:
    // Window DCs: draw on the given surface, limited to clip when it is not empty.
    void AttachSurface(QImage* surface, const QRegion& clip);

private:
    friend class CDCPainter;
    QFont EffectiveFont() const;

    bool m_valid = false;
    QImage* m_surface = nullptr;     // window surface (window DCs)
    QRegion m_clip;
    CBitmap m_stockBitmap;
    CBitmap* m_bitmap = nullptr;     // selected bitmap (memory DCs)
    CFont* m_font = nullptr;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    UINT m_textAlign = 0;
    CPoint m_pos;
};

// A DC on a window's client surface; the drawn pixels reach the screen when it is released.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    CWnd* m_wnd;
};

// The DC of WM_PAINT: limited to the part of the window that needs painting.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    const CRect& PaintRect() const { return m_rcPaint; }

private:
    CWnd* m_wnd;
    CRect m_rcPaint;
};
