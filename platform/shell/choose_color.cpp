// The common colour dialog: three edits for the parts of the colour.
#include <cstdlib>
#include <string>

#include "commdlg.h"
#include "memory_template.h"

namespace vx::shell {
// Runs a modal dialog with three decimal edits and turns the typed parts into a COLORREF.
// ChooseColorW builds the template and hands ColorProc a Choice on its own stack; the caller's
// structure changes only when the dialog ends with IDOK. The error code is kept per thread and
// cleared at the start of each ChooseColorW call, and the file dialogs write to the same variable.
thread_local DWORD g_lastError = 0;
}  // namespace vx::shell

namespace {

using vx::shell::g_lastError;
using vx::shell::kButton;
using vx::shell::kEdit;
using vx::shell::kStatic;
using vx::shell::Template;

struct Choice {
  COLORREF initial;
  COLORREF chosen;
};

// A part typed into an edit: 0..255, else the dialog stays.
bool ReadPart(HWND dialog, int id, int* part) {
  WCHAR text[8] = {};
  GetDlgItemTextW(dialog, id, text, 8);
  int v = 0, digits = 0;
  for (const WCHAR* p = text; *p; ++p) {
    // The digit count is checked before the value grows, so v never passes 999. "255" gives 255,
    // "007" gives 7, while "0255" is refused for its fourth digit and "-1" for its sign.
    if (*p < u'0' || *p > u'9' || ++digits > 3) return false;
    v = v * 10 + (*p - u'0');
  }
  if (!digits || v > 255) return false;
  *part = v;
  return true;
}

void SetPart(HWND dialog, int id, int v) {
  const std::u16string t = [&] {
    std::string s = std::to_string(v);
    // The text holds only ASCII digits, so widening it char by char is a correct conversion to
    // UTF-16.
    return std::u16string(s.begin(), s.end());
  }();
  SetDlgItemTextW(dialog, id, t.c_str());
}

INT_PTR CALLBACK ColorProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Choice*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Stored first, because later messages get the Choice back from DWLP_USER; until this runs,
      // c is null.
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      c = reinterpret_cast<Choice*>(lp);
      SetPart(dialog, COLOR_RED, GetRValue(c->initial));
      SetPart(dialog, COLOR_GREEN, GetGValue(c->initial));
      SetPart(dialog, COLOR_BLUE, GetBValue(c->initial));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        int r = 0, g = 0, b = 0;
        // One refused part leaves chosen untouched and the dialog open.
        if (!ReadPart(dialog, COLOR_RED, &r) || !ReadPart(dialog, COLOR_GREEN, &g) || !ReadPart(dialog, COLOR_BLUE, &b))
          return TRUE;
        c->chosen = RGB(r, g, b);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
  g_lastError = 0;
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW)) {
    g_lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!cc->lpCustColors) {
    g_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The 8 must equal the number of Item calls below, since the dialog manager reads that many
  // items from the template.
  Template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, u"Color", 8, 160, 90);
  t.Item(kStatic, 0, 7, 9, 40, 10, 0xFFFF, u"Red:");
  t.Item(kEdit, WS_BORDER | WS_TABSTOP, 50, 7, 40, 12, COLOR_RED, u"");
  t.Item(kStatic, 0, 7, 25, 40, 10, 0xFFFF, u"Green:");
  t.Item(kEdit, WS_BORDER | WS_TABSTOP, 50, 23, 40, 12, COLOR_GREEN, u"");
  t.Item(kStatic, 0, 7, 41, 40, 10, 0xFFFF, u"Blue:");
  t.Item(kEdit, WS_BORDER | WS_TABSTOP, 50, 39, 40, 12, COLOR_BLUE, u"");
  t.Item(kButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 46, 69, 50, 14, IDOK, u"OK");
  t.Item(kButton, WS_TABSTOP, 103, 69, 50, 14, IDCANCEL, u"Cancel");
  // The mask keeps the three colour bytes and drops the top one.
  Choice choice{(cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : 0, 0};
  if (DialogBoxIndirectParamW(nullptr, t.get(), cc->hwndOwner, ColorProc, reinterpret_cast<LPARAM>(&choice)) != IDOK)
    return FALSE;
  cc->rgbResult = choice.chosen;
  // The chosen colour takes the first white slot of the caller's sixteen; with no white slot left,
  // the custom colours stay as they are.
  for (int i = 0; i < 16; ++i)
    if ((cc->lpCustColors[i] & 0xFFFFFF) == RGB(255, 255, 255)) {
      cc->lpCustColors[i] = choice.chosen;
      break;
    }
  return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void) { return g_lastError; }

}  // extern "C"
