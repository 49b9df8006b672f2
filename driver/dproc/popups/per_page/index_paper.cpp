// Index Paper Setting: tab-paper size and tab count from the model's lists,
// the spaces, gap and caption position in whole millimetres, each edit
// coupled to its up-down, and a summary picture of the measurements.  The
// tab paper is edited in place; Cancel puts back the copy taken at opening.
#include "per_page/index_paper.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include <commctrl.h>

#include "builtin_tables/builtin_tables.h"
#include "builtin_tables/control_text_ids.h"
#include "combo_tips/combo_tips.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout_dialog.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "per_page/per_page_state.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "quality/device_hook.h"
#include "records/sheet_state.h"
#include "text_blocks/text_block.h"

namespace {

// The dialog procedure and the helpers find controls by these numbers, so each has to equal the id
// in the dialog template.
enum Control : int {
  kListGroup = 1631, kSummary = 1633, kPaperGroup = 1635, kSizeLabel = 1637, kSize = 1000, kCountLabel = 1638,
  kCount = 1002, kPositionGroup = 1639, kAboveLabel = 1642, kAbove = 1645, kAboveSpin = 1646, kAboveRange = 1647,
  kBelowLabel = 1648, kBelow = 1650, kBelowSpin = 1651, kBelowRange = 1652, kGapLabel = 1653, kGap = 1654,
  kGapSpin = 1659, kGapRange = 1655, kTextPosLabel = 1657, kTextPos = 1656, kTextPosSpin = 1658,
  kTextPosRange = 1660, kDefault = 1032, kHelp = 9,
};
constexpr int kHelpContext = 3795;
// Pairs of control id and help topic, closed by a pair of zeros. The label, edit, up-down and
// range text of one field share a topic, so a new control needs its own pair here.
const DWORD kHelpTable[] = {1631, 3800, 1633, 3810, 1635, 3820, 1637, 3830, 1000, 3830, 1638, 3840, 1002, 3840,
                            1639, 3850, 1642, 3860, 1645, 3860, 1646, 3860, 1647, 3860, 1648, 3870, 1650, 3870,
                            1651, 3870, 1652, 3870, 1653, 3880, 1654, 3880, 1659, 3880, 1655, 3880, 1657, 3890,
                            1656, 3890, 1658, 3890, 1660, 3890, 1015, DWORD(-1), 1069, DWORD(-1), 1032, 9510,
                            0, 0};
// Disabled together when the sheet may not be changed. OK, Cancel, Help and the summary picture
// are left out, so the dialog can still be read and closed.
const int kLocked[] = {kListGroup, kPaperGroup, kSizeLabel, kSize, kCountLabel, kCount, kPositionGroup,
                       kAboveLabel, kAbove, kAboveSpin, kAboveRange, kBelowLabel, kBelow, kBelowSpin,
                       kBelowRange, kGapLabel, kGap, kGapSpin, kGapRange, kTextPosLabel, kTextPos,
                       kTextPosSpin, kTextPosRange, kDefault};

// The built-in tab paper: A4 tab paper with five tabs.
constexpr int kDefaultPaperId = 9;
// The paper's width and height are in tenths of a millimetre, 2100 by 2970 for 210 by 297 mm,
// while the spaces and the gap are whole millimetres.
constexpr TabPaper kDefaultTabPaper{9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};
// Room for any 32-bit number as text: the longest, -2147483648, takes 11 characters and a
// terminator.
constexpr int kNumberChars = 16;

// One of the four numeric fields: its controls, its message and its place
// in the tab paper.
struct Field {
  // The message number goes to Msg_BoxInt together with the two limits when OK finds the field out
  // of range.
  int edit, spin, range, message;
  // A pointer to member lets the same loops read, check and store all four numbers without a
  // branch for each.
  DWORD TabPaper::*value;
};
const Field kFields[] = {
    {kAbove, kAboveSpin, kAboveRange, 60, &TabPaper::nSpaceAbove},
    {kBelow, kBelowSpin, kBelowRange, 61, &TabPaper::nSpaceBelow},
    {kGap, kGapSpin, kGapRange, 62, &TabPaper::nGap},
    {kTextPos, kTextPosSpin, kTextPosRange, 63, &TabPaper::nTextPosition},
};

// The tab paper is a packed record: its numbers are copied in and out.
DWORD ValueOf(const TabPaper &paper, const Field &f) {
  DWORD v = 0;
  std::memcpy(&v, &(paper.*f.value), sizeof v);
  return v;
}
void SetValue(TabPaper &paper, const Field &f, DWORD v) { std::memcpy(&(paper.*f.value), &v, sizeof v); }

// What the dialog keeps beside the shared popup state: the model's format
// of the caption-position range text and the summary's labels.
struct Extra {
  WCHAR textPosFormat[64] = {};
  TabSummaryLabels *labels = nullptr;
  TabPaper backup{};  // given back by Cancel
};
const WCHAR kExtraProp[] = u"VxIndexPaper";
// Gives null until OnInitDialog has set the property and again once WM_DESTROY has removed it, so
// callers test the result before using it.
Extra *ExtraOf(HWND dialog) { return static_cast<Extra *>(GetPropW(dialog, kExtraProp)); }

const CmnDevCap *Cap() { return Ctx_Current() ? Ctx_Current()->devCap : nullptr; }
// The list the Per Page Setting dialog `owner` shows: its working copy,
// which the dialog keeps (and hands over at its own OK).
PerPageList *EditedList(HWND owner) {
  // A null owner, an owner without state or a list index outside the table all give null, and the
  // callers then leave the paper alone.
  perpage::State *s = owner ? perpage::Of(owner) : nullptr;
  return s && s->curList >= 0 && s->curList < kPerPageListCount ? s->work[s->curList] : nullptr;
}
// The dialog holds no paper pointer of its own. It asks its owner each time, so edits land
// directly in the owner's working list.
TabPaper *Paper(HWND dialog) { return IndexPaper_EditedTabPaper(GetParent(dialog)); }

// Records state their own length, so the step is dwSize bytes and not sizeof. Loops must test
// dwSize before stepping, because a zero size would return the same record for ever.
const DevCapTabPaper *NextTab(const DevCapTabPaper *t) {
  return reinterpret_cast<const DevCapTabPaper *>(reinterpret_cast<const uint8_t *>(t) + t->h.dwSize);
}
const DevCapTabPaper *FindTabPaperOption(int32_t id) {
  const CmnDevCap *cap = Cap();
  for (const DevCapTabPaper *t = cap ? cap->pTabPaperPaperSize : nullptr; t && t->h.dwSize && t->h.szKeyword[0];
       t = NextTab(t))
    if (t->h.nValue == id) return t;
  return nullptr;
}

// The limits are worked out from the paper as it stands, so callers ask again after a change
// instead of keeping old ones.
void Range(const TabPaper &paper, const Field &f, int &lo, int &hi) {
  const TabPaperRange which = f.edit == kAbove   ? kTabRangeAbove
                              : f.edit == kBelow ? kTabRangeBelow
                              : f.edit == kGap   ? kTabRangeGap
                                                 : kTabRangeTextPosition;
  int32_t a = 0, b = 0;
  TabPaper_GetRange(paper, which, &a, &b);
  lo = a, hi = b;
}

// Counts the characters a number needs, sign included: 50 gives 2 and -50 gives 3.
int Digits(int v) {
  WCHAR text[kNumberChars] = {};
  return vx::FormatChecked(text, kNumberChars, u"%d", {v});
}

void BuildRanges(HWND dialog) {
  const TabPaper *paper = Paper(dialog);
  Extra *x = ExtraOf(dialog);
  if (!paper) return;
  for (const Field &f : kFields) {
    int lo = 0, hi = 0;
    Range(*paper, f, lo, hi);
    // The longer of the two limits decides how much can be typed. With limits -10 and 5 that is
    // three characters, where the upper limit alone would allow just one.
    Dlg_LimitEditText(dialog, f.edit, Digits(lo) > Digits(hi) ? Digits(lo) : Digits(hi));
    WCHAR text[96] = {};
    if (f.edit != kTextPos) {
      vx::FormatChecked(text, 96, u"mm [%d...%d]", {lo, hi});
      SetDlgItemTextW(dialog, f.range, text);
    } else if (x && vx::FormatChecked(text, 96, x->textPosFormat, {lo, hi}) >= 0) {
      // The model's text is a format; one that does not take the two
      // limits is shown as it stands.
      SetDlgItemTextW(dialog, f.range, text);
    }
    Dlg_SetUpDownRange32(dialog, f.spin, hi, lo);
  }
}

void ShowValues(HWND dialog) {
  const TabPaper *paper = Paper(dialog);
  if (!paper) return;
  for (const Field &f : kFields) {
    int value = static_cast<int32_t>(ValueOf(*paper, f));
    // The gap is brought inside its limits before it is shown, since another paper or tab count
    // can leave the old gap too large. Setting the edit raises EN_CHANGE, and OnEditChange then
    // stores the adjusted number in the paper.
    if (f.edit == kGap) {
      int lo = 0, hi = 0;
      Range(*paper, f, lo, hi);
      value = value < lo ? lo : value > hi ? hi : value;
    }
    SendDlgItemMessageW(dialog, f.spin, UDM_SETPOS32, 0, value);
    SetDlgItemInt(dialog, f.edit, static_cast<UINT>(value), TRUE);
  }
}

void FillCombos(HWND dialog) {
  Dlg_ResetCombo(dialog, kSize);
  const CmnDevCap *cap = Cap();
  int index = 0;
  // The index moves with the record, so list positions follow the model's order. The walk ends at
  // a record with no size or an empty keyword.
  for (const DevCapTabPaper *t = cap ? cap->pTabPaperPaperSize : nullptr; t && t->h.dwSize && t->h.szKeyword[0];
       t = NextTab(t), ++index) {
    // The zeroed buffer is larger than the text copied into it, which keeps the string terminated
    // even when the record fills its whole field.
    WCHAR text[49] = {};
    std::memcpy(text, t->szDisplay, sizeof t->szDisplay);
    Dlg_InsertComboString(dialog, kSize, index, text);
    // The item carries the address of the device record, from which OnChoice later reads the
    // sizes. The device list therefore has to outlive the combo's contents.
    Dlg_SetComboItemData(dialog, kSize, index, reinterpret_cast<LPARAM>(t));
  }
  Dlg_ResetCombo(dialog, kCount);
  ModelContext *ctx = Ctx_Current();
  const auto *counts = ctx ? static_cast<const OptionTextRecord *>(Ctx_List(ctx, BL_TabCountList)) : nullptr;
  index = 0;
  for (const OptionTextRecord *o = counts; o && o->head.size && o->head.keyword[0];
       o = reinterpret_cast<const OptionTextRecord *>(reinterpret_cast<const uint8_t *>(o) + o->head.size), ++index) {
    WCHAR text[49] = {};
    std::memcpy(text, o->text, sizeof o->text);
    Dlg_InsertComboString(dialog, kCount, index, text);
    Dlg_SetComboItemData(dialog, kCount, index, reinterpret_cast<LPARAM>(o));
  }
}

// Selects the paper and the tab count; a paper the model does not offer
// becomes the built-in one.
void SelectPaperAndCount(HWND dialog) {
  TabPaper *paper = Paper(dialog);
  if (!paper) return;
  // A negative result means that no item has this value. The id, both dimensions and the tab
  // offset are replaced as a set so that they keep describing one paper; the tab count and the
  // spaces stay as they were.
  if (Dlg_SelectComboByValue(dialog, kSize, int32_t(paper->nPaperSize)) < 0) {
    paper->nPaperSize = kDefaultTabPaper.nPaperSize;
    paper->sizPaper.cx = kDefaultTabPaper.sizPaper.cx;
    paper->sizPaper.cy = kDefaultTabPaper.sizPaper.cy;
    paper->ofsHorzTab = kDefaultTabPaper.ofsHorzTab;
    if (Dlg_SelectComboByValue(dialog, kSize, int32_t(paper->nPaperSize)) < 0) Dlg_SetComboCurSel(dialog, kSize, -1);
  }
  // An unlisted tab count is handled differently from an unlisted paper: the combo shows no
  // selection and the stored count is kept.
  if (Dlg_SelectComboByValue(dialog, kCount, int32_t(paper->nNumberOfTab)) < 0)
    Dlg_SetComboCurSel(dialog, kCount, -1);
}

void SetListCaption(HWND dialog) {
  const PerPageList *list = EditedList(GetParent(dialog));
  if (!list) return;
  // Both parts are copied with a limit into zeroed buffers with one spare element, so they are
  // terminated at full length. Without a model text the label stays empty and the caption is just
  // two spaces and the list name.
  WCHAR label[49] = {};
  ModelContext *ctx = Ctx_Current();
  ControlTextRecord *own = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_TabPaperSettings) : nullptr;
  if (const ControlTextRecord *r = own ? CtlText_ReadByKey(own, "TabPaperListName") : nullptr)
    for (size_t i = 0; i < 48 && r->text[i]; ++i) label[i] = r->text[i];
  WCHAR name[kPerPageNameChars + 1] = {};
  for (size_t i = 0; i < kPerPageNameChars && list->name[i]; ++i) name[i] = list->name[i];
  WCHAR caption[128] = {};
  vx::FormatChecked(caption, 128, u"%s  %s", {static_cast<const WCHAR *>(label), static_cast<const WCHAR *>(name)});
  SetDlgItemTextW(dialog, kListGroup, caption);
}

