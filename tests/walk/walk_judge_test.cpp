// The walk's judgement of what a person meets when acting on a dialog, each
// on a small dialog made to have one fault: a push button that opens
// nothing and says nothing, a tab strip wider than its control without
// arrows, an information icon on another control or beside a hidden one, a
// greyed value whose arrows still change it, a check box greyed by an
// earlier one, a check box whose own popup hides a fault, a message box
// with nothing in it or with a list lead and no list, a hint bulb without a
// hint, a control no scrolling brings into view, a button whose popup
// differs by the choice in a list, and a button a person is given that no
// walk can press.  A dialog without fault gives nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commctrl.h"
#include "vx/ui_script.h"
#include "walk.h"
#include "windows.h"

namespace {

// A dialog template in memory: items of the predefined classes by atom,
// others by class name.
class Template {
 public:
  explicit Template(std::u16string_view caption, short cx = 240, short cy = 140,
                    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU) {
    DLGTEMPLATE t{DS_SETFONT | style, 0, 0, 0, 0, cx, cy};
    Append(&t, sizeof t);
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    Word(8);
    Text(u"MS Shell Dlg");
  }
  Template& Item(std::u16string_view cls, DWORD style, short x, short y, short cx, short cy, WORD id,
                 std::u16string_view text = u"") {
    while (bytes_.size() % 4) bytes_.push_back(0);
    DLGITEMTEMPLATE i{style | WS_CHILD, 0, x, y, cx, cy, id};
    Append(&i, sizeof i);
    const WORD atom = cls == u"Button" ? 0x80 : cls == u"Edit" ? 0x81 : cls == u"Static" ? 0x82 : 0;
    if (atom) {
      Word(0xFFFF);
      Word(atom);
    } else {
      Text(cls);
    }
    Text(text);
    Word(0);  // no creation data
    ++reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit;
    return *this;
  }
  LPCDLGTEMPLATEW get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }

