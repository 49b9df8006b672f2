// The environment read from settings: key states, system metrics, colours
// and the work area, with the calls a test sets them through.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

#include "../../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "user_internal.h"
#include "vx/ui_script.h"
#include "winerror.h"
#include "winuser_params.h"

namespace vx::ui {

namespace {
// Stores key states, system metrics, colours and the work area as text settings, and answers the
// matching Windows queries from them. The setters and the queries share no variables: they meet
// only in the setting's name, "ui." with a kind and an index, so both sides must build it alike. A
// query whose setting is missing or does not parse falls back on a built-in default. Brushes are
// the one thing kept here between calls.
std::string Setting(const char* kind, int index) { return std::string("ui.") + kind + "." + std::to_string(index); }
}  // namespace

void SetKeyState(int vk, bool down, bool toggled) {
  // Uses the bits GetKeyState returns, 0x8000 for down and 1 for toggled, written in decimal: both
  // together are "32769".
  vx::SetSysSetting(Setting("key", vk), std::to_string((down ? 0x8000 : 0) | (toggled ? 1 : 0)));
}
void SetSystemMetric(int index, int value) { vx::SetSysSetting(Setting("metric", index), std::to_string(value)); }
void SetSysColorSetting(int index, COLORREF color) {
  vx::SetSysSetting(Setting("color", index), std::to_string(color));
}
void SetWorkArea(const RECT& area) {
  // The order left, top, right, bottom is the one SystemParametersInfoW parses.
  vx::SetSysSetting("ui.workarea", std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                                       std::to_string(area.right) + "," + std::to_string(area.bottom));
}

}  // namespace vx::ui

namespace {

long SettingOr(const char* kind, int index, long dflt) {
  std::string v = vx::SysSetting(std::string("ui.") + kind + "." + std::to_string(index), "");
  if (v.empty()) return dflt;
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so "010" is 8.
  long n = strtol(v.c_str(), &end, 0);
  // The whole text must be a number: "12px" gives the default, not 12.
  return (end && *end == 0) ? n : dflt;
}

int DefaultMetric(int i) {
  switch (i) {
    case SM_CXSCREEN: case SM_CXFULLSCREEN: case SM_CXVIRTUALSCREEN: return 1024;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return 768;
    // The screen height less the 23 of SM_CYCAPTION, 745.
    case SM_CYFULLSCREEN: return 768 - 23;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXSIZE: case SM_CYSIZE: return 22;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
  }
  // A metric without a default here reads as 0.
  return 0;
}

COLORREF DefaultColor(int i) {
  // The position in the table is the COLOR_ index, so the order must stay: COLOR_HIGHLIGHT is 13
  // and finds RGB(0, 120, 215).
  static const COLORREF table[] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(181, 181, 181), RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
      RGB(240, 240, 240)};
  return (i >= 0 && i < static_cast<int>(std::size(table))) ? table[i] : 0;
}

}  // namespace

extern "C" {

SHORT WINAPI GetKeyState(int vk) {
  long v = SettingOr("key", vk & 0xFF, 0);
  // Reached when the key's own setting is missing or 0; any other value set for a generic key wins
  // over its sides.
  if (!v) {
    // The generic keys follow either of their left and right keys.
    int l = 0, r = 0;
    if (vk == VK_SHIFT) l = VK_LSHIFT, r = VK_RSHIFT;
    if (vk == VK_CONTROL) l = VK_LCONTROL, r = VK_RCONTROL;
    if (vk == VK_MENU) l = VK_LMENU, r = VK_RMENU;
    // The sides are merged bit by bit: left down (0x8000) and right toggled (1) give 0x8001.
    if (l) v = SettingOr("key", l, 0) | SettingOr("key", r, 0);
  }
  // The cast puts the down bit in the sign, so a held key reads as negative.
  return static_cast<SHORT>(v & 0x8001);
}

SHORT WINAPI GetAsyncKeyState(int vk) { return static_cast<SHORT>(GetKeyState(vk) & 0x8000); }

BOOL WINAPI GetKeyboardState(PBYTE out) {
  if (!out) return FALSE;
  for (int i = 0; i < 256; ++i) {
    SHORT s = GetKeyState(i);
    // Moves the down bit from 0x8000 to 0x80 to fit a byte: 0x8001 becomes 0x81.
    out[i] = static_cast<BYTE>(((s & 0x8000) ? 0x80 : 0) | (s & 1));
  }
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) { return static_cast<int>(SettingOr("metric", index, DefaultMetric(index))); }

BOOL WINAPI SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
  if (action != SPI_GETWORKAREA || !param) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The default follows the metrics, set or built in: 1024 by 768 gives a bottom edge of 728.
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 40};
  const std::string v = vx::SysSetting("ui.workarea", "");
  int n[4];
  // The setting counts only with four numbers and no edge past its opposite; otherwise the default
  // area stands. Equal edges pass.
  if (!v.empty() && sscanf(v.c_str(), "%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3]) == 4 && n[0] <= n[2] &&
      n[1] <= n[3])
    area = {n[0], n[1], n[2], n[3]};
  *static_cast<RECT*>(param) = area;
  return TRUE;
}

DWORD WINAPI GetSysColor(int index) {
  // The mask keeps the three colour bytes and clears whatever a setting put above them.
  return static_cast<DWORD>(SettingOr("color", index, static_cast<long>(DefaultColor(index)))) & 0xFFFFFF;
}

HBRUSH WINAPI GetSysColorBrush(int index) {
  // One brush per colour, kept for the life of the process like the system's.
  static std::mutex mu;
  // Keyed by colour, not index: COLOR_WINDOW and index 20, both white by default, share one brush.
  // Callers must not delete it, since the same handle is given out again.
  static std::unordered_map<COLORREF, HBRUSH> brushes;
  COLORREF c = GetSysColor(index);
  // Held from the lookup to the insert, so two threads cannot both create a brush for one colour.
  std::lock_guard lk(mu);
  auto it = brushes.find(c);
  if (it != brushes.end()) return it->second;
  HBRUSH b = CreateSolidBrush(c);
  brushes[c] = b;
  return b;
}

}  // extern "C"
