// The Per Page Setting dialog as a whole: opening over working copies of the
// ten lists, the list view with its start and end rows, the list-name combo,
// the sub-dialog buttons, the enabled states, the summary, OK and Cancel.
// The state lives with the dialog window; the constraint engine finds the
// working lists and the edit entry there.
#include "per_page/per_page_setting.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include <commctrl.h>

#include "combo_tips/combo_tips.h"
#include "constraint/run/cst_apply.h"
#include "constraint/rules/cst_perpage.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "edit_limits/edit_limits.h"
#include "features/vocabulary.h"
#include "help_files/help_files.h"
#include "host/host.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout_dialog.h"
#include "model_data/model_data.h"
#include "page_framework/clip_test.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "per_page/per_page_lists.h"
#include "per_page/per_page_state.h"
#include "per_page/sub_dialogs.h"
#include "per_page/tab_preview.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "preview/preview.h"
#include "quality/device_hook.h"
#include "ranges/ranges.h"
#include "stop_icons/stop_icons.h"
#include "strformat.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace perpage {
namespace {

// Holds three sets of lists apart: the work area's, the working copies that are edited, and the
// backups. Opening clones the first into the other two. OK hands the working copies to the work
// area, while Cancel hands over the backups, because starting a sub-dialog already puts the
// current list there. HandOver always passes a clone, so the dialog frees its own copies in
// OnDestroy whatever the outcome. The drawing code reads the same State as the controls, so
// positions and the edit entry must be up to date before a repaint. Commands not handled here go
// on to the entry editor.
const DWORD kHelpTable[] = {
    1139, 3210, 1539, 3210, 1087, 3220, 1092, 3220, 1095, 3230, 1612, 3240, 1105, 3250, 1102, 3255, 1098, 3260,
    1109, 3270, 1107, 3280, 1100, 3290, 1284, 3300, 1609, 3300, 1613, 3310, 1614, 3310, 2234, 3310, 1616, 3320,
    1610, 3320, 2299, 3322, 2300, 3322, 2301, 3322, 2302, 3322, 1674, 3330, 1676, 3330, 1618, 3340, 1146, 3340,
    1620, 3350, 1015, DWORD(-1), 1016, DWORD(-1), 1199, DWORD(-1), 1235, DWORD(-1), 1069, DWORD(-1), 1032, 9510,
    0, 0};

LRESULT CALLBACK ListSubclass(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = GetParent(list);
  State *s = Of(dialog);
  // Null once OnDestroy has removed the property; the procedure then falls back to DefWindowProcW.
  if (s) {
    if (message == WM_KEYDOWN) s->keyDown = true;
    if (message == WM_KEYUP) s->keyDown = false;
  }
  // Owner-drawn rows always repaint across all their columns.
  if (message == WM_PAINT) {
    RECT update{}, client{};
    // Widened before the list's own procedure runs, so the larger area is painted in this same
    // pass.
    if (GetUpdateRect(list, &update, FALSE) && GetClientRect(list, &client)) {
      update.left = client.left;
      update.right = client.right;
      InvalidateRect(list, &update, FALSE);
    }
  }
  WNDPROC own = s ? s->listProc : nullptr;
  return own ? CallWindowProcW(own, list, message, wParam, lParam) : DefWindowProcW(list, message, wParam, lParam);
}

void BuildColumns(HWND dialog) {
  HWND list = GetDlgItem(dialog, kListView);
  ModelContext *ctx = Ctx_Current();
  int kinds[std::size(kColumns)];
  const int n = ShownColumns(kinds);
  for (int c = 0; c < n; ++c) {
    const char16_t *title = u"";
    for (const Column &col : kColumns)
      if (col.kind == kinds[c]) title = col.title;
    // The model's titles replace the built-in ones, matched by kind.
    if (auto *t = ctx ? static_cast<ColumnWidthTextRecord *>(Ctx_List(ctx, BL_PerPageListViewColumns)) : nullptr)
      for (; t->key[0]; ++t)
        if (t->item == kinds[c] && t->caption[0]) title = t->caption;
    // Measured with the list's own font, after the model's title has replaced the built-in one.
    const int width = int(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title)));
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    // The title's width plus a fifth, rounded, and 10 pixels of margin; the first column gets 20
    // more for its icon. A title of 50 pixels gives 70, or 90 in the first column.
    column.cx = int(width * 1.2 + 0.5) + 10 + (c == 0 ? 20 : 0);
    column.pszText = const_cast<LPWSTR>(title);
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
}

