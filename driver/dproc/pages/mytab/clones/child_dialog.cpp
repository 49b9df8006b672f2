/*
 * Builds and runs the child dialog that shows copies, or clones, of control groups taken from
 * several property pages, and lets those pages' own dialog procedures work on the copies.
 * Initialisation turns the stored arrangement into page keys, copied templates and control
 * records, lays them out and creates one window per placed record. From then on commands,
 * notifications and draw requests pass through MyTab_DispatchToPages, which hands them to each
 * lending page with the child standing in for that page's dialog. Window data lives in a
 * ChildState held as a window property, while the MyTabBlock in the sheet's work area also
 * survives a rebuild. A rebuild sends WM_DESTROY and WM_INITDIALOG to the same window, so those
 * two handlers must stay a matching pair.
 */
#include "mytab/clones/child_dialog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "basics/basics.h"
#include "builtin_tables/control_text_ids.h"
#include "commctrl.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "crt16.h"
#include "composition/composition.h"
#include "cover/cover.h"
#include "finish/finish.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "layout/layout.h"
#include "mytab/clones/clone_layout.h"
#include "mytab/mytab_groups.h"
#include "mytab/mytab_menu.h"
#include "mytab/mytab_store.h"
#include "mytab/clones/template_scan.h"
#include "mytab/clones/sheet_list_copy.h"
#include "mytab/clones/waiting_dialog.h"
#include "other/other.h"
#include "availability/availability.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "position_masks/position_masks.h"
#include "prsht.h"
#include "quality/quality.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"

namespace {

constexpr int kChildTemplate = 802;
constexpr int kViewport = 1878;
constexpr int kScrollBar = 836;
constexpr int kZAnchor = 1069;
constexpr int kSeparator = 1135;
constexpr int kFoldPagesEdit = 3356;  // the Finish page's fold-page number
constexpr int kNoticeFrame = 812, kMoreInfo = 813, kDontShow = 814, kHintIcon = 815, kHintText = 816;
constexpr int kDefault = 1032;
// Controls of the Basics page whose commands My Tab treats apart.
constexpr int kOriginalSize = 1000, kOutputSize = 1040, kOutputMethod = 1138, kCopiesSpin = 1012, kZoomSpin = 1206;
constexpr UINT kCaptureChanged = 0x0215;  // the mouse capture went elsewhere
constexpr WCHAR kStateProp[] = u"VxMyTabChild";
constexpr WCHAR kCloneProp[] = u"VxMyTabCloneProc";
constexpr WCHAR kWaitProp[] = u"VxMyTabWaiting";
constexpr int kWaitingTemplate = 840;
constexpr DWORD kMyTabMenuHandled = 0x08;  // the child dialog took the last context click
// The model's colour entry "UI_SelectColor": the colour is chosen in the
// Quality page's combo.
constexpr uint8_t kDmColorSelectColor = 3;

// The pages that can lend groups to My Tab: their key (template id) and
// their procedure.
struct HostedPage {
  int key;
  DLGPROC proc;
};
// Looked up by key only. The order in which pages receive messages comes from ChildState::pages,
// not from this table.
constexpr HostedPage kPages[] = {
    {100, Prc_DocPaper1Proc_Impl},      {101, Prc_DocPaper2Proc_Impl}, {110, Prc_DocFinishingProc_T2_Impl},
    {105, Prc_DocQualityProc_Impl},     {113, Prc_DocCoverPageProc_T2_Impl}, {104, Prc_DocWOProc_Impl},
    {187, Prc_DocOtherProc_Impl},
};
DLGPROC ProcOf(int key) {
  // An unknown key gives null, and the dispatcher then passes over that page.
  for (const HostedPage &p : kPages)
    if (p.key == key) return p.proc;
  return nullptr;
}

// What one build of the child dialog keeps: the copied templates, the
// control records pointing into them, the clones and their procedures.
struct ChildState {
  // Distinct page keys in the order the arrangement first needs them; this is also the dispatch
  // order.
  std::vector<int> pages;
  // One buffer per entry of pages, empty when the resource could not be loaded. The records point
  // into these bytes, so the buffers must stay in place as long as the records are used.
  std::vector<std::vector<BYTE>> templates;
  // Records, clones and procs share one index: entry i of each describes the same control.
  std::vector<MyTabControlRecord> records;
  // Null where no window was created, so every loop over the clones has to test for it.
  std::vector<HWND> clones;
  std::vector<WNDPROC> procs;
  // Control id and help id in turn, closed by two zeros.
  std::vector<DWORD> helpPairs;
  // The notice frame in client pixels, measured with the content unscrolled; it stays empty when
  // no notice is shown.
  RECT notice{};
  MyTabScrollRange range;
  // True from button down until button up or loss of capture, so that focus gained by a click does
  // not scroll the view.
  bool mousePressed = false;
  // A paper size or output method chosen on a clone: its page refreshed
  // what it needed, so My Tab's own refresh after the command is skipped.
  bool skipRefresh = false;
};

// Gives null before initialisation and after WM_DESTROY, so callers must be ready for a child
// without state.
ChildState *StateOf(HWND child) { return child ? static_cast<ChildState *>(GetPropW(child, kStateProp)) : nullptr; }
const PageContext *ContextOf(HWND window) {
  return reinterpret_cast<const PageContext *>(GetWindowLongPtrW(window, DWLP_USER));
}
MyTabBlock *BlockOf(const PageContext *context) {
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  return work ? work->pMyTabBlock : nullptr;
}
HWND ChildOfPage(HWND page) {
  MyTabBlock *block = BlockOf(ContextOf(page));
  return block ? block->hChild : nullptr;
}

// The arrangement's entries up to and with its 0.
size_t ArrangementCount(const MyTabBlock *block) {
  if (!block || !block->pArrangement) return 0;
  // The size of the memory block bounds the search, so a list without its closing 0 is not read
  // past its end.
  const size_t room = GlobalSize(block->pArrangement) / sizeof(int32_t);
  size_t n = 0;
  while (n < room && block->pArrangement[n] != 0) ++n;
  // The closing 0 is counted when there is one: {1000, 1012, 0} gives 3. Without it the result is
  // simply the room.
  return std::min(room, n + 1);
}

// The ids of the eligible group of `key` (key first), and its page.
bool GroupOf(const int32_t *table, int32_t key, std::vector<int32_t> *ids, int *page) {
  // The table is a run of pages: a page key, its groups separated by -1, then -2, with 0 after the
  // last page. In 100, 1000, 1001, -1, 1012, -2, 0 the key 1012 yields page 100 and the ids
  // {1012}, while 1000 yields {1000, 1001}.
  int currentPage = 0;
  bool pageStart = true;
  for (size_t i = 0; i < kMyTabEligibleEntries && table[i] != 0; ++i) {
    if (pageStart) {
      currentPage = table[i];
      pageStart = false;
      continue;
    }
    if (table[i] == -2) {
      pageStart = true;
      continue;
    }
    // Only the first id of a group counts as its key, so it must follow a -1 or the page key. In
    // the example above 1001 follows 1000 and is not found.
    if (table[i] == key && (i == 0 || table[i - 1] == -1 || table[i - 1] == currentPage)) {
      *page = currentPage;
      // Any separator or the final 0 is not positive and so ends the group.
      for (size_t j = i; j < kMyTabEligibleEntries && table[j] > 0; ++j) ids->push_back(table[j]);
      return true;
    }
  }
  return false;
}

// The copy is needed because clone positions are later written into the items, and resource memory
// is not meant to be written. Any failure on the way gives an empty vector.
std::vector<BYTE> CopyTemplate(int key) {
  HMODULE module = Module_GetDialogResModule();
  HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(key), RT_DIALOG) : nullptr;
  const DWORD size = found ? SizeofResource(module, found) : 0;
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const BYTE *bytes = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
  if (!bytes || size == 0) return {};
  return std::vector<BYTE>(bytes, bytes + size);
}

