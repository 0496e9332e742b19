#pragma once
// What the skinned controls tell their owners: the messages they send, the ids those messages
// carry, and the commands they report. A program built on the controls includes this header
// with its own identifiers.

#include "platform/sys/WinTypes.h"

// Scroll bars (wParam: the new position for the *_POS messages)
inline constexpr UINT WM_SCROLL_LINEUP = 0x0400 + 2;
inline constexpr UINT WM_SCROLL_LINEDOWN = 0x0400 + 3;
inline constexpr UINT WM_SCROLL_VPOS = 0x0400 + 4;
inline constexpr UINT WM_SCROLL_LINELEFT = 0x0400 + 10;
inline constexpr UINT WM_SCROLL_LINERIGHT = 0x0400 + 11;
inline constexpr UINT WM_SCROLL_HPOS = 0x0400 + 12;
// The scroll bars' arrow buttons
inline constexpr UINT ID_SCROLL_UP = 1258;
inline constexpr UINT ID_SCROLL_DOWN = 1259;
inline constexpr UINT ID_SCROLL_LEFT = 1260;
inline constexpr UINT ID_SCROLL_RIGHT = 1261;

// Sliders (wParam: the slider's notify id; lParam of a change: its value)
inline constexpr UINT WM_SLIDER_CHANGE = 0x0400 + 400;
inline constexpr UINT WM_SLIDER_RELEASE = 0x0400 + 401;
// The sliders of the brightness and rate panel and of the volume panel
inline constexpr UINT ID_SLIDER_BRIGHTNESS = 1201;
inline constexpr UINT ID_SLIDER_SPEED = 1202;
inline constexpr UINT ID_SLIDER_VOLUME = 1203;
// WM_COMMAND of the brightness and rate panel's reset button
inline constexpr UINT ID_BOX_SCRSETTING_INIT = 1047;

// Playlist: a right click on it, and the commands it reports with WM_COMMAND
inline constexpr UINT WM_LIST_RBUTTONUP = 0x0400 + 501;
inline constexpr UINT ID_LIST_CONTEXT_PLAY = 1055;
inline constexpr UINT ID_LIST_CONTEXT_DELETE = 1056;
inline constexpr UINT ID_BTN_PLAY = 1100;
inline constexpr UINT ID_BTN_PLAY_FORCE = 1112;