 private:
  void Append(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Word(WORD w) { Append(&w, sizeof w); }
  void Text(std::u16string_view s) {
    Append(s.data(), s.size() * sizeof(char16_t));
    Word(0);
  }
  std::vector<BYTE> bytes_;
};

constexpr DWORD kShown = WS_VISIBLE | WS_TABSTOP;

// The ids the probe's procedure acts on.
enum : WORD {
  kSilent = 100,   // opens nothing, says nothing
  kTells = 101,    // shows a message
  kOpens = 102,    // opens the inner popup
  kEmptyBox = 103,  // shows a message box without text
  kLeadBox = 104,   // shows a message box that announces a list and lists nothing
  kTabs = 110,
  kEdit = 120,
  kArrows = 121,
  kEarlier = 130,  // checked, it greys kLater
  kLater = 131,    // checked, it shows kUncovered
  kUncovered = 132,
  kOwnPopup = 140,  // checked, it opens the inner popup
  kChoice = 180,    // a list: "Off", "Plain", "Detailed"
  kByChoice = 181,  // live unless "Off"; opens the inner popup, with a silent button for "Detailed"
};

// The inner popup: a silent button of its own when `silentInside`.
Template Inner(bool silentInside) {
  Template t(u"Details");
  t.Item(u"Button", kShown | BS_DEFPUSHBUTTON, 120, 115, 50, 14, IDOK, u"OK")
      .Item(u"Button", kShown | BS_PUSHBUTTON, 180, 115, 50, 14, IDCANCEL, u"Cancel");
  if (silentInside) t.Item(u"Button", kShown | BS_PUSHBUTTON, 10, 10, 80, 14, kSilent, u"Font Setting...");
  return t;
}

bool g_silentInside = false;

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    if (HWND tabs = GetDlgItem(dialog, kTabs)) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      for (const char16_t* text : {u"Basics", u"Layout", u"Finishing", u"Cover Page", u"Quality"}) {
        item.pszText = const_cast<LPWSTR>(text);
        SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
      }
      // The fault: a strip whose scroll arrows never show.
      for (HWND child = GetWindow(tabs, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ShowWindow(child, SW_HIDE);
    }
    if (HWND arrows = GetDlgItem(dialog, kArrows)) {
      SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kEdit)), 0);
      SendMessageW(arrows, UDM_SETRANGE32, 1, 99);
      SendMessageW(arrows, UDM_SETPOS32, 0, 5);
    }
    if (HWND choice = GetDlgItem(dialog, kChoice)) {
      for (const char16_t* text : {u"Off", u"Plain", u"Detailed"})
        SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      SendMessageW(choice, CB_SETCURSEL, 0, 0);
      EnableWindow(GetDlgItem(dialog, kByChoice), FALSE);
    }
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kChoice && HIWORD(wParam) == CBN_SELCHANGE) {
    EnableWindow(GetDlgItem(dialog, kByChoice), SendDlgItemMessageW(dialog, kChoice, CB_GETCURSEL, 0, 0) > 0);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
    case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
    case kTells: MessageBoxW(dialog, u"The device does not answer.", u"Probe", MB_OK); return TRUE;
    case kEmptyBox: MessageBoxW(dialog, u"", u"Probe", MB_OK); return TRUE;
    case kLeadBox:
      MessageBoxW(dialog, u"The following settings will be changed:\r\n", u"Probe", MB_YESNO);
      return TRUE;
    case kOpens: {
      const Template inner = Inner(g_silentInside);
      DialogBoxIndirectParamW(nullptr, inner.get(), dialog, ProbeProc, 0);
      return TRUE;
    }
    case kEarlier:
      EnableWindow(GetDlgItem(dialog, kLater), IsDlgButtonChecked(dialog, kEarlier) != BST_CHECKED);
      return TRUE;
    case kLater:
      ShowWindow(GetDlgItem(dialog, kUncovered), IsDlgButtonChecked(dialog, kLater) == BST_CHECKED ? SW_SHOW : SW_HIDE);
      return TRUE;
    case kByChoice: {
      const Template inner = Inner(SendDlgItemMessageW(dialog, kChoice, CB_GETCURSEL, 0, 0) == 2);
      DialogBoxIndirectParamW(nullptr, inner.get(), dialog, ProbeProc, 0);
      return TRUE;
    }
    case kOwnPopup:
      if (IsDlgButtonChecked(dialog, kOwnPopup) == BST_CHECKED) {
        const Template inner = Inner(true);
        if (DialogBoxIndirectParamW(nullptr, inner.get(), dialog, ProbeProc, 0) != IDOK)
          CheckDlgButton(dialog, kOwnPopup, BST_UNCHECKED);
      }
      return TRUE;
  }
  return FALSE;
}

struct Case {
  const char* name;
  Template dialog;
  const char* finding;  // part of the one finding expected; null: none
  bool silentInside = false;
};

Template Probe() { return Template(u"Probe Dialog"); }