LRESULT CALLBACK CloneProc(HWND clone, UINT message, WPARAM wParam, LPARAM lParam);

// Switches every existing clone between the control's own procedure and CloneProc. The saved
// procedures are those found right after creation.
void SwapProcs(ChildState *s, bool original) {
  for (size_t i = 0; i < s->clones.size(); ++i)
    if (s->clones[i])
      SetWindowLongPtrW(s->clones[i], GWLP_WNDPROC,
                        original ? reinterpret_cast<LONG_PTR>(s->procs[i]) : reinterpret_cast<LONG_PTR>(CloneProc));
}

// The notice above the columns: shown while the user may open and edit
// My Tab beside the other pages and has not asked to see it no more.
bool NoticeShown(const PageContext *context) {
  BYTE access[3] = {};
  MyTab_GetAccessMode(context, access, 3);
  if (access[0] != 1 || access[1] != 1) return false;
  if (const PageWorkArea *work = Sheet_GetWorkArea(context); work && work->bOtherPagesHidden) return false;
  if (const DevOption *dev = Sheet_GetDeviceOptions(context); dev && dev->MT_MngShare) return false;
  DWORD size = 0;
  // A first value other than 0 switches the notice off; missing data or fewer than 4 bytes leaves
  // it on.
  int32_t *info = MyTab_ReadUserData(Sheet_GetPrinterHandle(context), &size, kMyTabInfo);
  const bool off = info && size >= 4 && info[0] != 0;
  if (info) MyTab_FreeList(info);
  return !off;
}

