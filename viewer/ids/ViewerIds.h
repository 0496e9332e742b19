#pragma once
// The viewer's identifiers: resources, control and command ids, popup ids, slider ids, timers and
// WM_USER-based messages. Every window of the viewer agrees on these; the messages, ids and
// commands of the skinned controls come from the controls' own header.

#include "common/ids/DownloadMessages.h"
#include "controls/common/ControlMessages.h"
#include "platform/sys/WinTypes.h"
#include "recording/playback/VideoMessages.h"

// Resources
inline constexpr UINT IDD_MAIN_DIALOG = 102;
inline constexpr UINT IDD_UPDATE_DIALOG = 132;
inline constexpr UINT IDD_BBINFO_DIALOG = 135;
inline constexpr UINT IDD_SPLASH_DIALOG = 139;
inline constexpr UINT IDD_H265ALERT_DIALOG = 151;
inline constexpr UINT IDD_SETTINGDOWNLOAD_DIALOG = 152;
inline constexpr UINT IDR_MAINFRAME = 134;
inline constexpr UINT IDR_ACCELERATOR = 140;
inline constexpr UINT IDC_WEBFORM = 103;
inline constexpr UINT IDC_VIDEO_MAIN = 2000;
inline constexpr UINT IDC_VIDEO_SUB = 2001;

// Title-bar and menu buttons
inline constexpr UINT ID_BTN_CLOSE = 1001;
inline constexpr UINT ID_BTN_MIN = 1002;
inline constexpr UINT ID_BTN_MAX = 1003;
inline constexpr UINT ID_BTN_FILE = 1004;
inline constexpr UINT ID_BTN_SETTING = 1006;
inline constexpr UINT ID_BTN_FILE_LIST = 1007;

// Popups and their items
inline constexpr UINT ID_POPUP_FILE = 1020;
inline constexpr UINT ID_BTN_FILE_OPEN = 1021;
inline constexpr UINT ID_BTN_FILE_OTHER_SAVE = 1023;
inline constexpr UINT ID_BTN_FILE_CLOSE = 1024;
inline constexpr UINT ID_POPUP_SETTING = 1029;
inline constexpr UINT ID_BOX_SETTING_TOOL = 1030;
inline constexpr UINT ID_BOX_SETTING_VIEW = 1031;
inline constexpr UINT ID_BOX_SETTING_LANG = 1032;
inline constexpr UINT ID_BOX_SETTING_UNIT = 1033;
inline constexpr UINT ID_BOX_UNIT_KMH = 1034;
inline constexpr UINT ID_BOX_UNIT_MPH = 1035;
inline constexpr UINT ID_BOX_SETTING_PLAY = 1036;
inline constexpr UINT ID_BOX_SETTING_MIRROR_REAR = 1037;
inline constexpr UINT ID_BOX_SETTING_MIRROR_SIDE = 1038;
inline constexpr UINT ID_POPUP_SCRSIZE = 1039;
inline constexpr UINT ID_POPUP_SCRSIZE02 = 1040;
inline constexpr UINT SCRSIZE_00 = 1041;
inline constexpr UINT SCRSIZE_01 = 1042;
inline constexpr UINT SCRSIZE_02 = 1043;
inline constexpr UINT SCRSIZE_03 = 1044;
inline constexpr UINT SCRSIZE_04 = 1045;
inline constexpr UINT ID_POPUP_BRISPD = 1046;   // 1047, the panel's reset: the controls'
inline constexpr UINT ID_POPUP_VOL = 1048;
inline constexpr UINT ID_BOX_CONTEXT_PLAY = 1050;
inline constexpr UINT ID_BOX_CONTEXT_BIG = 1051;
inline constexpr UINT ID_BOX_CONTEXT_SMALL = 1052;
inline constexpr UINT ID_BOX_CONTEXT_FULLSCR = 1053;
inline constexpr UINT ID_BOX_CONTEXT_FULLWIN = 1054;
// 1055 and 1056, the playlist's context menu: the controls'
inline constexpr UINT ID_HELP_NO_ACTION = 1057;  // accelerator F1: no action
inline constexpr UINT ID_LIST_UP = 1058;
inline constexpr UINT ID_LIST_DOWN = 1059;
inline constexpr UINT ID_POPUP_FILE_LIST = 1061;
inline constexpr UINT ID_BOX_LIST_CONTINUOUS = 1062;
inline constexpr UINT ID_BOX_LIST_C_INCIDENT = 1063;
inline constexpr UINT ID_BOX_LIST_PARKING = 1064;
inline constexpr UINT ID_BOX_LIST_P_INCIDENT = 1065;
inline constexpr UINT ID_BOX_LIST_MANUAL = 1066;
inline constexpr UINT ID_BOX_LIST_ARCHIVE = 1067;

