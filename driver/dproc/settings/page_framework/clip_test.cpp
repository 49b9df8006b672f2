/*
 * Measures the texts of a dialog's controls against the width of each control and prints the
 * outcome to the debugger output. The check functions take a visible control, drop the mnemonic
 * marks from its text, measure it in the control's own font and pass text width, control width and
 * margins to ClipTest_Report. That function alone decides by the mode whether a line is printed
 * and how much it shows. Nothing is remembered between calls, so the mode travels as an argument,
 * and 0 silences every report.
 */
#include "page_framework/clip_test.h"

#include <cstdint>
#include <vector>

#include "strformat.h"
#include "winspool.h"

namespace {

// Kinds not named here, 2 and 7 among them, get 0, so only the caller's extra margin and the
// reserve in ClipTest_UsableWidth narrow the control.
int MarginOf(int kind) {
  if (kind == 1) return 10;
  if (kind >= 3 && kind <= 5) return 18;
  if (kind == kClipItemKind) return 23;
  return 0;
}

// A negative result from the formatter drops the whole line instead of printing what the buffer
// holds.
void Print(const WCHAR *format, std::initializer_list<vx::FmtArg> args) {
  WCHAR line[1024];
  if (vx::FormatChecked(line, 1024, format, args) >= 0) OutputDebugStringW(line);
}

// The text as shown: a single "&" marks a mnemonic and is not drawn, "&&"
// draws one "&".
std::u16string WithoutMnemonics(const WCHAR *text) {
  std::u16string out;
  for (size_t i = 0; text[i]; ++i) {
    if (text[i] == u'&') {
      // For "&&" the index moves to the second "&", which is then kept: "A&&B &C" becomes "A&B C".
      // A lone "&" at the end is dropped too, since the terminator follows it.
      if (text[i + 1] != u'&') continue;
      ++i;
    }
    out.push_back(text[i]);
  }
  return out;
}

// A control that reports no font is measured in the DC's default font. Without a DC the width is
// 0.
int TextWidth(HWND dialog, HWND control, const std::u16string &text) {
  HDC dc = GetDC(dialog);
  if (!dc) return 0;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The control's font must be out of the DC before the DC is released.
  if (old) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return size.cx;
}

int WindowWidth(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return r.right - r.left;
}

// Combo and list boxes answer the same three questions under different message numbers, so the
// numbers are parameters. A failed count is negative and the loop does not run. Each item is
// compared with the width of the whole control.
void CheckItems(HWND dialog, int controlId, const WCHAR *label, int extraMargin, DWORD mode, UINT countMsg,
                UINT lengthMsg, UINT textMsg) {
  HWND control = GetDlgItem(dialog, controlId);
  if (!control || !IsWindowVisible(control)) return;
  const LRESULT count = SendMessageW(control, countMsg, 0, 0);
  const int width = WindowWidth(control);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(control, lengthMsg, static_cast<WPARAM>(i), 0);
    // An error length of -1 would make a buffer of zero units for the text message to write into,
    // so the item is skipped before the cast.
    if (length < 0) continue;
    std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
    SendMessageW(control, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    const std::u16string shown = WithoutMnemonics(text.data());
    ClipTest_Report(mode, kClipItemKind, label, shown.c_str(), TextWidth(dialog, control, shown), width,
                    MarginOf(kClipItemKind), extraMargin);
  }
}

}  // namespace

// The high bit of a key's state means it is down. The keys are tested first, so the printer is
// queried only while all three are held. A failed query, including data larger than a DWORD,
// counts as disabled.
DWORD ClipTest_IsEnabled(HANDLE printer) {
  BYTE keys[256] = {};
  if (!GetKeyboardState(keys)) return 0;
  if (!(keys[VK_LCONTROL] & 0x80) || !(keys[VK_LSHIFT] & 0x80) || !(keys[VK_LMENU] & 0x80)) return 0;
  DWORD type = 0, value = 0, needed = 0;
  WCHAR name[] = u"ClipTest";
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
      ERROR_SUCCESS)
    return 0;
  return value;
}

void Dbg_PrintSection(const WCHAR *label, int start) {
  Print(start ? u"********** %s Start  ********************\n" : u"********** %s Finish ********************\n",
        {label ? label : u""});
}