// Works in three stages: collect records and pages from the arrangement, let the template scan
// fill in the item pointers, then lay out and create the windows. A record whose item is not found
// keeps its place in the arrays but gets no window.
void BuildClones(HWND child, const PageContext *context, MyTabBlock *block, ChildState *s) {
  if (!block->pEligible) return;
  const size_t count = ArrangementCount(block);
  std::vector<std::vector<int32_t>> groups;
  for (size_t i = 0; i < count; ++i) {
    const int32_t key = block->pArrangement[i];
    // Skips the closing 0 and any negative entry; only positive values name groups.
    if (key <= 0) continue;
    std::vector<int32_t> ids;
    int page = 0;
    // A stored group that is not in the eligible table is left out without disturbing the others.
    if (!GroupOf(block->pEligible, key, &ids, &page)) continue;
    // Several groups of one page add its key only once, otherwise that page would receive every
    // message twice. The limit of 7 equals the number of entries in kPages.
    if (std::find(s->pages.begin(), s->pages.end(), page) == s->pages.end() && s->pages.size() < 7)
      s->pages.push_back(page);
    // All records must be in place before the scan, which works on the array through a plain
    // pointer.
    for (int32_t id : ids) s->records.push_back({id, nullptr});
  }
  for (int page : s->pages) s->templates.push_back(CopyTemplate(page));
  for (auto &t : s->templates)
    if (!t.empty())
      MyTab_ScanTemplate(t.data(), t.size(), block->pArrangement, count, s->records.data(), s->records.size());

  const bool notice = NoticeShown(context);
  if (!notice) {
    for (int id : {kNoticeFrame, kHintIcon, kHintText, kMoreInfo, kDontShow}) {
      ShowWindow(GetDlgItem(child, id), SW_HIDE);
      EnableWindow(GetDlgItem(child, id), FALSE);
    }
  } else {
    WCHAR hint[512] = {};
    HintText_Load(20, hint, 512);
    SetDlgItemTextW(child, kHintText, hint);
    // The frame control only supplies its rectangle. It is then hidden, and OnPaint draws the
    // outline instead.
    if (HWND frame = GetDlgItem(child, kNoticeFrame)) {
      GetWindowRect(frame, &s->notice);
      MapWindowPoints(nullptr, child, reinterpret_cast<POINT *>(&s->notice), 2);
      ShowWindow(frame, SW_HIDE);
    }
  }
  // Assigned rather than appended; the pairs of the clones follow as their windows are created.
  s->helpPairs = {1135, DWORD(-1), 812, DWORD(-1), 815, 202, 816, 202, 813, 202, 814, 203};
  // A clone's help is its own page's; the pages are asked in tab order.
  const DWORD *const pageHelp[] = {Basics_HelpPairs(), Layout_HelpPairs(), Finish_HelpPairs(), Quality_HelpPairs(),
                                   Cover_HelpPairs(),  WO_HelpPairs(),     Other_HelpPairs()};

  MyTabLayoutInput input;
  input.records = s->records.data();
  input.count = s->records.size();
  input.notice = notice;
  const ModelContext *model = Ctx_Current();
  input.selectColor = model && model->devCap && model->devCap->byDevInfo_dmColor == kDmColorSelectColor;
  input.available = [context](int32_t id) { return Page_IsControlAvailable(context, id) != 0; };
  // The layout works in dialog units and returns one placement per record under the same index.
  const MyTabLayout layout = MyTab_LayoutClones(input);

  s->clones.assign(s->records.size(), nullptr);
  s->procs.assign(s->records.size(), nullptr);
  OEMDEV *live = Sheet_GetPrivateDevMode(context);
  auto kept = std::make_unique<OEMDEV>();
  for (size_t i = 0; i < s->records.size(); ++i) {
    const MyTabPlacement &place = layout.places[i];
    BYTE *item = s->records[i].item;
    // No item means that the scan did not find the control, and an unplaced one was left out by
    // the layout.
    if (!item || !place.placed) continue;
    const MyTabItem it = MyTab_ReadItem(item);
    const char16_t *cls = MyTab_CloneClassName(it.classOrdinal);
    if (!cls) continue;
    RECT r = place.units;
    // Dialog units become pixels by the child's own dialog font.
    MapDialogRect(child, &r);
    DWORD style = it.style & ~WS_GROUP;
    DWORD exStyle = it.exStyle;
    // Controls created directly do not get the sunken edge that the dialog manager gives such
    // controls in a 3-D dialog, so the flat border is exchanged for it here.
    if (it.classOrdinal == kMyTabEdit || it.classOrdinal == kMyTabListBox) {
      style &= ~WS_BORDER;
      exStyle |= WS_EX_CLIENTEDGE;
    }
    style |= WS_CHILD | WS_VISIBLE;
    // Nothing a new control's creation sets off may change a setting.
    if (live) std::memcpy(kept.get(), live, sizeof(OEMDEV));
    // The template's own text until the page puts the model's text in.
    std::u16string title;
    // The buffer whose address range holds the item is the one it came from, and the bytes left in
    // that buffer limit how far the title may be read.
    for (const auto &t : s->templates)
      if (!t.empty() && item >= t.data() && item < t.data() + t.size())
        title = MyTab_ItemTitle(item, static_cast<size_t>(t.data() + t.size() - item));
    // Finish is told when this edit's creation begins and ends. The closing call stands before the
    // test for a failed window, so it is made in that case too.
    if (it.id == kFoldPagesEdit) Finish_PlacingFoldPageEdit(context, 1);
    // The clone keeps the control id of its template, so a page procedure that is given the child
    // as its dialog finds the control with the usual id calls.
    HWND clone = CreateWindowExW(exStyle, cls, title.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, child,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), Module_GetDialogResModule(),
                                 const_cast<PageContext *>(context));
    if (live) std::memcpy(live, kept.get(), sizeof(OEMDEV));
    if (it.id == kFoldPagesEdit) Finish_PlacingFoldPageEdit(context, 0);
    if (!clone) continue;
    // A window made with CreateWindowExW does not take over the dialog's font and would otherwise
    // use the system font.
    SendMessageW(clone, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    s->helpPairs.push_back(it.id);
    s->helpPairs.push_back(MyTab_LookupHelpId(pageHelp, std::size(pageHelp), it.id));
    // From here on the item holds the clone's place in unscrolled client pixels instead of dialog
    // units. MyTab_GetCloneRect relies on this.
    MyTab_WriteItemRect(item, r);
    s->clones[i] = clone;
    s->procs[i] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(clone, GWLP_WNDPROC));
    // The property has to be set before the procedure is exchanged, because CloneProc reads the
    // original procedure from it with the very first message.
    SetPropW(clone, kCloneProp, reinterpret_cast<HANDLE>(s->procs[i]));
    SetWindowLongPtrW(clone, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CloneProc));
  }
  s->helpPairs.push_back(0);
  s->helpPairs.push_back(0);
  RECT sep = layout.separator;  // x, y, width, height in units
  // MapDialogRect expects corners, so the width and height are added to the origin first: 7, 40,
  // 200, 1 becomes 7, 40, 207, 41.
  RECT px{sep.left, sep.top, sep.left + sep.right, sep.top + sep.bottom};
  MapDialogRect(child, &px);
  // Rounding to pixels could leave no width at all, so at least one pixel is kept.
  SetWindowPos(GetDlgItem(child, kSeparator), nullptr, px.left, px.top, std::max<LONG>(1, px.right - px.left),
               px.bottom - px.top, SWP_NOZORDER | SWP_NOACTIVATE);
  block->nControls = static_cast<LONG>(s->records.size());
  block->nPages = static_cast<LONG>(s->pages.size());
  block->nContentHeight = layout.contentHeight;
  // The dialog manager tabs through siblings in z-order, so placing the child right behind the
  // anchor fixes its turn in the page's tab order.
  if (HWND anchor = GetDlgItem(GetParent(child), kZAnchor))
    SetWindowPos(child, anchor, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void SetScrollBar(HWND child, MyTabBlock *block, ChildState *s) {
  // The view is the page's viewport, which the child covers.
  RECT view{};
  if (HWND viewport = GetDlgItem(GetParent(child), kViewport)) GetWindowRect(viewport, &view);
  // The content height is in dialog units and the view in pixels; the function passed in converts
  // between them with the child's font.
  const MyTabScrollRange range = MyTab_ScrollRangeFor(
      block->nContentHeight,
      [child](int units) {
        RECT r{0, 0, 0, units};
        MapDialogRect(child, &r);
        return static_cast<int>(r.bottom);
      },
      static_cast<int>(view.bottom - view.top));
  s->range = range;
  // Freshly created clones stand at their unscrolled places, so the position starts at 0 with
  // them.
  block->nScrollPos = 0;
  block->nScrollMax = range.maximum;
  block->nPageSize = range.pageSize;
  block->nPageStep = range.pageStep;
  HWND bar = GetDlgItem(GetParent(child), kScrollBar);
  if (!bar) return;
  if (range.shown) {
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, range.maximum, UINT(range.pageSize), 0, 0};
    SetScrollInfo(bar, SB_CTL, &info, FALSE);
  }
  ShowWindow(bar, range.shown ? SW_SHOW : SW_HIDE);
}