// The rows' icons: the image module's 453, 454, 456, 1122 and 1123, and
// the warning icon of a conflicting entry.
void BuildImages(HWND dialog) {
  // Six images: the order in which they are added gives the indexes 0 to 5 that PerPage_RowIcon
  // and DrawRow use, so it must not change on its own.
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 6, 0);
  if (!images) return;
  HMODULE module = Module_GetImageResModule();
  for (int id : {453, 454, 456, 1122, 1123}) {
    HICON icon = module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0)) : nullptr;
    // A missing icon is replaced, not skipped, since a gap would shift the index of every later
    // image.
    ImageList_AddIcon(images, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION));
    // The image list keeps its own copy. Only an icon loaded from the module is destroyed; the
    // stock icons are shared and belong to the system.
    if (icon) DestroyIcon(icon);
  }
  ImageList_AddIcon(images, LoadIconW(nullptr, IDI_WARNING));
  SendDlgItemMessageW(dialog, kListView, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

// Saves the engine's state per entry and the marks of the list names, so that Cancel can undo what
// constraint runs changed while the dialog was open. The contents of the memory blocks are copied,
// not their handles.
void CopyConflicts(State &s) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  // One flat array for all lists: entry l of list k is at k * kPerPageMaxEntries + l, and
  // RestoreConflicts uses the same index.
  s.conflicts.assign(size_t(kPerPageListCount) * kPerPageMaxEntries, {});
  for (int k = 0; k < kPerPageListCount; ++k)
    for (int l = 0; l < int(kPerPageMaxEntries); ++l) {
      const PerPageCstState &from = *Ctx_PerPageCstState(ctx, k, l);
      State::ConflictCopy &to = s.conflicts[size_t(k) * kPerPageMaxEntries + l];
      to.marked = from.marked;
      to.count = from.count;
      for (auto [handle, bytes] : {std::pair{from.rowCopy, &to.row}, std::pair{from.values, &to.values}}) {
        const auto *p = handle ? static_cast<const uint8_t *>(GlobalLock(handle)) : nullptr;
        // Takes the full size of the block; without a handle the copy stays empty.
        if (p) bytes->assign(p, p + GlobalSize(handle)), GlobalUnlock(handle);
      }
    }
  const OptionRecord *o = Ctx_OptionList(ctx, BL_PerPageListNames);
  for (int k = 0; o && o->keyword[0] && o->size && k < kPerPageListCount; ++k, o = NextOption(o))
    s.listMarks[k] = o->mark;
}

void RestoreConflicts(State &s) {
  ModelContext *ctx = Ctx_Current();
  // Nothing was saved, so there is nothing to give back.
  if (!ctx || s.conflicts.empty()) return;
  for (int k = 0; k < kPerPageListCount; ++k)
    for (int l = 0; l < int(kPerPageMaxEntries); ++l) {
      PerPageCstState &to = *Ctx_PerPageCstState(ctx, k, l);
      const State::ConflictCopy &from = s.conflicts[size_t(k) * kPerPageMaxEntries + l];
      to.marked = from.marked;
      to.count = from.count;
      for (auto [handle, bytes] : {std::pair{to.rowCopy, &from.row}, std::pair{to.values, &from.values}}) {
        auto *p = handle ? static_cast<uint8_t *>(GlobalLock(handle)) : nullptr;
        // Writes into the block that exists now, which may have another size than the saved one,
        // so the shorter of the two limits the copy.
        if (p) std::memcpy(p, bytes->data(), std::min<size_t>(bytes->size(), GlobalSize(handle))), GlobalUnlock(handle);
      }
    }
  auto *o = Ctx_OptionList(ctx, BL_PerPageListNames);
  for (int k = 0; o && o->keyword[0] && o->size && k < kPerPageListCount;
       ++k, o = const_cast<OptionRecord *>(NextOption(o)))
    o->mark = s.listMarks[k];
}