// The language menu, in menu order
inline constexpr UINT ID_BOX_LANG_ENGLISH = 1069;
inline constexpr UINT ID_BOX_LANG_KOREAN = 1070;
inline constexpr UINT ID_BOX_LANG_SPANISH = 1071;
inline constexpr UINT ID_BOX_LANG_CHINESESIMPLIFIED = 1072;
inline constexpr UINT ID_BOX_LANG_PORTUGUESE = 1073;
inline constexpr UINT ID_BOX_LANG_FRENCH = 1074;
inline constexpr UINT ID_BOX_LANG_RUSSIAN = 1075;
inline constexpr UINT ID_BOX_LANG_GERMAN = 1076;
inline constexpr UINT ID_BOX_LANG_ITALIAN = 1077;
inline constexpr UINT ID_BOX_LANG_JAPANESE = 1078;
inline constexpr UINT ID_BOX_LANG_CHINESETRADITIONAL = 1079;
inline constexpr UINT ID_BOX_LANG_CZECH = 1080;
inline constexpr UINT ID_BOX_LANG_ARABIC = 1081;
inline constexpr UINT ID_BOX_LANG_HEBREW = 1082;

// WM_COMMAND ranges of the main dialog and their handlers
inline constexpr UINT ID_RANGE_TITLE_FIRST = 1001, ID_RANGE_TITLE_LAST = 1008;
inline constexpr UINT ID_RANGE_MENU_FIRST = 1020, ID_RANGE_MENU_LAST = 1068;
inline constexpr UINT ID_RANGE_LANG_FIRST = 1069, ID_RANGE_LANG_LAST = 1083;
inline constexpr UINT ID_RANGE_PLAYER_FIRST = 1100, ID_RANGE_PLAYER_LAST = 1116;
inline constexpr UINT ID_RANGE_CHANNEL_FIRST = 1250, ID_RANGE_CHANNEL_LAST = 1262;
inline constexpr UINT ID_RANGE_PANEL_FIRST = 1300, ID_RANGE_PANEL_LAST = 1306;

// Player buttons (main dialog and full-screen control bar); ID_BTN_PLAY (1100) and
// ID_BTN_PLAY_FORCE (1112), which the playlist reports, are the controls'
inline constexpr UINT ID_BTN_PAUSE = 1101;
inline constexpr UINT ID_BTN_STOP = 1102;
inline constexpr UINT ID_BTN_PRE = 1103;
inline constexpr UINT ID_BTN_NEXT = 1104;
inline constexpr UINT ID_BTN_SEC = 1105;
inline constexpr UINT ID_BTN_SEC2 = 1106;
inline constexpr UINT ID_BTN_SIZE = 1107;
inline constexpr UINT ID_BTN_VIDEO_SETTING = 1108;
inline constexpr UINT ID_BTN_SAVE = 1109;
inline constexpr UINT ID_BTN_VOLUME = 1110;
inline constexpr UINT ID_BTN_VIDEO_CONNECT = 1111;
inline constexpr UINT ID_BTN_NIGHTVISION_1 = 1113;
inline constexpr UINT ID_BTN_NIGHTVISION_2 = 1114;
inline constexpr UINT ID_BTN_NIGHTVISION_OFF = 1115;

// Static texts and display windows of the main dialog
inline constexpr UINT ID_STATIC_MAIN_LABEL = 1150;
inline constexpr UINT ID_STATIC_SUB_LABEL = 1151;
inline constexpr UINT ID_STATIC_MAP_LABEL = 1152;
inline constexpr UINT ID_STATIC_PLAYLIST_LABEL = 1153;
inline constexpr UINT ID_STATIC_SUB_TITLE = 1154;
inline constexpr UINT ID_STATIC_CUR_TIME = 1155;
inline constexpr UINT ID_STATIC_TOTAL_TIME = 1156;
inline constexpr UINT ID_SPEED_DIGITS = 1157;
inline constexpr UINT ID_STATIC_GSENSOR_X = 1158;
inline constexpr UINT ID_STATIC_GSENSOR_Y = 1159;
inline constexpr UINT ID_STATIC_GSENSOR_Z = 1160;
inline constexpr UINT ID_GSENSOR_GRAPH = 1163;
inline constexpr UINT ID_STATIC_MAIN_TITLE = 1164;
inline constexpr UINT ID_STATIC_VERSION = 1165;
inline constexpr UINT ID_STATIC_PARSE_TEXT = 1166;
inline constexpr UINT ID_STATIC_PARSE_PERCENT = 1167;
inline constexpr UINT ID_STATIC_MODEL = 1168;
inline constexpr UINT IDC_FULLSCR_TITLE = 1169;  // title text of the full-screen caption bar