void OnInitDialog(HWND child, LPARAM lParam) {
  // Must come first: every helper reaches the context, and through it the block, by way of this
  // window value.
  SetWindowLongPtrW(child, DWLP_USER, lParam);
  const auto *context = reinterpret_cast<const PageContext *>(lParam);
  if (ModelContext *ctx = Ctx_Current()) Dlg_SetDialogTexts(child, Ctx_ControlTexts(ctx, CT_Property_MT1));
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  if (!work) return;
  // On a rebuild the block is still there and is used again. A new one starts zeroed, so its
  // pointers and flags are empty.
  if (!work->pMyTabBlock) work->pMyTabBlock = static_cast<MyTabBlock *>(GlobalAlloc(GPTR, sizeof(MyTabBlock)));
  MyTabBlock *block = work->pMyTabBlock;
  if (!block) return;
  block->hChild = child;
  MyTab_BuildEligibleTable(context, block);
  MyTab_LoadArrangement(context);
  block->dwMarker = kMyTabMarker;
  auto *s = new ChildState;
  // The state has to be attached before the dispatch below, which does nothing for a child without
  // it.
  SetPropW(child, kStateProp, s);
  BuildClones(child, context, block, s);
  // The pages now initialise themselves on the child as if it were their own dialog and fill the
  // clones.
  MyTab_DispatchToPages(child, WM_INITDIALOG, 0, lParam);
  // The property is present only while a rebuild from the context menu is running.
  if (HWND waiting = static_cast<HWND>(GetPropW(child, kWaitProp))) MyTab_AdvanceWaitProgress(waiting, block->nControls);
  SetScrollBar(child, block, s);
}