void OnInitDialog(HWND dialog, LPARAM parameter) {
  layoutdlg::State *frame = layoutdlg::Open(dialog, parameter, kPerPageDialogId, CT_Dlg_PerPageSetting);
  auto *s = new State;
  s->page = frame->page;
  s->tip = frame->tip;
  SetPropW(dialog, kStateProp, s);
  // The property points into the State itself, so it has to be removed before the State is
  // deleted.
  SetPropW(dialog, kPerPageEditProp, &s->bind);
  ModelContext *ctx = Ctx_Current();
  if (ctx) {
    // The model's defaults replace the built-in ones where the model's
    // lists offer them.
    std::memcpy(&s->def, ctx->defaultPerPageEntry, sizeof s->def);
    // A default without a matching option is dropped, since the value combo could not show it; the
    // value copied from the record then stays.
    if (FindOption(kPpsKindPrintType, ctx->perPageDefaultPrintType)) s->def.nPrintType = DWORD(ctx->perPageDefaultPrintType);
    if (FindOption(kPpsKindPaperSource, ctx->perPageDefaultPaperSource))
      s->def.nPaperSource = DWORD(ctx->perPageDefaultPaperSource);
    if (FindOption(kPpsKindStaple, ctx->perPageDefaultStaple)) s->def.nStaple = ctx->perPageDefaultStaple;
    // The same rule for the insert count, tested against the allowed range instead of an option
    // list.
    if (ctx->perPageDefaultInsertPages >= InsertMin() && ctx->perPageDefaultInsertPages <= InsertMax())
      s->def.nListInsertPage = WORD(ctx->perPageDefaultInsertPages);
  }
  // The "Setting Change" tab stop: past the widest kind name.
  {
    HWND kinds = GetDlgItem(dialog, kKindList);
    HDC dc = GetDC(kinds);
    int widest = 0;
    for (int kind = kPpsKindPrintType; kind <= kPpsKindTabPaper; ++kind)
      if (auto *r = ctx ? static_cast<SubFeatureRecord *>(Ctx_List(ctx, BL_PerPageColumnFeatureTable)) : nullptr)
        for (; r->head.keyword[0]; ++r)
          if (r->head.value == kind) {
            SIZE size{};
            GetTextExtentPoint32W(dc, r->text, int(std::char_traits<char16_t>::length(r->text)), &size);
            widest = std::max<int>(widest, size.cx);
          }
    ReleaseDC(kinds, dc);
    // Kept at 1 or more because it is the divisor of the next line.
    const int unit = std::max(1, int(LOWORD(GetDialogBaseUnits())));
    // List box tab stops are in dialog units, four to an average character. A widest name of 96
    // pixels with a unit of 8 gives 48, and 10 of spacing makes 58.
    const int stop = widest * 4 / unit + 10;
    SendMessageW(kinds, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  }
  HWND list = GetDlgItem(dialog, kListView);
  // The state property is already set, since ListSubclass looks there for the procedure to pass
  // messages on to.
  s->listProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListSubclass)));
  const CmnDevCap *cap = Cap();
  // OnOk checks the field with the same two limits, 14 with tab paper and 20 without; change them
  // together.
  TBLimit_SetEditLimit(dialog, nullptr, kPageEdit, cap && cap->bCapPPS_TabPaper ? 14 : 20);
  TBLimit_SetEditLimit(dialog, nullptr, kCaptionEdit, kCaptionField.chars);
  // Two copies of every list: the one edited and the one Cancel gives back.
  const PageWorkArea *work = Sheet_GetWorkArea(s->page);
  for (int k = 0; k < kPerPageListCount; ++k) {
    const auto *held = work ? static_cast<const PerPageList *>(work->apPerPageList[k]) : nullptr;
    PerPageList empty{};
    // Stands in for a list the work area does not hold, so a list without data can still be edited
    // as an empty one.
    s->work[k] = PerPageList_Clone(held ? held : &empty);
    s->backup[k] = PerPageList_Clone(held ? held : &empty);
  }
  const OEMDEV *job = Job(*s);
  // The job counts lists from 1 and the dialog from 0, so list 3 opens index 2. Any number outside
  // 1..10 opens the first list.
  s->curList = job && job->CoverMFP.nPerPageList >= 1 && job->CoverMFP.nPerPageList <= 10
                   ? job->CoverMFP.nPerPageList - 1
                   : 0;
  // Must come before RebuildRows, whose caption cells read the positions.
  PerPage_TabSequence(Current(*s), s->tabFirst, s->tabPos, kTabRows);
  // Columns come before rows, because the cell texts are written by column index.
  BuildColumns(dialog);
  BuildImages(dialog);
  RebuildRows(dialog, *s);
  // The dialog opens on the start row, where no entry is selected, so the edit entry begins with
  // the defaults.
  Edit(*s) = s->def;
  SelectRow(dialog, *s, 0);
  FillListCombo(dialog, *s);
  FillKinds(dialog, *s, false);
  FillValues(dialog, *s);
  FillCaptionPositions(dialog, *s);
  // The insert count: its range and its minimum while no entry is chosen.
  {
    WCHAR lo[16], hi[16], range[48];
    vx::FormatChecked(lo, 16, u"%d", {InsertMin()});
    vx::FormatChecked(hi, 16, u"%d", {InsertMax()});
    // The longer of the two numbers sets the limit: a range of 1 to 250 allows three characters.
    SendDlgItemMessageW(dialog, kInsertEdit, EM_LIMITTEXT,
                        std::max(std::char_traits<char16_t>::length(lo), std::char_traits<char16_t>::length(hi)), 0);
    SendDlgItemMessageW(dialog, kInsertSpin, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, kInsertSpin, UDM_SETRANGE32, InsertMin(), InsertMax());
    vx::FormatChecked(range, 48, u"[%d...%d]", {InsertMin(), InsertMax()});
    SetDlgItemTextW(dialog, kInsertRange, range);
    ShowInsertCount(dialog, *s);
  }
  StopIcon_RecreateTooltips(dialog);
  if (ctx) StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  // The engine runs before UpdateEnables, which asks the constraint table whether the insert count
  // may be edited.
  RunConstraints(dialog, *s, 0);
  layoutdlg::Hints(dialog);
  UpdateEnables(dialog, *s);
  layoutdlg::KeepBackup(dialog);
  // Taken after the first run, so Cancel returns to the state the dialog opened with and not to
  // the one before it.
  CopyConflicts(*s);
  // Controls the model does not offer.
  auto hide = [&](std::initializer_list<int> ids, bool offered) {
    if (offered) return;
    for (int id : ids) Dlg_ShowItem(dialog, id, 0), Dlg_EnableItem(dialog, id, 0);
  };
  hide({kCaptionLabel, kCaptionEdit, kCaptionDetail}, Offered(kPpsKindCaptionText));
  hide({kCapPosLabel, kCapPosCombo}, Offered(kPpsKindCaption));
  hide({kIndexPaper}, Offered(kPpsKindTabPaper));
  hide({kPunch}, cap && cap->bCapPPS_PunchSetting);
  hide({kStaple}, cap && cap->bCapPPS_StapleSetting);
  hide({kInsertLabel, kInsertEdit, kInsertSpin, kInsertRange}, Offered(kPpsKindInsertPage));
}