TEST(WalkJudge, FindsEachFaultOnTheDialogMadeToHaveIt) {
  InitCommonControls();
  Case cases[] = {
      {"buttons that open a popup or say why", Probe()
           .Item(u"Button", kShown | BS_PUSHBUTTON, 10, 10, 80, 14, kTells, u"Acquire...")
           .Item(u"Button", kShown | BS_PUSHBUTTON, 10, 30, 80, 14, kOpens, u"Details...")
           .Item(u"Edit", kShown | WS_BORDER | ES_NUMBER, 10, 50, 40, 12, kEdit)
           .Item(u"msctls_updown32", kShown | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 50, 50, 10, 12, kArrows)
           .Item(u"SysTabControl32", kShown, 10, 70, 220, 40, kTabs),
       nullptr},
      {"a button that opens nothing", Probe().Item(u"Button", kShown | BS_PUSHBUTTON, 10, 10, 80, 14, kSilent,
                                                    u"Font Setting..."),
       "control 100 (button \"Font Setting...\") opens nothing and says nothing"},
      {"a popup's button that opens nothing",
       Probe().Item(u"Button", kShown | BS_PUSHBUTTON, 10, 30, 80, 14, kOpens, u"Details..."),
       "\"Details\" (probe:102): control 100 (button \"Font Setting...\") opens nothing", true},
      {"a tab strip too narrow", Probe().Item(u"SysTabControl32", kShown, 10, 10, 80, 40, kTabs),
       "no scroll arrows"},
      {"an information icon on a slider",
       Probe()
           .Item(u"msctls_trackbar32", kShown, 10, 10, 100, 16, 150)
           .Item(u"Button", kShown | BS_OWNERDRAW, 95, 8, 12, 12, 151),
       "control 151 (button) sits on control 150 (msctls_trackbar32)"},
      {"an information icon beside a hidden check box",
       Probe()
           .Item(u"Button", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 10, 100, 12, 160, u"Check Blank Ratio")
           .Item(u"Button", kShown | BS_OWNERDRAW, 114, 10, 12, 10, 161)
           .Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 40, 100, 12, 162, u"Print Preview"),
       "control 161 (button) is shown beside control 160 (check box \"Check Blank Ratio\"), which is hidden"},
      {"a greyed value with live arrows",
       Probe()
           .Item(u"Edit", kShown | WS_BORDER | ES_NUMBER | WS_DISABLED, 10, 10, 40, 12, kEdit)
           .Item(u"msctls_updown32", kShown | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, 50, 10, 10, 12, kArrows),
       "control 120 (edit) is greyed while its arrows"},
      {"a check box greyed by an earlier one",
       Probe()
           .Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 10, 100, 12, kEarlier, u"Booklet")
           .Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 30, 100, 12, kLater, u"Staple")
           .Item(u"Button", WS_TABSTOP | BS_PUSHBUTTON, 10, 50, 80, 14, kUncovered, u"Position..."),
       "control 132 (button \"Position...\") opens nothing"},
      {"a message box without text",
       Probe().Item(u"Button", kShown | BS_PUSHBUTTON, 10, 10, 80, 14, kEmptyBox, u"Acquire..."),
       "a message box \"Probe\" says nothing"},
      {"a notice that lists nothing",
       Probe().Item(u"Button", kShown | BS_PUSHBUTTON, 10, 10, 80, 14, kLeadBox, u"Apply..."),
       "ends with \"The following settings will be changed:\" and lists nothing after it"},
      {"a hint bulb without a hint",
       Probe()
           .Item(u"Button", kShown | BS_OWNERDRAW, 10, 100, 12, 12, 1015)
           .Item(u"Edit", kShown | ES_READONLY | ES_MULTILINE, 26, 100, 200, 24, 1016),
       "control 1015 (button) is a hint bulb shown without a hint"},
      {"a check box that opens its own popup",
       Probe().Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 10, 100, 12, kOwnPopup, u"Secure Print"),
       "\"Details\" (probe:140): control 100 (button \"Font Setting...\") opens nothing"},
      {"a button whose popup differs by the choice in a list",
       Probe()
           .Item(u"ComboBox", kShown | CBS_DROPDOWNLIST, 10, 10, 100, 60, kChoice)
           .Item(u"Button", kShown | BS_PUSHBUTTON, 120, 10, 80, 14, kByChoice, u"Setting..."),
       "\"Details\" (probe:181): control 100 (button \"Font Setting...\") opens nothing"},
  };
  for (Case& c : cases) {
    g_silentInside = c.silentInside;
    vx::ui::ResetScript();
    HWND dialog = CreateDialogIndirectParamW(nullptr, c.dialog.get(), nullptr, ProbeProc, 0);
    ASSERT_NE(dialog, nullptr) << c.name;
    ShowWindow(dialog, SW_SHOW);
    const vx::sheetwalk::Findings found = vx::sheetwalk::WalkDialog(dialog, "probe");
    std::string all;
    for (const std::string& f : found.faults) all += f + "\n";
    if (!c.finding) {
      EXPECT_TRUE(found.faults.empty()) << c.name << ":\n" << all;
    } else {
      ASSERT_EQ(found.faults.size(), 1u) << c.name << ":\n" << all;
      EXPECT_NE(found.faults[0].find(c.finding), std::string::npos) << c.name << ":\n" << all;
    }
    DestroyWindow(dialog);
  }
}

// A view of check boxes moved by a scroll bar, as a page shows more than
// fits: the view is 60 units high, "Far" lies at 100-112 in it.  The bar's
// range ends where `g_contentUnits` ends the content.
enum : WORD { kView = 170, kBar = 171, kNear = 172, kFar = 173 };
int g_contentUnits = 0;

INT_PTR CALLBACK ViewProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