void OnDestroy(HWND child) {
  const PageContext *context = ContextOf(child);
  // The pages go first, while the clones still exist and the state that names the pages is still
  // attached.
  MyTab_DispatchToPages(child, WM_DESTROY, 0, 0);
  ChildState *s = StateOf(child);
  if (s) {
    for (size_t i = 0; i < s->clones.size(); ++i)
      if (s->clones[i]) {
        // The control's own procedure is put back before the property goes, so the messages of the
        // window's destruction reach it rather than a CloneProc that can no longer find it.
        SetWindowLongPtrW(s->clones[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s->procs[i]));
        RemovePropW(s->clones[i], kCloneProp);
        DestroyWindow(s->clones[i]);
      }
    RemovePropW(child, kStateProp);
    delete s;
  }
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  MyTabBlock *block = work ? work->pMyTabBlock : nullptr;
  if (!block) return;
  block->nControls = 0;
  // During a rebuild the same window is initialised again straight away, and MyTabPage_UpdateChild
  // still holds the block, so it must outlive this call.
  if (block->dwFlags & kMyTabRebuild) return;
  for (void *p : {static_cast<void *>(block->pTemplates), static_cast<void *>(block->pPageList),
                  static_cast<void *>(block->pEligible), static_cast<void *>(block->pArrangement),
                  static_cast<void *>(block->pControlRecords), static_cast<void *>(block->pAccess)})
    if (p) GlobalFree(p);
  GlobalFree(block);
  // Cleared so that BlockOf reports no block and the next initialisation allocates a fresh one.
  work->pMyTabBlock = nullptr;
}

// The enable and show rules of every page that can lend groups, run over
// the clones.
void UpdateClones(HWND child, const PageContext *context) {
  // All seven are called whether or not their page has lent a group at the moment.
  for (void (*update)(HWND, const PageContext *) :
       {Basics_UpdateControlStatesForMyTab, Layout_UpdateControlStatesForMyTab, FinishT2_UpdateControlStatesForMyTab,
        Quality_UpdateControlStatesForMyTab, CoverT2_UpdateControlStatesForMyTab, WO_RefreshControlStates,
        Other_UpdateControlStatesForMyTab})
    update(child, context);
}

// Settings changed through a clone: one constraint refresh for all pages,
// then the pages fill their clones again and every page's rules run.
void RefreshAfterCommand(HWND child, const PageContext *context, MyTabBlock *block, ChildState *s) {
  // The mark holds for one refresh only; the refilling and the rules below run in either case.
  if (s->skipRefresh)
    s->skipRefresh = false;
  else
    Page_RefreshAfterChange(child, context, 0, 1, 1, 255);
  // The flag is up only for this PSN_SETACTIVE, which is made here and does not come from the
  // sheet as the one in OnNotify does.
  block->dwFlags |= kMyTabReactivating;
  NMHDR active{nullptr, 0, static_cast<UINT>(PSN_SETACTIVE)};
  MyTab_DispatchToPages(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  block->dwFlags &= ~kMyTabReactivating;
  UpdateClones(child, context);
  Page_InvalidatePicture(GetParent(child));
}

INT_PTR OnCommand(HWND child, WPARAM wParam, LPARAM lParam) {
  const PageContext *context = ContextOf(child);
  MyTabBlock *block = BlockOf(context);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kMoreInfo) {
    Help_Show(child, HELP_CONTEXT, 200);
    return 0;
  }
  // The tick only marks the sheet as changed; it is not stored here.
  if (id == kDontShow) {
    Page_NotifyChanged(child, context);
    return 0;
  }
  if (!block) return 0;
  HWND from = reinterpret_cast<HWND>(lParam);
  if (code == BN_CLICKED && from) {
    WCHAR cls[16] = {};
    GetClassNameW(from, cls, 16);
    const LONG style = GetWindowLongW(from, GWL_STYLE);
    // 4 is BS_RADIOBUTTON and 9 is BS_AUTORADIOBUTTON. An automatic check box has 3 and meets
    // neither test, since 3 & 4 is 0 and 3 & 9 is 1.
    const bool radio = (style & 4) == 4 || (style & 9) == 9;
    // A click notice from a radio button that is not checked chooses nothing, so the pages are not
    // troubled with it.
    if (_wcsicmp(cls, u"Button") == 0 && radio &&
        SendMessageW(from, BM_GETCHECK, 0, 0) != BST_CHECKED)
      return 0;
  }
  ChildState *s = StateOf(child);
  if (!s) return 0;
  // Set before the dispatch and used up by RefreshAfterCommand.
  if (code == CBN_SELENDOK && (id == kOriginalSize || id == kOutputSize || id == kOutputMethod)) s->skipRefresh = true;
  block->bModified = 0;
  const LRESULT handled = MyTab_DispatchToPages(child, WM_COMMAND, wParam, lParam);
  // No page took the command, so nothing needs refreshing. The Default button goes on, because its
  // result is judged by bModified below.
  if (!handled && id != kDefault) return 0;
  Finish_UpdatePositionMasks(child, context, 0);
  // The full refresh would make the pages fill their clones again, including the edit the user is
  // typing in.
  if (code == EN_UPDATE || code == EN_CHANGE || code == EN_KILLFOCUS) {
    // Typing: the light update only, and the spins beside the edits redrawn.
    UpdateClones(child, context);
    for (int spin : {kCopiesSpin, kZoomSpin})
      if (HWND w = GetDlgItem(child, spin)) {
        Dlg_ValidateItemRect(Sheet_GetWorkArea(context), child, spin);
        InvalidateRect(w, nullptr, FALSE);
      }
    return 1;
  }
  // Every page has had the Default command by now; if none reported a change, the full refresh is
  // spared.
  if (id == kDefault && !block->bModified) return 1;
  RefreshAfterCommand(child, context, block, s);
  return 1;
}