// Sliders: the id is the control id and the wParam of WM_SLIDER_CHANGE / WM_SLIDER_RELEASE
// (the panels' sliders, 1201-1203, are the controls')
inline constexpr UINT ID_SLIDER_SEEK = 1200;
inline constexpr UINT ID_SLIDER_FULLSCR_SEEK = 1204;
inline constexpr UINT ID_SLIDER_SPEED_GAUGE = 1205;
inline constexpr UINT ID_FULLSCR_BOX_HIDDEN = 1206;  // not a slider: the full-screen bar was hidden

// Playlist and its buttons
inline constexpr UINT IDC_PLAYLIST = 1250;
inline constexpr UINT ID_BTN_LIST_ALLFILE = 1251;
inline constexpr UINT ID_BTN_LIST_FRONTFILE = 1252;
inline constexpr UINT ID_BTN_LIST_REARFILE = 1253;
inline constexpr UINT ID_BTN_LIST_LEFTFILE = 1254;
inline constexpr UINT ID_BTN_LIST_RIGHTFILE = 1255;
inline constexpr UINT ID_BTN_LIST_SIZE_HEADER = 1256;
inline constexpr UINT ID_BTN_LIST_NAME_HEADER = 1257;   // 1258-1261, the scroll bars' arrows: the controls'

// Right-panel buttons
inline constexpr UINT ID_BTN_FOLUP = 1300;
inline constexpr UINT ID_BTN_FOLDN = 1301;
inline constexpr UINT ID_BTN_EXPAND = 1302;
inline constexpr UINT ID_BTN_CHANGE = 1303;
inline constexpr UINT ID_PANEL_NO_ACTION = 1304;
inline constexpr UINT ID_BTN_FITAREA = 1305;
inline constexpr UINT ID_BTN_ZELTA = 1306;
inline constexpr UINT ID_BTN_SPEED_UNIT = 1307;
inline constexpr UINT ID_BTN_MAP_EMPTY = 1308;

// The full-screen caption bar's own buttons reuse 1300-1303; the main video pane translates
// ID_BTN_CAP_BACK to ID_BTN_EXPAND and ID_BTN_CAP_CHANGE to ID_BTN_CHANGE.
inline constexpr UINT ID_BTN_CAP_CLOSE = 1300;
inline constexpr UINT ID_BTN_CAP_MIN = 1301;
inline constexpr UINT ID_BTN_CAP_BACK = 1302;
inline constexpr UINT ID_BTN_CAP_CHANGE = 1303;

// Accelerator commands
inline constexpr UINT ID_ACCEL_OPEN = 32771;
inline constexpr UINT ID_ACCEL_SAVE_AS = 32772;
inline constexpr UINT ID_ACCEL_EXIT = 32773;
inline constexpr UINT ID_ACCEL_PLAY_PAUSE = 32774;
inline constexpr UINT ID_ACCEL_FULLSCR = 32775;
inline constexpr UINT ID_ACCEL_FULLWND = 32776;
inline constexpr UINT ID_ACCEL_DELETE = 32777;
inline constexpr UINT ID_ACCEL_HELP = 32778;
inline constexpr UINT ID_ACCEL_PLAY_ITEM = 32779;
inline constexpr UINT ID_ACCEL_LIST_UP = 32780;
inline constexpr UINT ID_ACCEL_LIST_DOWN = 32781;
inline constexpr UINT ID_ACCEL_SHIFT_ENTER = 32782;

// Timers
inline constexpr UINT ID_TIMER_PLAY_TICK = 101;   // main dialog, 100 ms while playing
inline constexpr UINT ID_TIMER_AUTOHIDE = 102;    // main video pane, 5000 ms in full screen
inline constexpr UINT ID_TIMER_SPLASH = 103;      // splash, 10 ms
inline constexpr UINT ID_TIMER_PARSE_DONE = 104;  // main dialog, one shot 3000 ms after parsing
inline constexpr UINT ID_TIMER_DOWNLOAD = 1;      // settings download dialog, 500 ms

// Custom messages (the scroll bars', sliders' and playlist's are the controls')
using corvane::playback::WM_GRAPH_NOTIFY;
using corvane::playback::WM_VIDEO_COMPLETE;
using corvane::playback::WM_VIDEO_SIZE_CHANGED;
inline constexpr UINT WM_VIDEO_PAUSE = 0x0400 + 15;
inline constexpr UINT WM_SPLASH_PROGRESS = 0x0400 + 20;
inline constexpr UINT WM_USER_MEDIACHANGED = 0x0400 + 88;
inline constexpr UINT WM_VIDEO_PAN = 0x0400 + 410;
inline constexpr UINT WM_VIDEO_PAINTED = 0x0400 + 411;
inline constexpr UINT WM_VIDEO_RBUTTONUP = 0x0400 + 500;

// Between the programs, the device description (COPYDATA_DEVICE_INFO) is in
// platform/sys/DeviceInfoMessage.h.