int Pixels(HWND dialog, int units) {
  RECT r{0, 0, 0, units};
  MapDialogRect(dialog, &r);
  return static_cast<int>(r.bottom);
}

INT_PTR CALLBACK ScrollProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND view = GetDlgItem(dialog, kView), bar = GetDlgItem(dialog, kBar);
  if (message == WM_INITDIALOG) {
    Template t(u"", 150, 60, WS_CHILD | WS_VISIBLE | DS_CONTROL);
    t.Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 10, 100, 12, kNear, u"Near")
        .Item(u"Button", kShown | BS_AUTOCHECKBOX, 10, 100, 100, 12, kFar, u"Far");
    view = CreateDialogIndirectParamW(nullptr, t.get(), dialog, ViewProc, 0);
    SetWindowLongPtrW(view, GWLP_ID, kView);
    RECT r{10, 10, 160, 70};
    MapDialogRect(dialog, &r);
    MoveWindow(view, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, Pixels(dialog, g_contentUnits) - 1,
                    UINT(Pixels(dialog, 60)), 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, FALSE);
    return TRUE;
  }
  if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == bar) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    const int last = info.nMax - static_cast<int>(info.nPage) + 1;
    int next = info.nPos;
    switch (LOWORD(wParam)) {
      case SB_TOP: next = 0; break;
      case SB_BOTTOM: next = last; break;
      case SB_LINEDOWN: next += 8; break;
      case SB_LINEUP: next -= 8; break;
    }
    next = next < 0 ? 0 : next > last ? last : next;
    for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&r), 2);
      SetWindowPos(c, nullptr, r.left, r.top + info.nPos - next, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    info.fMask = SIF_POS;
    info.nPos = next;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The walk drags every scroll bar from end to end: a shown, enabled control
// the view never brings wholly inside is named; with the range reaching it,
// nothing is.
TEST(WalkJudge, NamesAControlNoScrollingBringsIntoView) {
  for (int content : {90, 120}) {
    SCOPED_TRACE(content);
    g_contentUnits = content;
    vx::ui::ResetScript();
    const Template t = Probe().Item(u"ScrollBar", WS_VISIBLE | SBS_VERT, 165, 10, 10, 60, kBar);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, ScrollProbeProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    const vx::sheetwalk::Findings found = vx::sheetwalk::WalkDialog(dialog, "probe");
    // (The layout check names the content scrolled out of the view as well.)
    std::vector<std::string> unreached;
    for (const std::string& f : found.faults)
      if (f.find("never lies inside the view") != std::string::npos) unreached.push_back(f);
    if (content == 120) {
      EXPECT_TRUE(unreached.empty()) << unreached[0];
    } else {
      ASSERT_EQ(unreached.size(), 1u);
      EXPECT_NE(unreached[0].find("probe: control 173 (check box \"Far\") never lies inside the view, wherever control 171"),
                std::string::npos)
          << unreached[0];
    }
    DestroyWindow(dialog);
  }
}

// A button given to a person counts when some walk pressed it; hidden on
// every dialog walked, it is named.
TEST(WalkJudge, NamesAGivenButtonNoWalkCouldPress) {
  const std::vector<vx::sheetwalk::GivenButton> given = {{"probe", kOpens, "Probe's Details..."}};
  std::vector<vx::sheetwalk::Findings> walks;
  for (DWORD style : {DWORD(WS_TABSTOP), kShown}) {
    vx::ui::ResetScript();
    const Template t = Probe().Item(u"Button", style | BS_PUSHBUTTON, 10, 30, 80, 14, kOpens, u"Details...");
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, ProbeProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    walks.push_back(vx::sheetwalk::WalkDialog(dialog, "probe"));
    DestroyWindow(dialog);
    if (walks.size() == 1) {
      const std::vector<std::string> none = vx::sheetwalk::UnpressedButtons(walks, given);
      ASSERT_EQ(none.size(), 1u);
      EXPECT_NE(none[0].find("Probe's Details... (control 102 of probe) is given to a person, but no walk"),
                std::string::npos)
          << none[0];
    }
  }
  EXPECT_TRUE(vx::sheetwalk::UnpressedButtons(walks, given).empty());
}

}  // namespace