INT_PTR OnNotify(HWND child, const NMHDR *nm) {
  if (!nm) return 0;
  const PageContext *context = ContextOf(child);
  MyTabBlock *block = BlockOf(context);
  const UINT code = nm->code;
  // Leaving My Tab is leaving its pages: their checks may keep the sheet on
  // My Tab.
  if (code != UINT(PSN_SETACTIVE) && code != UINT(PSN_KILLACTIVE) && code != UINT(PSN_APPLY) &&
      code != UINT(PSN_HELP) && code != UINT(UDN_DELTAPOS))
    return 0;
  // The constraints are refreshed before the pages fill their clones, so that they show settled
  // values. The enable and show rules follow after the dispatch, when the clones are filled.
  if (code == UINT(PSN_SETACTIVE) && block) {
    Page_RefreshAfterChange(child, context, 0, 0, 1, 255);
    block->dwFlags |= kMyTabForwarding;
  }
  const LRESULT answer = MyTab_DispatchToPages(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(nm));
  // Cleared for every notification, so the flag never outlasts the dispatch it belongs to.
  if (block) block->dwFlags &= ~kMyTabForwarding;
  if (code == UINT(PSN_SETACTIVE) && block) UpdateClones(child, context);
  return answer;
}

// The context menu over a clone adds, moves or removes groups; a change
// rebuilds My Tab at once, with the waiting dialog showing progress.
void OnContextMenu(HWND child, HWND control, LPARAM point) {
  const PageContext *context = ContextOf(child);
  MyTabBlock *block = BlockOf(context);
  ChildState *s = StateOf(child);
  if (!block || !s) return;
  block->dwFlags |= kMyTabMenuHandled;
  // A disabled control gets no mouse input and the click falls to its parent, so the clone is
  // looked up by screen position. The casts to SHORT keep coordinates negative on a monitor left
  // of or above the main one.
  if (control == child) {
    POINT p{static_cast<SHORT>(LOWORD(point)), static_cast<SHORT>(HIWORD(point))};
    for (HWND clone : s->clones) {
      RECT r;
      if (clone && GetWindowRect(clone, &r) && PtInRect(&r, p)) control = clone;
    }
  }
  const int id = control ? GetDlgCtrlID(control) : 0;
  auto help = [&] { Help_Show(control, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(s->helpPairs.data())); };
  // A user who may not edit My Tab gets help from a right click instead of the menu.
  if (!MyTab_CanEdit(context)) {
    help();
    return;
  }
  const int took = MyTab_ShowContextMenu(child, control, point);
  if (took == 1 && (block->dwFlags & kMyTabRebuild)) {
    HWND waiting = CreateDialogParamW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kWaitingTemplate), child,
                                      Prc_DocMyTabWaitingProc_Impl, reinterpret_cast<LPARAM>(context));
    // OnInitDialog finds the waiting dialog through this property and moves its progress on once
    // the clones are built.
    if (waiting) SetPropW(child, kWaitProp, waiting);
    // This deletes the ChildState that s points to and attaches a new one, so neither s nor the
    // help function above may be used after it.
    MyTabPage_UpdateChild(GetParent(child), context, true, false);
    RemovePropW(child, kWaitProp);
    if (waiting) DestroyWindow(waiting);
  } else if (took == 0 && id != kMoreInfo && id != kDontShow) {
    help();
  }
}

void OnPaint(HWND child) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(child, &ps);
  ChildState *s = StateOf(child);
  MyTabBlock *block = BlockOf(ContextOf(child));
  if (s && !IsRectEmpty(&s->notice)) {
    RECT r = s->notice;
    // The rectangle was measured unscrolled, so the scroll position is taken off.
    OffsetRect(&r, 0, -(block ? block->nScrollPos : 0));
    // RoundRect also fills its inside, and the hollow brush keeps the notice's contents from being
    // covered.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    for (COLORREF colour : {RGB(0, 0, 255), RGB(132, 132, 255)}) {
      HPEN pen = CreatePen(PS_SOLID, 0, colour);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      RoundRect(dc, r.left, r.top, r.right, r.bottom, 5, 5);
      // A pen must not be deleted while it is selected into a device context.
      SelectObject(dc, oldPen);
      DeleteObject(pen);
      // The second, lighter outline lies two pixels further in: an edge from 10 to 100 becomes 12
      // to 98.
      InflateRect(&r, -2, -2);
    }
    SelectObject(dc, oldBrush);
  }
  EndPaint(child, &ps);
}