void OnDestroy(HWND dialog) {
  State *s = Of(dialog);
  // The frame must be closed even when the dialog never got its state.
  if (!s) return layoutdlg::Close(dialog);
  for (int k = 0; k < kPerPageListCount; ++k) PerPageList_Free(s->work[k]), PerPageList_Free(s->backup[k]);
  // Setting a null image list returns the previous one, which is then destroyed here.
  if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
          SendDlgItemMessageW(dialog, kListView, LVM_SETIMAGELIST, LVSIL_SMALL, 0)))
    ImageList_Destroy(images);
  // The list view outlives this message, as child windows are destroyed after their parent's
  // WM_DESTROY, so it gets its own procedure back before the State goes.
  if (s->listProc)
    SetWindowLongPtrW(GetDlgItem(dialog, kListView), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->listProc));
  RemovePropW(dialog, kPerPageEditProp);
  RemovePropW(dialog, kStateProp);
  // Deleted only after both properties are gone, so no later message can find a dead pointer.
  delete s;
  layoutdlg::Close(dialog);
}

// The work area's list k becomes a copy of `from`.
void HandOver(State &s, int k, const PerPageList *from) {
  PageWorkArea *work = Sheet_GetWorkArea(s.page);
  if (!work || !from) return;
  // Cloned before the old list is freed, so a failed copy leaves the work area as it was.
  PerPageList *copy = PerPageList_Clone(from);
  if (!copy) return;
  // Pointers to the work area's earlier list k are invalid from here on.
  PerPageList_Free(static_cast<PerPageList *>(work->apPerPageList[k]));
  // The work area now owns the clone; the source list stays with the dialog.
  work->apPerPageList[k] = copy;
}

void OnOk(HWND dialog, State &s) {
  if (!TBLimit_CheckCtrl(dialog, nullptr, kPageEdit, 0, 0, 0, Cap() && Cap()->bCapPPS_TabPaper ? 14 : 20) ||
      !TBLimit_CheckCtrl(dialog, nullptr, kCaptionEdit, 0, 0, 0, kCaptionField.chars))
    return;
  // The entry fields are checked only while an entry is selected; on the start and end rows they
  // edit nothing.
  if (EntryRow(s) && !(CheckPageNumbers(dialog, s, true) && CheckInsertCount(dialog, s))) return;
  Renumber(s);
  // All ten lists are handed over, since the user may have edited several before pressing OK.
  for (int k = 0; k < kPerPageListCount; ++k) HandOver(s, k, s.work[k]);
  EndDialog(dialog, IDOK);
}

void OnCancel(HWND dialog, State &s) {
  OEMDEV *oem = layoutdlg::Settings(dialog);
  const OEMDEV *backup = Sheet_GetPrivateDevModeCopy(s.page);
  // Skipped when both pointers name the same block, as memcpy must not be given overlapping
  // memory.
  if (oem && backup && oem != backup) std::memcpy(oem, backup, sizeof *oem);
  // Needed although the edits were made on copies: HandToSubDialog may have put a changed list
  // into the work area.
  for (int k = 0; k < kPerPageListCount; ++k) HandOver(s, k, s.backup[k]);
  RestoreConflicts(s);
  EndDialog(dialog, IDCANCEL);
}

// Before a sub-dialog: the work area learns what is edited.
void HandToSubDialog(State &s) {
  Renumber(s);
  // Only the list shown is passed on; the others reach the work area with OK or Cancel.
  HandOver(s, s.curList, Current(s));
}

void OnSubDialog(HWND dialog, State &s, int id) {
  HandToSubDialog(s);
  const LPARAM param = reinterpret_cast<LPARAM>(s.page);
  switch (id) {
    case kNameEdit:
      // The new name is already in the working list, so refilling the combo is enough to show it.
      if (ListNameEditDlg_Open(dialog, param) == IDOK) FillListCombo(dialog, s);
      break;
    case kPunch:
    case kStaple:
      (id == kPunch ? PunchSettingDlg_Open : StapleSettingDlg_Open)(dialog, param);
      // Done whether the sub-dialog ended with OK or Cancel.
      RunConstraints(dialog, s, 0);
      layoutdlg::Hints(dialog);
      break;
    case kIndexPaper: {
      // Remembered before the dialog opens, as it edits the working list in place.
      const DWORD tabs = Current(s)->tab.nNumberOfTab;
      IndexPaperSettingDlg_Open(dialog, param);
      FillCaptionPositions(dialog, s);
      // With another number of tabs the entries' own positions may no longer exist, for example
      // position 5 of 4. All are set to 0, so the sequence assigns them afresh.
      if (Current(s)->tab.nNumberOfTab != tabs) {
        for (int r = 1; r <= Count(s); ++r)
          if (PerPageEntry *e = EntryAt(s, r); e && e->fgUseTabPaper) e->tabText.nTabPos = 0;
        ShowTabSequence(dialog, s);
      }
      break;
    }
    case kCaptionDetail:
      // The edit entry is a copy of the list's entry. After OK it takes over the new caption, or
      // the two would differ.
      if (CaptionDetailDlg_Open(dialog, param) == IDOK)
        if (const PerPageEntry *e = EntryAt(s, s.curRow)) Edit(s).tabText = e->tabText;
      break;
  }
  Page_InvalidatePicture(dialog);
}