void Refresh(HWND dialog) {
  // The ranges come first because an up-down forces a new position into its current range. Showing
  // the values first would clip them to the old limits.
  BuildRanges(dialog);
  ShowValues(dialog);
  InvalidateRect(GetDlgItem(dialog, kSummary), nullptr, FALSE);
  // The owner draws from the same working list, so its picture is out of date as well.
  Page_InvalidatePicture(GetParent(dialog));
}

const Field *FieldOf(int edit) {
  for (const Field &f : kFields)
    if (f.edit == edit) return &f;
  return nullptr;
}

// ---- Changes.
void OnEditChange(HWND dialog, const Field &f) {
  layoutdlg::State *s = layoutdlg::StateOf(dialog);
  TabPaper *paper = Paper(dialog);
  if (!s || !paper) return;
  WCHAR text[kNumberChars + 1] = {};
  GetDlgItemTextW(dialog, f.edit, text, kNumberChars + 1);
  Dlg_FilterNumericEdit(dialog, f.edit, text, f.edit == kTextPos, 0);
  // An emptied edit is a normal state while typing, so the paper keeps its last good number and
  // OnOk deals with a field left empty.
  if (!text[0]) return;
  BOOL ok = FALSE;
  const int value = static_cast<int>(GetDlgItemInt(dialog, f.edit, &ok, TRUE));
  // The flag marks text that OnSpin has just written. The up-down is then in the middle of its own
  // move, so its position is left alone; typed text has to be passed on, or the next arrow click
  // would start from the old number.
  if (s->spinWrites) s->spinWrites = false;
  else SendDlgItemMessageW(dialog, f.spin, UDM_SETPOS32, 0, value);
  int lo = 0, hi = 0;
  Range(*paper, f, lo, hi);
  // An out-of-range number stays visible but is not stored. With limits 0 and 50, typing 60 stores
  // 6 at the first key and leaves it there at the second.
  if (ok && value >= lo && value <= hi) SetValue(*paper, f, static_cast<DWORD>(value));
  InvalidateRect(GetDlgItem(dialog, kSummary), nullptr, FALSE);
}