// Moves every child window by `dy` pixels (the content scrolls under the
// viewport) and repaints.
void ScrollChildren(HWND child, int dy) {
  // Takes in the notice controls and the separator as well as the clones, so the whole content
  // keeps its arrangement.
  for (HWND w = GetWindow(child, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, child, reinterpret_cast<POINT *>(&r), 2);
    SetWindowPos(w, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(child, nullptr, TRUE);
  UpdateWindow(child);
}

// Brings the group of a focused clone into view.
void FollowFocus(HWND clone) {
  HWND child = GetParent(clone);
  ChildState *s = StateOf(child);
  MyTabBlock *block = BlockOf(ContextOf(child));
  // Scrolling during a click would pull the control away from under the pointer before the button
  // is released.
  if (!s || !block || s->mousePressed || !s->range.shown) return;
  size_t at = s->clones.size();
  for (size_t i = 0; i < s->clones.size(); ++i)
    if (s->clones[i] == clone) at = i;
  if (at == s->clones.size()) return;
  auto isKey = [&](size_t i) { return s->records[i].item && (MyTab_ReadItem(s->records[i].item).flags & kMyTabGroupKey); };
  // A group runs from a record whose item carries the key flag up to the next such record. The
  // walk back stops at record 0 even if that one has no flag.
  size_t first = at;
  while (first > 0 && !isKey(first)) --first;
  RECT group{};
  // If the key control has no window, the focused clone gives the starting rectangle. All
  // rectangles here are in screen coordinates, as is the viewport below.
  GetWindowRect(s->clones[first] ? s->clones[first] : clone, &group);
  for (size_t i = first + 1; i < s->clones.size() && !isKey(i); ++i)
    if (s->clones[i]) {
      RECT r;
      GetWindowRect(s->clones[i], &r);
      UnionRect(&group, &group, &r);
    }
  RECT viewport;
  GetWindowRect(child, &viewport);
  MyTab_ScrollTo(GetParent(child), MyTab_FocusScroll(block->nScrollPos, viewport, group, block->nScrollMax));
}

LRESULT CALLBACK CloneProc(HWND clone, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(clone, kCloneProp));
  ChildState *s = StateOf(GetParent(clone));
  // The state is only watched here; every message still goes on to the control's own procedure.
  if (s) {
    if (message == WM_LBUTTONDOWN) s->mousePressed = true;
    // When another window takes the capture, no button-up arrives, so the press has to end here as
    // well.
    if (message == WM_LBUTTONUP || message == kCaptureChanged) s->mousePressed = false;
    if (message == WM_SETFOCUS) FollowFocus(clone);
  }
  return original ? CallWindowProcW(original, clone, message, wParam, lParam) : DefWindowProcW(clone, message, wParam, lParam);
}

// The notice's hint icon, then the pages' own items; the pages draw as
// inside an active My Tab even while a popup has it suspended.
INT_PTR OnDrawItem(HWND child, WPARAM wParam, LPARAM lParam) {
  MyTabBlock *block = BlockOf(ContextOf(child));
  const DWORD marker = block ? block->dwMarker : 0;
  if (block) block->dwMarker = kMyTabMarker;
  const auto *item = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
  if (item && item->CtlID == UINT(kHintIcon)) Page_DrawHintIcon(item);
  const LRESULT answer = MyTab_DispatchToPages(child, WM_DRAWITEM, wParam, lParam);
  if (block) block->dwMarker = marker;
  // The icon counts as drawn whatever the pages answered.
  return item && item->CtlID == UINT(kHintIcon) ? TRUE : answer;
}

// Where the information icons of the hosted pages stand inside My Tab: over
// their clones.
int ClonePlace(HWND dialog, int controlId, MyTabItemPlace *out) {
  RECT r{};
  if (!out || !StateOf(dialog) || !MyTab_GetCloneRect(dialog, controlId, &r)) return 0;
  const int scroll = MyTab_ScrollPosition(GetParent(dialog));
  // MyTab_GetCloneRect gives origin and size with the scroll taken off; this adds it back and
  // forms corners. A clone at y 300, 20 high, with the view scrolled by 50, comes back as 250 and
  // 20 and yields top 300 and bottom 320.
  out->place = {r.left, r.top + scroll, r.left + r.right, r.top + scroll + r.bottom};
  out->scrollY = scroll;
  return 1;
}

}  // namespace

LRESULT MyTab_DispatchToPages(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  ChildState *s = StateOf(child);
  MyTabBlock *block = BlockOf(ContextOf(child));
  if (!s || !block || s->pages.empty()) return 0;
  // While the pages work, the clones run on their own procedures, so a focus change made by a page
  // does not scroll the view through CloneProc.
  SwapProcs(s, true);
  LRESULT answer = 0;
  LONG collected = 0;
  for (int key : s->pages) {
    DLGPROC proc = ProcOf(key);
    if (!proc) continue;
    // Reset for each page so that the collecting below sees only what that page reported.
    block->bModified = 0;
    answer = proc(child, message, wParam, lParam);
    if (!answer) continue;
    // A control belongs to one page, so the first page that handles a command ends the round.
    // Default is meant for all of them and goes on.
    if (message == WM_COMMAND && LOWORD(wParam) != kDefault) break;
    // The first page that objects to leaving has the last word; asking further pages could replace
    // its answer.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR *>(lParam)->code == UINT(PSN_KILLACTIVE)) break;
    collected |= block->bModified;
  }
  // The sum over the pages that answered replaces the last page's own value. The returned answer,
  // by contrast, is that of the last page asked.
  block->bModified = collected;
  SwapProcs(s, false);
  return answer;
}