// ---- The summary: the selected entry's sheet, or the job's.
constexpr int kSummaryTile = 1012, kTabSheetPrinted = 1121, kTabSheetBlank = 1120, kTabSheetMask = 1016;

// The job's settings as the selected entry prints them.
void ApplyEntry(OEMDEV &o, const PerPageEntry &e) {
  // Indexed by nStaple - 257, one element for each value from 257 to 267: 259 gives mode 3, and
  // 267 gives mode 9. The table and the range test must change together.
  static const BYTE kStapleModes[] = {1, 2, 3, 4, 3, 4, 5, 6, 7, 8, 9};
  if (e.nStaple == 0) {
    o.bStaple = 0;
  } else if (e.nStaple >= 257 && e.nStaple <= 267) {
    o.bStaple = 1;
    o.nStapleMode = kStapleModes[e.nStaple - 257];
  } else if (e.nStaple != 255) {
    // Any other value turns stapling on and keeps the job's mode; 255 leaves the job's staple
    // setting as it is.
    o.bStaple = 1;
  }
  // Here too 255 means the job's own setting stays.
  if (e.nHolePunch != 255) o.bPunch = e.nHolePunch != 0;
  // Only print types 1 and 2 carry over as duplex values; with others the job's duplex stays.
  if (e.nPrintType == 1 || e.nPrintType == 2) o.nDuplex = static_cast<BYTE>(e.nPrintType);
}

// Draws the picture centred in `r`, shrunk to fit when `r` is smaller than
// the picture; where it went, or an empty rectangle.
RECT BlitCentred(HDC dc, const RECT &r, int imageId, int maskId) {
  RECT placed{};
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = images ? LoadBitmapW(images, MAKEINTRESOURCEW(imageId)) : nullptr;
  HBITMAP mask = images ? LoadBitmapW(images, MAKEINTRESOURCEW(maskId)) : nullptr;
  BITMAP info{};
  const int roomW = r.right - r.left, roomH = r.bottom - r.top;
  if (image && GetObjectW(image, sizeof info, &info) && info.bmWidth > 0 && info.bmHeight > 0 && roomW > 0 &&
      roomH > 0) {
    int w = info.bmWidth, h = info.bmHeight;
    if (w > roomW || h > roomH) {
      // The same scale both ways, so the sheet keeps its shape.
      if (static_cast<long long>(roomW) * info.bmHeight < static_cast<long long>(roomH) * info.bmWidth) {
        // The width is the tighter side. A picture of 200 by 150 in a room of 100 by 100 becomes
        // 100 wide and 75 high.
        w = roomW;
        h = std::max(1, MulDiv(info.bmHeight, roomW, info.bmWidth));
      } else {
        h = roomH;
        w = std::max(1, MulDiv(info.bmWidth, roomH, info.bmHeight));
      }
    }
    const int x = r.left + (roomW - w) / 2, y = r.top + (roomH - h) / 2;
    placed = {x, y, x + w, y + h};
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, mask ? mask : image);
    // This mode drops surplus pixels instead of combining them, so the shrunk mask and picture
    // keep their plain values for the two steps below.
    SetStretchBltMode(dc, COLORONCOLOR);
    if (mask) {
      // The mask blackens the sheet's area and leaves the rest of the background; the XOR that
      // follows then puts the picture into the black part.
      StretchBlt(dc, x, y, w, h, mem, 0, 0, info.bmWidth, info.bmHeight, SRCAND);
      SelectObject(mem, image);
    }
    StretchBlt(dc, x, y, w, h, mem, 0, 0, info.bmWidth, info.bmHeight, mask ? SRCINVERT : SRCCOPY);
    // A bitmap cannot be deleted while it is selected, so the old one goes back in before the
    // clean-up.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
  return placed;
}