// A width of 200 with margin 23 leaves 177; 95 % of it is 168, less than 177 - 4, so 168 is
// returned. A width of 60 with margin 10 leaves 50, where 50 - 4 = 46 is smaller than 47. Margins
// wider than the control give a negative result, which even an empty text does not fit.
int ClipTest_UsableWidth(int controlWidth, int margin, int extraMargin) {
  // Widths come from window rectangles; the sums are kept in 64 bits.
  const int64_t width = int64_t{controlWidth} - margin - extraMargin;
  const int64_t reduced = width * 95 / 100;
  const int64_t usable = reduced < width - 4 ? reduced : width - 4;
  return static_cast<int>(usable < INT32_MIN ? INT32_MIN : usable);
}

// A text exactly as wide as the usable width still fits.
int Page_TextFits(int textWidth, int controlWidth, int margin, int extraMargin) {
  return ClipTest_UsableWidth(controlWidth, margin, extraMargin) >= textWidth ? 1 : 0;
}

void ClipTest_Report(DWORD mode, int kind, const WCHAR *label, const WCHAR *text, int textWidth, int controlWidth,
                     int margin, int extraMargin) {
  if (!mode) return;
  const int usable = ClipTest_UsableWidth(controlWidth, margin, extraMargin);
  const bool fits = usable >= textWidth;
  // Modes 2 and 4 stop here for a fitting text; other non-zero modes go on and print it as "Ok".
  if (fits && (mode == kClipOnlyMisfits || mode == kClipMisfitsMeasured)) return;
  const WCHAR *status = fits ? u"Ok     " : u"Check!!";
  const bool labelled = kind == 6 || kind == 7;
  const WCHAR *shownLabel = label ? label : u"";
  const WCHAR *shownText = text ? text : u"";
  // In the measured lines DisplayWidth is the usable width after margins and reserve, while
  // CharWidth is the width of the text itself.
  if (mode == kClipAllMeasured || mode == kClipMisfitsMeasured) {
    if (labelled)
      Print(u"%s   %s -- \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n",
            {status, shownLabel, shownText, usable, textWidth, controlWidth, margin, extraMargin});
    else
      Print(u"%s \"%s\"        #[DisplayWidth: %d, CharWidth: %d, Ctrl: %d, Mrgn: %d, MrgnAdd: %d]#\n",
            {status, shownText, usable, textWidth, controlWidth, margin, extraMargin});
  } else if (labelled) {
    Print(u"%s   %s -- \"%s\"\n", {status, shownLabel, shownText});
  } else {
    Print(u"%s \"%s\"\n", {status, shownText});
  }
}

void ClipTest_CheckItem(HWND dialog, int controlId, int kind, int extraMargin, DWORD mode) {
  HWND control = GetDlgItem(dialog, controlId);
  if (!control || !IsWindowVisible(control)) return;
  // What the user types into a password field stays out of any log.
  WCHAR className[32] = {};
  GetClassNameW(control, className, 32);
  // The class is tested along with the style because the same style bit means something else in
  // other control classes. This has to come before the text is read.
  if (lstrcmpiW(className, u"Edit") == 0 && (GetWindowLongW(control, GWL_STYLE) & ES_PASSWORD)) return;
  WCHAR text[257] = {};
  // The count includes the terminator, so a longer text is measured and reported by its first 255
  // units.
  GetDlgItemTextW(dialog, controlId, text, 256);
  const std::u16string shown = WithoutMnemonics(text);
  ClipTest_Report(mode, kind, nullptr, shown.c_str(), TextWidth(dialog, control, shown), WindowWidth(control),
                  MarginOf(kind), extraMargin);
}

void ClipTest_CheckComboItems(HWND dialog, int controlId, const WCHAR *label, int extraMargin, DWORD mode) {
  CheckItems(dialog, controlId, label, extraMargin, mode, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// LB_ messages suit list boxes only, so the caller must pick the function that matches the
// control.
void ClipTest_CheckListItems(HWND dialog, int controlId, const WCHAR *label, int extraMargin, DWORD mode) {
  CheckItems(dialog, controlId, label, extraMargin, mode, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}