// Puts the number an arrow click leads to into the edit; the EN_CHANGE this raises carries it on
// to OnEditChange, which stores it.
bool OnSpin(HWND dialog, const NMHDR *header) {
  if (!header || header->code != static_cast<UINT>(UDN_DELTAPOS)) return false;
  const Field *f = nullptr;
  for (const Field &c : kFields)
    if (header->idFrom == UINT_PTR(c.spin)) f = &c;
  if (!f) return false;
  const auto *change = reinterpret_cast<const NMUPDOWN *>(header);
  int lo = 0, hi = 0;
  SendDlgItemMessageW(dialog, f->spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  // The sum is taken in 64 bits so that it cannot overflow before it is limited. With a range of 0
  // to 50, position 50 and a step of 1 give 51, which becomes 50 again.
  int64_t v = int64_t(change->iPos) + change->iDelta;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  // Must be set before the edit is written, because EN_CHANGE arrives during the SetDlgItemInt
  // call and OnEditChange clears the flag there.
  if (layoutdlg::State *s = layoutdlg::StateOf(dialog)) s->spinWrites = true;
  SetDlgItemInt(dialog, f->edit, static_cast<UINT>(v), TRUE);
  return true;
}

// A paper or tab-count choice; a refused one is undone.
void OnChoice(HWND dialog, int id) {
  TabPaper *paper = Paper(dialog);
  int32_t value = 0;
  if (!paper || !Dlg_GetComboSelValue(dialog, id, &value)) return;
  // The choice is written into the paper first and only then put to Refused, so the old values are
  // needed for the way back.
  const TabPaper old = *paper;
  if (id == kSize) {
    // A paper choice needs more than the combo's value: the dimensions and the tab offset come
    // from the record stored with the item.
    const auto *t = reinterpret_cast<const DevCapTabPaper *>(
        Dlg_GetComboItemData(dialog, kSize, static_cast<int>(Dlg_GetComboCurSel(dialog, kSize))));
    if (!t) return;
    paper->nPaperSize = static_cast<DWORD>(t->h.nValue);
    paper->sizPaper.cx = t->sizes[0];
    paper->sizPaper.cy = t->sizes[1];
    paper->ofsHorzTab = static_cast<DWORD>(t->sizes[2]);
  } else {
    paper->nNumberOfTab = static_cast<DWORD>(value);
  }
  if (layoutdlg::Refused(dialog, id)) {
    // Only the members this choice changed are put back, and the combo is then set to match. Hints
    // and Refresh run for a refused choice as well as for an accepted one.
    if (id == kSize) {
      paper->nPaperSize = old.nPaperSize;
      paper->sizPaper = old.sizPaper;
      paper->ofsHorzTab = old.ofsHorzTab;
    } else {
      paper->nNumberOfTab = old.nNumberOfTab;
    }
    Dlg_SelectComboByValue(dialog, id, int32_t(id == kSize ? paper->nPaperSize : paper->nNumberOfTab));
  }
  layoutdlg::Hints(dialog);
  Refresh(dialog);
}

// Clearing the pointer makes a second call harmless: OK and Cancel free the labels, and WM_DESTROY
// calls this again. A summary drawn in between gets no labels and shows an empty frame.
void FreeLabels(HWND dialog) {
  if (Extra *x = ExtraOf(dialog)) {
    if (x->labels) LocalFree(x->labels);
    x->labels = nullptr;
  }
}

// Checks the text of the edits and not the paper, because OnEditChange leaves bad input out of the
// paper. Nothing is stored here: good numbers are already in the working list.
void OnOk(HWND dialog) {
  const TabPaper *paper = Paper(dialog);
  if (paper)
    for (const Field &f : kFields) {
      int lo = 0, hi = 0;
      Range(*paper, f, lo, hi);
      WCHAR text[kNumberChars + 1] = {};
      GetDlgItemTextW(dialog, f.edit, text, kNumberChars + 1);
      BOOL ok = FALSE;
      const int value = static_cast<int>(GetDlgItemInt(dialog, f.edit, &ok, TRUE));
      // ok is false for text that is not a number or does not fit an int. The first failing field
      // gets its message and the focus, and the dialog stays open.
      if (text[0] && ok && value >= lo && value <= hi) continue;
      Msg_BoxInt(dialog, 1, 2, f.message, MB_OK | MB_ICONEXCLAMATION, lo, hi);
      Dlg_SetFocusItem(dialog, f.edit);
      return;
    }
  FreeLabels(dialog);
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog) {
  TabPaper *paper = Paper(dialog);
  // The whole record is put back, since every edit went straight into the owner's list.
  if (const Extra *x = ExtraOf(dialog); paper && x) *paper = x->backup;
  FreeLabels(dialog);
  EndDialog(dialog, IDCANCEL);
}

void OnDefault(HWND dialog) {
  Dlg_FocusItem(dialog, kDefault);
  TabPaper *paper = Paper(dialog);
  if (!paper) return;
  // The default is taken only if the model offers that paper. Otherwise the paper keeps its
  // values, and the steps below just show them again.
  if (FindTabPaperOption(kDefaultPaperId)) *paper = kDefaultTabPaper;
  layoutdlg::Refused(dialog, 0);
  SetListCaption(dialog);
  SelectPaperAndCount(dialog);
  Refresh(dialog);
}

void OnInitDialog(HWND dialog, LPARAM lParam) {
  // Has to come first: the later steps use this state, and OnEditChange looks it up as soon as an
  // edit is filled.
  layoutdlg::State *s = layoutdlg::Open(dialog, lParam, kIndexPaperDialogId, CT_Dlg_TabPaperSettings);
  auto *x = new Extra;
  SetPropW(dialog, kExtraProp, x);
  // Read before BuildRanges writes finished text over this control, since the format would then be
  // lost.
  GetDlgItemTextW(dialog, kTextPosRange, x->textPosFormat, static_cast<int>(std::size(x->textPosFormat)));
  // The items must exist before SelectPaperAndCount, which would otherwise find no match and
  // replace the paper.
  FillCombos(dialog);
  TabPaper *paper = Paper(dialog);
  // Without a paper the dialog opens with filled lists but no ranges, values or summary labels.
  // The Extra is already attached to the window, so WM_DESTROY still frees it.
  if (!paper) return;
  SelectPaperAndCount(dialog);
  s->spinWrites = false;
  for (const Field &f : kFields) {
    // Buddies and base are set before BuildRanges and ShowValues give the up-downs their ranges
    // and positions.
    Dlg_SetUpDownBuddy(dialog, f.spin, f.edit);
    Dlg_SetUpDownBase(dialog, f.spin, 10);
  }
  BuildRanges(dialog);
  ShowValues(dialog);
  const CmnDevCap *cap = Cap();
  if (cap && (cap->nCapPPS_TabPaperSetting == 0 || cap->nCapPPS_TabPaperSetting == 1)) SetListCaption(dialog);
  // LPTR zeroes the block. If the allocation fails the pointer is null and the summary is drawn
  // without art or text.
  x->labels = static_cast<TabSummaryLabels *>(LocalAlloc(LPTR, sizeof(TabSummaryLabels)));
  if (!Sheet_CanChange(s->page))
    for (int id : kLocked) Dlg_EnableItem(dialog, id, 0);
  // Taken after SelectPaperAndCount, so Cancel goes back to the paper the dialog first showed,
  // including a built-in paper put in for one the model does not offer.
  x->backup = *paper;
}

BOOL OnCommand(HWND dialog, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog); return TRUE;
    case IDCANCEL: OnCancel(dialog); return TRUE;
    case kHelp:
      layoutdlg::HelpOrClipTest(
          dialog, kHelpContext, u"Index Paper Setting Dialog",
          {{kListGroup, 5}, {kPaperGroup, 5}, {kSizeLabel, 2}, {kSize, 0, u"TabPaperPaperSize Combo", 20},
           {kCountLabel, 2}, {kCount, 0, u"TabPaperNumofTab Combo", 20}, {kPositionGroup, 5}, {kAboveLabel, 2},
           {kAboveRange, 2}, {kBelowLabel, 2}, {kBelowRange, 2}, {kGapLabel, 2}, {kGapRange, 2},
           {kTextPosLabel, 2}, {kTextPosRange, 2}, {IDOK, 1}, {IDCANCEL, 1}, {kDefault, 1}, {kHelp, 1}});
      return TRUE;
    case kDefault: OnDefault(dialog); return TRUE;
    case kSize:
    case kCount:
      // CBN_SELENDOK means the user has settled on an item; moving through the open list does not
      // change the paper.
      if (code != CBN_SELENDOK) return FALSE;
      OnChoice(dialog, id);
      return TRUE;
    default:
      if (const Field *f = FieldOf(id); f && code == EN_CHANGE) {
        OnEditChange(dialog, *f);
        return TRUE;
      }
      return FALSE;
  }
}