void TileBackground(HDC dc, const RECT &r) {
  HMODULE images = Module_GetImageResModule();
  HBITMAP tile = images ? LoadBitmapW(images, MAKEINTRESOURCEW(kSummaryTile)) : nullptr;
  BITMAP info{};
  // A tile with no width or height would never advance the loops below, so it gets the plain
  // colour like a missing tile.
  if (!tile || !GetObjectW(tile, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
    if (tile) DeleteObject(tile);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    return;
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, tile);
  // Tiles in the last row and column are cut to what remains of the rectangle.
  for (int y = r.top; y < r.bottom; y += info.bmHeight)
    for (int x = r.left; x < r.right; x += info.bmWidth)
      BitBlt(dc, x, y, std::min<int>(info.bmWidth, r.right - x), std::min<int>(info.bmHeight, r.bottom - y), mem, 0,
             0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tile);
}

void DrawSummary(State &s, const DRAWITEMSTRUCT *item) {
  const RECT whole = item->rcItem;
  const int width = whole.right - whole.left, height = whole.bottom - whole.top;
  if (width <= 0 || height <= 0) return;
  // Drawn off-screen and copied in one piece.
  HDC dc = CreateCompatibleDC(item->hDC);
  // Made from the item's own DC, because a new memory DC holds a one-pixel monochrome bitmap and
  // would give a surface without colour.
  HBITMAP surface = CreateCompatibleBitmap(item->hDC, width, height);
  HGDIOBJ oldSurface = SelectObject(dc, surface);
  const RECT r{0, 0, width, height};
  TileBackground(dc, r);
  ModelContext *ctx = Ctx_Current();
  // Shows the edit entry, not the one stored in the list, so the picture follows what the controls
  // hold.
  const PerPageEntry &e = Edit(s);
  const bool tabSheet = EntryRow(s) && e.fgUseTabPaper;
  WCHAR lines[3][300] = {};
  if (EntryRow(s))
    vx::FormatChecked(lines[0], 300, u"%s%s", {ctx ? ctx->perPageTexts[4] : u"", e.szPageNumber});
  else
    vx::FormatChecked(lines[0], 300, u"%s", {ctx ? ctx->perPageTexts[2] : u""});
  if (tabSheet) {
    TabPreview_PaperName(int(Current(s)->tab.nPaperSize), lines[1], 300);
    const int i = s.curRow - 1;
    const int tabs = int(PerPage_ClampTabCount(Current(s)->tab.nNumberOfTab));
    if (i < kTabRows && s.tabPos[i] > 0)
      vx::FormatChecked(lines[2], 300, u"%s%d/%d", {ctx ? ctx->perPageTexts[3] : u"", s.tabPos[i], tabs});
    else
      vx::FormatChecked(lines[2], 300, u"%s", {ctx ? ctx->perPageTexts[3] : u""});
  }
  int shownLines = 0;
  // Empty lines are not counted here and not drawn below, so both places agree on the height of
  // the text.
  for (const auto &line : lines) shownLines += line[0] ? 1 : 0;
  if (tabSheet) {
    // The sheet goes under the text lines, so the lines stay readable.
    RECT room = r;
    // Same measures as the text loop at the end: 5 pixels on top, 14 a line and 2 of spacing.
    // Three lines push the sheet down by 49.
    room.top += 5 + 14 * shownLines + 2;
    const RECT sheet =
        BlitCentred(dc, room, e.nPrintType != 0 && e.nPrintType != 4 ? kTabSheetPrinted : kTabSheetBlank, kTabSheetMask);
    // The caption on the sheet's tab, which sticks out at the picture's
    // right between 16 % and 55 % of its height.
    const int w = sheet.right - sheet.left, h = sheet.bottom - sheet.top;
    // The rectangle is empty when the picture could not be loaded, and then no caption is drawn.
    if (const PerPageList *list = Current(s); list && w > 0 && h > 0) {
      // For a sheet of 200 by 100 at the origin this gives left 158, top 16, right 196 and bottom
      // 55. The percentages belong to the sheet picture and must change with it.
      RECT tab{sheet.left + w * 79 / 100, sheet.top + h * 16 / 100, sheet.right - w * 2 / 100, sheet.top + h * 55 / 100};
      // Fonts, colours or clipping changed by the caption drawing are undone before the text lines
      // are written.
      const int saved = SaveDC(dc);
      TabPaper_DrawPreview(dc, s.page, &e.tabText, &list->tab, &e, &tab, TabPreview_PaperSize(int(list->tab.nPaperSize)));
      RestoreDC(dc, saved);
    }
  } else if (const OEMDEV *job = Job(s)) {
    // A copy, so that applying the entry does not change the job itself.
    OEMDEV shown = *job;
    if (EntryRow(s)) ApplyEntry(shown, e);
    RECT picture = r;
    // Print types 0 and 4 are drawn as a sheet without content; the start and end rows always have
    // content.
    const BOOL content = !EntryRow(s) || (e.nPrintType != 0 && e.nPrintType != 4);
    Preview_DrawPerPage(&shown, dc, &picture, s.page, content, nullptr);
  }
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  face.lfWeight = FW_BOLD;
  // A negative height means the size of the characters themselves: 9 points at 96 dpi give -12.
  face.lfHeight = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT bold = CreateFontIndirectW(&face);
  HGDIOBJ oldFont = bold ? SelectObject(dc, bold) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  int y = r.top + 5;
  for (const auto &line : lines) {
    if (!line[0]) continue;
    TextOutW(dc, r.left + 5, y, line, int(std::char_traits<char16_t>::length(line)));
    y += 14;
  }
  if (oldFont) SelectObject(dc, oldFont);
  if (bold) DeleteObject(bold);
  BitBlt(item->hDC, whole.left, whole.top, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldSurface);
  DeleteObject(surface);
  DeleteDC(dc);
}


void DrawRow(HWND dialog, State &s, const DRAWITEMSTRUCT *item) {
  HWND list = GetDlgItem(dialog, kListView);
  const int row = int(item->itemID);
  const bool disabled = !IsWindowEnabled(list);
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF back = disabled ? GetSysColor(COLOR_BTNFACE) : selected ? GetSysColor(COLOR_HIGHLIGHT)
                                                                         : GetSysColor(COLOR_WINDOW);
  SetTextColor(item->hDC, disabled ? GetSysColor(COLOR_GRAYTEXT)
                                   : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
  SetBkMode(item->hDC, TRANSPARENT);
  int kinds[std::size(kColumns)];
  // The same column order as BuildColumns, so each text lands under its own title.
  const int n = ShownColumns(kinds);
  const bool edge = row == 0 || row == Count(s) + 1;
  // The start and end rows are written in the italic form of the GUI font.
  HFONT italic = nullptr;
  HGDIOBJ oldFont = nullptr;
  if (edge) {
    LOGFONTW face{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfItalic = TRUE;
    if ((italic = CreateFontIndirectW(&face))) oldFont = SelectObject(item->hDC, italic);
  }
  // Columns are laid side by side from the row's left edge, each as wide as the header has it now.
  int x = item->rcItem.left;
  for (int c = 0; c < n; ++c) {
    const int width = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    WCHAR text[260];
    if (edge)
      JobCellText(s, row == 0, kinds[c], text, std::size(text));
    else
      CellText(s, row, kinds[c], text, std::size(text));
    int left = x + 3;
    if (c == 0) {
      const PerPageEntry *e = EntryAt(s, row);
      const OEMDEV *job = Job(s);
      // Without job settings the row is drawn as for a one-sided job.
      const int icon = PerPage_RowIcon(e, job ? job->nDuplex : 1);
      if (HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0))) {
        // Index 5 is the warning icon BuildImages adds last. It takes the first place, so an
        // entry's own icon always starts at 18, with or without a conflict.
        if (e && e->fgConflict) ImageList_Draw(images, 5, item->hDC, x + 2, item->rcItem.top, ILD_TRANSPARENT);
        if (icon >= 0) ImageList_Draw(images, icon, item->hDC, x + (edge ? 2 : 18), item->rcItem.top, ILD_TRANSPARENT);
      }
      // Text starts 2 pixels after the icons: 2 + 16 + 2 is 20 for an edge row, and a second
      // 16-pixel icon makes it 36.
      left = x + (edge ? 20 : 36);
    }
    RECT cell{left, item->rcItem.top, x + width, item->rcItem.bottom};
    DrawTextW(item->hDC, text, -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    x += width;
  }
  // The italic font must be out of the DC before it can be deleted.
  if (oldFont) SelectObject(item->hDC, oldFont);
  if (italic) DeleteObject(italic);
  if ((item->itemState & ODS_FOCUS) && GetFocus() == list) DrawFocusRect(item->hDC, &item->rcItem);
}

void DrawComboItem(const DRAWITEMSTRUCT *item) {
  // The system sends this index when there is no item to draw, as for a combo with nothing
  // selected.
  if (item->itemID == UINT(-1)) return;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
  SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkMode(item->hDC, TRANSPARENT);
  WCHAR text[260] = {};
  SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
  // The tab-position combo's items carry their position, not an option.
  const auto *o =
      item->CtlID == UINT(kCapPosCombo) ? nullptr : reinterpret_cast<const OptionRecord *>(item->itemData);
  RECT r = item->rcItem;
  r.left += 2;
  // Item data is null for a list without an option, and CB_ERR is no pointer either; both are
  // ruled out before the mark is read.
  if (o && item->itemData != ULONG_PTR(CB_ERR) && o->mark) {
    // A mark on a list name shows as information, a mark on a value as a warning.
    if (HICON icon = LoadIconW(nullptr, item->CtlID == UINT(kListCombo) ? IDI_INFORMATION : IDI_WARNING))
      DrawIconEx(item->hDC, r.left, r.top, icon, 16, 16, 0, nullptr, DI_NORMAL);
    r.left += 18;
  }
  DrawTextW(item->hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

BOOL OnDrawItem(HWND dialog, State &s, const DRAWITEMSTRUCT *item) {
  switch (int(item->CtlID)) {
    case kListView: DrawRow(dialog, s, item); return TRUE;
    case kSummary: DrawSummary(s, item); return TRUE;
    case kListCombo:
    case kValueCombo:
    case kCapPosCombo: DrawComboItem(item); return TRUE;
    case 1015: Page_DrawHintIcon(item); return TRUE;
    // Other owner-drawn items may be hint icons; the answer tells the system whether one was
    // drawn.
    default: return Popup_PlaceHintIcon(dialog, item) ? TRUE : FALSE;
  }
}

// Help, or the developer's check that the control texts and the items of
// the lists fit.
void OnHelp(HWND dialog, State &s) {
  const DWORD clip = s.page ? ClipTest_IsEnabled(Sheet_GetPrinterHandle(s.page)) : 0;
  if (!clip) {
    Help_Show(dialog, HELP_CONTEXT, 3200);
    return;
  }
  struct Item {
    int id, kind;
  };
  static constexpr Item kTexts[] = {
      {kListGroup, 5},  {kEditGroup, 5}, {kListLabel, 2}, {kPageLabel, 2},   {kPageExample, 2}, {kKindLabel, 2},
      {kCapPosLabel, 2}, {kCaptionLabel, 2}, {kNameEdit, 1}, {kUp, 1},       {kDown, 1},        {kAdd, 1},
      {kDelete, 1},     {kIndexPaper, 1}, {kPunch, 1},    {kStaple, 1},      {kCaptionDetail, 1}, {IDOK, 1},
      {IDCANCEL, 1},    {kHelp, 1}};
  const WCHAR *const section = u"Per Page Settings - Edit List Dialog";
  Dbg_PrintSection(section, 1);
  for (const Item &item : kTexts) ClipTest_CheckItem(dialog, item.id, item.kind, 0, clip);
  ClipTest_CheckComboItems(dialog, kListCombo, u"PerPageListName Combo", 20, clip);
  ClipTest_CheckComboItems(dialog, kValueCombo, u"PerPageSettingChange Combo", 20, clip);
  ClipTest_CheckComboItems(dialog, kCapPosCombo, u"PerPageTabPosition Combo", 20, clip);
  ClipTest_CheckListItems(dialog, kKindList, u"PerPageAddEdit List", 0, clip);
  Dbg_PrintSection(section, 0);
}

BOOL OnCommand(HWND dialog, State &s, WPARAM wParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: OnOk(dialog, s); return TRUE;
    case IDCANCEL: OnCancel(dialog, s); return TRUE;
    case kHelp: OnHelp(dialog, s); return TRUE;
    case kNameEdit:
    case kPunch:
    case kStaple:
    case kIndexPaper:
    case kCaptionDetail:
      // Other notifications of these buttons are answered as handled without opening anything.
      if (code == BN_CLICKED) OnSubDialog(dialog, s, id);
      return TRUE;
    default: return OnEditorCommand(dialog, s, id, code) ? TRUE : FALSE;
  }
}

}  // namespace

}  // namespace perpage

using namespace perpage;

// The result is an index into the image list of BuildImages, or -1 for no icon. A null entry
// stands for the start or end row, which follows the job's duplex setting.
int PerPage_RowIcon(const PerPageEntry *entry, int duplex) {
  if (!entry) return duplex == 1 ? 1 : 2;
  const DWORD type = entry->nPrintType;
  if (entry->fgUseTabPaper) {
    if (type == kPpsTypeBlank || type == kPpsTypeBlankFront) return 3;
    // On tab paper a two-sided entry has no icon and ends at the -1 below.
    if (type == kPpsTypeOneSided || type == kPpsTypeAsJob) return 4;
    return -1;
  }
  switch (type) {
    case kPpsTypeBlank:
    case kPpsTypeBlankFront: return 0;
    case kPpsTypeOneSided: return 1;
    case kPpsTypeTwoSided: return 2;
    // An entry that follows the job gets the one-sided or two-sided icon by duplex 1 or 2 and none
    // for other values, whereas the edge rows show the two-sided icon for anything but 1.
    case kPpsTypeAsJob: return duplex == 1 ? 1 : duplex == 2 ? 2 : -1;
    default: return -1;
  }
}

INT_PTR CALLBACK PerPageSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // A build without this form of the dialog leaves it empty.
  if (!IsUITypeEnabled("_DLG_PERPAGE_TYPE1")) return TRUE;
  INT_PTR result = 0;
  if (quality::OfferToDeviceHook(kPerPageDialogId, dialog, message, wParam, lParam, &result)) return result;
  PageHook_Combo(dialog, message, wParam, lParam);
  // Null until WM_INITDIALOG has made the state and again after WM_DESTROY, so each case that uses
  // it has to test it.
  State *s = message == WM_INITDIALOG ? nullptr : Of(dialog);
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(dialog, lParam); return FALSE;
    case WM_COMMAND: return s ? OnCommand(dialog, *s, wParam) : FALSE;
    case WM_NOTIFY: {
      const auto *header = reinterpret_cast<const NMHDR *>(lParam);
      LRESULT answer = 0;
      if (!s || !header || !OnListNotify(dialog, *s, header, &answer)) return FALSE;
      // A dialog procedure can only answer handled or not; the notification's real result travels
      // in DWLP_MSGRESULT and must be set just before returning TRUE.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto *item = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
      // Arrives before WM_INITDIALOG for these combos, so it cannot use the state. A height below
      // 21 becomes 16, the size of the icons DrawComboItem draws, and a larger one stays.
      if (item && (item->CtlID == UINT(kListCombo) || item->CtlID == UINT(kValueCombo) ||
                   item->CtlID == UINT(kCapPosCombo)) && item->itemHeight < 21)
        item->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM: return s && lParam ? OnDrawItem(dialog, *s, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam))
                                         : FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: layoutdlg::OnHelpMessage(message, wParam, lParam, kHelpTable); return TRUE;
    case WM_USER + 256:
      // Scrolls without changing the selection.
      if (s) SendDlgItemMessageW(dialog, kListView, LVM_ENSUREVISIBLE, s->curRow, FALSE);
      return TRUE;
    case WM_DESTROY: OnDestroy(dialog); return FALSE;
    default: return FALSE;
  }
}

// Fills the slots of five dialogs. Index Paper Setting is not among them; index_paper.h declares a
// separate install function.
void PerPagePopups_Install() {
  Popup_SetSlot(kSlotPerPageSetting, PerPageSettingDlg_Proc);
  Popup_SetSlot(kSlotListNameEdit, ListNameEditDlg_Proc);
  Popup_SetSlot(kSlotPunchSetting, PunchSettingDlg_Proc);
  Popup_SetSlot(kSlotStapleSetting, StapleSettingDlg_Proc);
  Popup_SetSlot(kSlotCaptionDetail, CaptionDetailDlg_Proc);
}