void MyTab_ScrollTo(HWND page, int position) {
  HWND child = ChildOfPage(page);
  ChildState *s = StateOf(child);
  MyTabBlock *block = BlockOf(ContextOf(page));
  if (!s || !block) return;
  const int next = MyTab_ClampScroll(position, s->range);
  if (next == block->nScrollPos) return;
  // The content moves against the scroll direction: going from 0 to 30 shifts the windows by -30.
  ScrollChildren(child, block->nScrollPos - next);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, next, 0};
  SetScrollInfo(GetDlgItem(page, kScrollBar), SB_CTL, &info, TRUE);
  block->nScrollPos = next;
}

int MyTab_ScrollPosition(HWND page) {
  MyTabBlock *block = BlockOf(ContextOf(page));
  return block && block->hChild ? block->nScrollPos : 0;
}

bool MyTab_GetCloneRect(HWND window, int controlId, RECT *out) {
  MyTabBlock *block = BlockOf(ContextOf(window));
  // Takes the page as well as the child, since both lead to the same block. Without the marker no
  // clone is reported.
  if (!block || block->dwMarker != kMyTabMarker || !out) return false;
  ChildState *s = StateOf(block->hChild);
  if (!s) return false;
  // Gives x, y, width and height in that order rather than corners, with y as currently scrolled.
  // A record without a window is passed over.
  for (size_t i = 0; i < s->records.size(); ++i)
    if (s->records[i].id == controlId && s->clones[i]) {
      const MyTabItem it = MyTab_ReadItem(s->records[i].item);
      *out = {it.x, it.y - block->nScrollPos, it.cx, it.cy};
      return true;
    }
  return false;
}

void MyTabPage_UpdateChild(HWND page, const PageContext *context, bool rebuild, bool create) {
  // Has three uses: rebuild refills the existing child and takes precedence over create, create
  // makes a new child, and with neither set the child is destroyed.
  if (!context) context = ContextOf(page);
  MyTabBlock *block = BlockOf(context);
  if (rebuild) {
    if (!block || !block->hChild) return;
    HWND child = block->hChild;
    // Keeps OnDestroy from freeing the block, and so has to stay set until the last use of the
    // block below.
    block->dwFlags |= kMyTabRebuild;
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The notice controls and the separator are not recreated, so they must be back at their
    // unscrolled places before the notice frame is measured again.
    MyTab_ScrollTo(page, 0);
    // The pages release and reload the sheet's lists with their clones:
    // what the user changed in them during this sheet is carried over.
    PageWorkArea *work = Sheet_GetWorkArea(context);
    MyTabListCopy lists;
    MyTab_TakeListCopy(work, &lists);
    SendMessageW(child, WM_DESTROY, 0, 0);
    SendMessageW(child, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
    MyTab_PutListCopyBack(work, &lists);
    NMHDR active{nullptr, 0, static_cast<UINT>(PSN_SETACTIVE)};
    // The sheet sends PSN_SETACTIVE only when a page is switched to, so the new clones would
    // otherwise miss the filling and the rules that come with it.
    SendMessageW(child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
    SetCursor(old);
    block->dwFlags &= ~kMyTabRebuild;
    return;
  }
  if (create) {
    // Set before the child exists because the pages already initialise inside CreateDialogParamW.
    StopIcons_SetMyTabPlaceHook(ClonePlace);
    HWND child = CreateDialogParamW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kChildTemplate), page,
                                    Prc_DocMyTabChildProc_Impl, reinterpret_cast<LPARAM>(context));
    if (!child) return;
    if (HWND viewport = GetDlgItem(page, kViewport)) {
      RECT r;
      GetWindowRect(viewport, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
      // WM_INITDIALOG has already run by now, which is why SetScrollBar measures the viewport and
      // not the child.
      MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    ShowWindow(child, SW_SHOW);
    return;
  }
  if (block && block->hChild) {
    HWND child = block->hChild;
    // This runs OnDestroy, which frees the block, so block must not be touched afterwards.
    DestroyWindow(child);
  }
}

INT_PTR Prc_DocMyTabChildProc_Impl(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  // The device module sees the child dialog's messages under its own id.
  int handled = 0;
  // A message the hook reports as handled never reaches the code below, and that includes
  // initialisation and destruction.
  const INT_PTR answer = Page_DeviceDialogHook(kChildTemplate, child, message, wParam, lParam, &handled);
  if (handled) return answer;
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(child, lParam);
      // Returning 0 tells the dialog manager not to set the keyboard focus itself.
      return 0;
    case WM_DESTROY:
      OnDestroy(child);
      return 0;
    case WM_COMMAND:
      return OnCommand(child, wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(child, reinterpret_cast<const NMHDR *>(lParam));
    case WM_DRAWITEM:
      return OnDrawItem(child, wParam, lParam);
    case WM_MEASUREITEM:
      return MyTab_DispatchToPages(child, message, wParam, lParam);
    case WM_HELP: {
      const auto *info = reinterpret_cast<const HELPINFO *>(lParam);
      ChildState *s = StateOf(child);
      if (s && info && info->iCtrlId != kMoreInfo && info->iCtrlId != kDontShow)
        Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(s->helpPairs.data()));
      return 0;
    }
    case WM_PAINT:
      OnPaint(child);
      // Nonzero keeps the default dialog handling from painting once more after BeginPaint and
      // EndPaint.
      return 1;
    case WM_CONTEXTMENU:
      OnContextMenu(child, reinterpret_cast<HWND>(wParam), lParam);
      return 0;
    default:
      return 0;
  }
}