// ---- The summary picture.
constexpr int kTabPictures[] = {463, 466, 467, 468};  // 2, 3, 4 and 5 tabs
constexpr int kOtherTabPicture = 464, kSummaryMask = 465;

void DrawTextAt(HDC dc, int x, int y, const WCHAR *text) {
  TextOutW(dc, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
}

// Everything is painted on an off-screen bitmap and copied to the control in one step, which
// avoids flicker. Without labels just the frame and the white field are drawn.
void IndexPaper_DrawSummary(HDC dc, const RECT &item, const TabSummaryLabels *labels) {
  const int width = item.right - item.left, height = item.bottom - item.top;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP canvas = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldCanvas = SelectObject(memory, canvas);
  RECT whole{0, 0, width, height};
  FillRect(memory, &whole, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  RECT inner{2, 2, width - 2, height - 2};
  FillRect(memory, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (labels) {
    const int n = labels->tabCount;
    const int picture = n >= 2 && n <= 5 ? kTabPictures[n - 2] : kOtherTabPicture;
    HMODULE module = Module_GetImageResModule();
    HBITMAP image = module ? LoadBitmapW(module, MAKEINTRESOURCEW(picture)) : nullptr;
    HBITMAP mask = module ? LoadBitmapW(module, MAKEINTRESOURCEW(kSummaryMask)) : nullptr;
    if (image && mask) {
      HDC art = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(art, mask);
      // The mask is combined first, to black out the area of the art and keep the rest; the XOR
      // after it then places the picture in the blacked-out area. Swapping the two would spoil
      // both.
      BitBlt(memory, inner.left, inner.top, 174, 183, art, 0, 0, SRCAND);
      SelectObject(art, image);
      BitBlt(memory, inner.left, inner.top, 174, 183, art, 0, 0, SRCINVERT);
      // The old bitmap goes back in before the DC is deleted, because a bitmap still selected into
      // a DC cannot be deleted.
      SelectObject(art, old);
      DeleteDC(art);
    }
    for (HBITMAP b : {image, mask})
      if (b) DeleteObject(b);
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    // Turns 9 points into pixels, 12 at 96 dpi. The negative sign asks for character height
    // instead of cell height.
    lf.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(memory, font);
    SetTextColor(memory, 0);
    SetBkMode(memory, TRANSPARENT);
    HRGN clip = CreateRectRgnIndirect(&inner);
    SelectClipRgn(memory, clip);
    // SelectClipRgn works with a copy, so the region can be deleted at once.
    DeleteObject(clip);
    const int step = n == 2 ? 50 : n == 3 ? 30 : n == 4 ? 22 : 18;
    int x = inner.left + 55, y = inner.top + 35;
    int firstWidth = 0;
    for (int i = 1; i <= (n < 5 ? n : 5); ++i, y += step) {
      int label = i - 1;
      // From six tabs on, the third row is left blank for the tabs passed over, though y still
      // advances. Rows 1, 2, 4 and 5 take labels 0 to 3, so 8 tabs read 1/8, 2/8, a blank, 7/8 and
      // 8/8.
      if (n >= 6) {
        if (i == 3) continue;
        label = i == 4 ? 2 : i == 5 ? 3 : i - 1;
      }
      const WCHAR *text = labels->tabLabel[label];
      SIZE size{};
      GetTextExtentPoint32W(memory, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
      if (n >= 10 && i == 1) firstWidth = size.cx;
      // Moves x left by the extra width, so that labels with a two-digit tab number end where the
      // first one ends. For 10 tabs only the last row, 10/10, is wider; for 12 the shift comes at
      // 11/12 and x stays there for 12/12.
      if ((n > 10 && i == 4) || (n == 10 && i == 5)) x = x + firstWidth - size.cx;
      DrawTextAt(memory, x, y, text);
    }
    const int gapY = n == 2 ? 70 : n == 3 ? 55 : n == 4 ? 49 : 45;
    // The label slots follow kKeys in IndexPaper_FillSummaryLabels: 0 top space, 1 bottom space, 2
    // gap, 3 text position. The gap text moves with the row spacing, while the others have fixed
    // places.
    DrawTextAt(memory, 120, 20, labels->label[0]);
    DrawTextAt(memory, 120, gapY, labels->label[2]);
    DrawTextAt(memory, 120, 116, labels->label[1]);
    DrawTextAt(memory, 75, 150, labels->label[3]);
    SelectClipRgn(memory, nullptr);
    SelectObject(memory, oldFont);
    DeleteObject(font);
  }
  Page_DrawPictureFrame(memory, &whole);
  BitBlt(dc, item.left, item.top, width, height, memory, 0, 0, SRCCOPY);
  // The canvas has to be out of the memory DC before it can be deleted.
  SelectObject(memory, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(memory);
}

void OnDrawSummary(HWND dialog, const DRAWITEMSTRUCT *item) {
  Extra *x = ExtraOf(dialog);
  const TabPaper *paper = Paper(dialog);
  TabSummaryLabels *labels = x ? x->labels : nullptr;
  // The labels are rebuilt from the paper at each drawing, so a change of the tab count needs no
  // more than an invalidated summary.
  if (labels && paper) IndexPaper_FillSummaryLabels(*paper, labels);
  IndexPaper_DrawSummary(item->hDC, item->rcItem, paper ? labels : nullptr);
}

}  // namespace

int IndexPaper_MaxGap(int paperId, int tabs) { return TabPaper_MaxGap(paperId, tabs); }

void IndexPaper_FillSummaryLabels(const TabPaper &paper, TabSummaryLabels *out) {
  if (!out) return;
  // Zeroing clears the text of an earlier paper and supplies the terminators that the bounded
  // copies below rely on.
  std::memset(out, 0, sizeof *out);
  const int n = static_cast<int>(paper.nNumberOfTab);
  out->tabCount = n;
  ModelContext *ctx = Ctx_Current();
  const auto *views = ctx ? static_cast<const ColumnTextRecord *>(Ctx_List(ctx, BL_TabPaperViewTexts)) : nullptr;
  static const char *const kKeys[4] = {"TabPaperViewTopSpace", "TabPaperViewBtmSpace", "TabPaperViewGap",
                                       "TabPaperViewTextPos"};
  for (int k = 0; k < 4; ++k)
    for (const ColumnTextRecord *r = views; r && r->key[0]; ++r)
      if (std::strncmp(r->key, kKeys[k], sizeof r->key) == 0) {
        for (size_t i = 0; i < 31 && i < std::size(r->caption) && r->caption[i]; ++i) out->label[k][i] = r->caption[i];
        break;
      }
  // The four tabs named when there are more than five: the first two and the last two. With 12
  // tabs they are 1/12, 2/12, 11/12 and 12/12.
  const int shown[4][2] = {{1, n}, {2, n}, {n - 1, n}, {n, n}};
  for (int i = 0; i < 5; ++i) {
    if (n <= 5) {
      // Up to five tabs each get a label: 3 tabs fill 1/3, 2/3 and 3/3 and leave the last two
      // entries empty.
      if (i < n) vx::FormatChecked(out->tabLabel[i], 32, u"%d/%d", {i + 1, n});
    } else if (i < 4) {
      vx::FormatChecked(out->tabLabel[i], 32, u"%d/%d", {shown[i][0], shown[i][1]});
    }
  }
}

// The result points into the owner's working list, so it must not be freed and is good only as
// long as that list.
TabPaper *IndexPaper_EditedTabPaper(HWND owner) {
  PerPageList *list = EditedList(owner);
  return list ? &list->tab : nullptr;
}

INT_PTR CALLBACK IndexPaperSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The device hook sees each message first, and when it takes one its result is returned and
  // nothing below runs.
  if (quality::OfferToDeviceHook(kIndexPaperDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  if (layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable)) return TRUE;
  switch (message) {
    // FALSE tells the system not to set the keyboard focus itself.
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY: return OnSpin(dialog, reinterpret_cast<const NMHDR *>(lParam)) ? TRUE : FALSE;
    // An owner-drawn combo can send this before WM_INITDIALOG, so the answer uses no dialog state.
    // Heights below 21 become 16; larger ones are kept.
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      if (!item || (item->CtlID != UINT(kSize) && item->CtlID != UINT(kCount))) return FALSE;
      if (item->itemHeight < 21) item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
      if (!item) return FALSE;
      if (item->CtlID == UINT(kSummary)) {
        OnDrawSummary(dialog, item);
        return TRUE;
      }
      if (item->CtlID != UINT(kSize) && item->CtlID != UINT(kCount)) return FALSE;
      Popup_DrawOwnerItem(dialog, item);
      return TRUE;
    }
    case WM_DESTROY: {
      // The labels are reached through the Extra, so they are freed before it is deleted. The
      // property goes next, so that no later lookup finds the old pointer.
      FreeLabels(dialog);
      delete ExtraOf(dialog);
      RemovePropW(dialog, kExtraProp);
      layoutdlg::Close(dialog);
      return FALSE;
    }
    default: return FALSE;
  }
}

void PerPagePopups_InstallIndexPaper() { Popup_SetSlot(kSlotIndexPaperSetting, IndexPaperSettingDlg_Proc); }
