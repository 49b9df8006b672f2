/*
 * Runs the right-click menu that places setting groups on My Tab, decides who may use it, and
 * loads and saves the arrangement. A page registers the rectangles of its controls; a right click
 * is matched against them, the control is mapped to its group key, and the chosen command edits
 * the arrangement in the sheet's block, which is then stored and flagged for rebuilding.
 * MyTab_BuildEligibleTable must have filled the block before, since the menu needs its eligible
 * table and arrangement buffer. The access answer is cached in the same block.
 */
#include "mytab/mytab_menu.h"

#include <prsht.h>

#include <cstring>

#include "availability/availability.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "help_files/help_files.h"
#include "page_kit/page_kit.h"
#include "dialog_helpers/dialog_helpers.h"
#include "model_texts/system_texts.h"
#include "mytab/mytab_admin.h"
#include "mytab/mytab_groups.h"
#include "mytab/mytab_store.h"
#include "page_framework/page_framework.h"
#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "model_data/model_data.h"
#include "records/sheet_state.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// One control of a page, with its rectangle in the page's client coordinates; an id of 0 ends a
// list of these.
struct RectRecord {
  int32_t id;
  RECT rect;
};

constexpr int kMenuId = 900;

PageWorkArea* WorkOf(const PageContext* context) { return context ? Sheet_GetWorkArea(context) : nullptr; }

MyTabBlock* BlockOf(const PageContext* context) {
  PageWorkArea* work = WorkOf(context);
  return work ? work->pMyTabBlock : nullptr;
}

// My Tab shown and the page not running inside an active My Tab.
bool RegistersFor(HWND page, const PageContext* context) {
  return Page_GetRefreshFlag(page) && !Page_IsInActiveMyTab(context);
}

// Room of the arrangement in entries, taken from the allocation itself, which may be slightly
// larger than was asked for. A missing block or buffer gives 0, which callers use as their test.
size_t Capacity(const MyTabBlock* block) {
  if (!block || !block->pArrangement) return 0;
  return GlobalSize(const_cast<int32_t*>(block->pArrangement)) / sizeof(int32_t);
}

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

void SetItemText(HMENU menu, UINT item, BOOL byPosition, const char* key) {
  ModelContext* ctx = Ctx_Current();
  const ControlTextRecord* table = ctx ? Ctx_ControlTexts(ctx, CT_MyTab_Right_Menu) : nullptr;
  WCHAR text[65] = {};
  // Without a text for the key, the item keeps the one from the menu resource.
  if (!FindItemTextByName(table, key, text, 65) || !text[0]) return;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  SetMenuItemInfoW(menu, item, byPosition, &info);
}

// The record's share byte counts only for a model with My Tab management, the same condition
// MyTab_ApplyAdminSetting uses.
bool SharedArrangement(const PageContext* context) {
  const CmnDevCap* cap = Cap();
  const DevOption* dev = Sheet_GetDeviceOptions(context);
  return cap && cap->bCapMyTab_Management && dev && dev->MT_MngShare;
}

}  // namespace

void MyTab_RegisterPageControls(HWND page, const PageContext* context, int pageKey) {
  PageWorkArea* work = WorkOf(context);
  const int index = MyTab_FindPageIndex(pageKey);
  if (!work || index < 0 || !RegistersFor(page, context)) return;
  const int32_t* t = kMyTabControlTable;
  // Steps from page to page by their -2 marks; it ends on the wanted page key or on the table's
  // final 0.
  while (*t != 0 && *t != pageKey) {
    while (*t != -2) ++t;
    ++t;
  }
  if (*t == 0) return;
  const int32_t* first = t + 1;
  size_t count = 0;
  for (const int32_t* p = first; *p != -2; ++p)
    if (*p > 0 && Page_IsControlAvailable(context, *p) == 1) ++count;
  // The extra record stays zeroed and is the end mark that the hit test looks for.
  auto* list = static_cast<RectRecord*>(LocalAlloc(LPTR, (count + 1) * sizeof(RectRecord)));
  if (!list) return;
  size_t n = 0;
  for (const int32_t* p = first; *p != -2 && n < count; ++p) {
    if (*p <= 0 || Page_IsControlAvailable(context, *p) != 1) continue;
    list[n].id = *p;
    // A control missing from the dialog keeps an empty rectangle, which no point can hit.
    if (HWND item = GetDlgItem(page, *p)) {
      GetWindowRect(item, &list[n].rect);
      // Maps both corners from screen to page coordinates, to match the converted click point in
      // MyTab_OnContextMenu.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&list[n].rect), 2);
    }
    ++n;
  }
  // Registering again, for example after the layout has changed, replaces the earlier list instead
  // of leaking it.
  if (work->apMyTabRects[index]) LocalFree(work->apMyTabRects[index]);
  work->apMyTabRects[index] = list;
}

void MyTab_UnregisterPageControls(HWND page, const PageContext* context, int pageKey) {
  PageWorkArea* work = WorkOf(context);
  const int index = MyTab_FindPageIndex(pageKey);
  if (!work || index < 0 || !RegistersFor(page, context) || !work->apMyTabRects[index]) return;
  LocalFree(work->apMyTabRects[index]);
  // The null tells MyTab_OnContextMenu that the page has no list, and keeps a later registration
  // from freeing the block twice.
  work->apMyTabRects[index] = nullptr;
}

int MyTab_OnContextMenu(HWND page, int pageKey, HWND control, LPARAM point) {
  const PageContext* context = Page_GetContextOrDummy(page);
  PageWorkArea* work = WorkOf(context);
  if (!work || !Page_GetRefreshFlag(page)) return 0;
  HWND sheet = GetParent(page);
  // PSM_IDTOINDEX answers the index of the page with id 800, or -1 if there is none, so this test
  // fails when that page is the first one.
  if (!Page_IsInActiveMyTab(context) && sheet && SendMessageW(sheet, PSM_IDTOINDEX, 0, 800) != 0) {
    const LRESULT own = SendMessageW(sheet, PSM_PAGETOINDEX, 0, 0);
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(own), 0);
  }
  const int index = MyTab_FindPageIndex(pageKey);
  const auto* list = index >= 0 ? static_cast<const RectRecord*>(work->apMyTabRects[index]) : nullptr;
  if (!list) return 0;
  // The casts to short keep the sign: on a monitor left of the main one the low word 0xFFF6 has to
  // become -10, not 65526.
  POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  // A point of -1 means the menu was opened from the keyboard; the control passed in then stands.
  if (point != -1) {
    ScreenToClient(page, &at);
    // The first rectangle in table order that holds the point wins, so a click delivered to the
    // page itself still finds the control under it.
    for (const RectRecord* r = list; r->id != 0; ++r)
      if (PtInRect(&r->rect, at)) {
        if (HWND item = GetDlgItem(page, r->id)) control = item;
        break;
      }
  }
  return MyTab_ShowContextMenu(page, control, point);
}

void MyTab_OnPageContextMenu(HWND page, int pageKey, WPARAM wParam, LPARAM lParam, const DWORD* helpTable) {
  HWND control = Dlg_HitTestHintControls(page, reinterpret_cast<HWND>(wParam), GetMessagePos());
  // A result of 0 means that no My Tab menu was shown or no known command came back, and the click
  // falls through to the control's help.
  if (!MyTab_OnContextMenu(page, pageKey, control ? control : reinterpret_cast<HWND>(wParam), lParam))
    Page_ShowControlHelp(page, WM_CONTEXTMENU, wParam, lParam, helpTable);
}

int MyTab_ShowContextMenu(HWND window, HWND control, LPARAM point) {
  const PageContext* context = Page_GetContextOrDummy(window);
  MyTabBlock* block = BlockOf(context);
  // The access check comes last because its first call may have to open the printer.
  if (!block || !block->pEligible || !control || !MyTab_CanEdit(context)) return 0;
  // Any control of a group leads to the group's key, so the commands below act on the whole group.
  const int32_t key = MyTab_FindGroupKey(block->pEligible, GetDlgCtrlID(control));
  if (!key) return 0;
  HMENU bar = LoadMenuW(Module_GetDialogResModule(), MAKEINTRESOURCEW(kMenuId));
  HMENU menu = bar ? GetSubMenu(bar, 0) : nullptr;
  if (!menu) {
    if (bar) DestroyMenu(bar);
    return 0;
  }
  // Texts set by position must come before the deletions below, which shift the items behind them.
  SetItemText(menu, 0, TRUE, "MRM_Help");
  SetItemText(menu, 2, TRUE, "MRM_MyTab");
  SetItemText(menu, 902, FALSE, "MRM_AddLeft");
  SetItemText(menu, 903, FALSE, "MRM_AddRight");
  SetItemText(menu, 904, FALSE, "MRM_Up");
  SetItemText(menu, 905, FALSE, "MRM_Down");
  SetItemText(menu, 906, FALSE, "MRM_Delete");
  WCHAR helpFile[MAX_PATH];
  if (Cmn_IsVistaOrLater() || Help_GetFileName(helpFile, MAX_PATH) == 1) {
    DeleteMenu(menu, 1, MF_BYPOSITION);  // the separator
    DeleteMenu(menu, 901, MF_BYCOMMAND);
  }
  // With a zero marker, adding left or right are the arrangement commands that remain.
  if (block->dwMarker == 0)
    for (UINT item : {904u, 905u, 906u}) DeleteMenu(menu, item, MF_BYCOMMAND);
  POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  if (point == -1) {
    RECT r{};
    GetWindowRect(control, &r);
    // Opens the menu over the control, half its height in from the left edge. A control with left
    // 100, top 40 and bottom 60 gives the point (110, 50).
    at.x = r.left + (r.bottom - r.top) / 2;
    at.y = (r.top + r.bottom) / 2;
  }
  const UINT command =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, control, nullptr));
  // Destroying the bar also destroys its submenu, so menu must not be used after this.
  DestroyMenu(bar);
  // A dismissed menu still counts as handled; otherwise the caller would open the help next.
  if (command == 0) return 1;
  if (command == 901) {
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = GetDlgCtrlID(control);
    help.hItemHandle = control;
    help.MousePos = at;
    SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    return 1;
  }
  if (command < 902 || command > 906) return 0;
  // Moves that change nothing, such as up on the first key, cause neither a store nor a rebuild.
  if (MyTab_ApplyCommand(block->pArrangement, Capacity(block), static_cast<int>(command), key)) {
    MyTab_SaveArrangement(context);
    block->dwFlags |= kMyTabRebuild;
  }
  return 1;
}

// With the My Tab marker set, the window is nested one level deeper: its parent is the page to
// mark as changed, and the property sheet is the root window. Otherwise the window is the page and
// its parent is the sheet.
LRESULT Page_NotifyChanged(HWND window, const PageContext* context) {
  const MyTabBlock* block = BlockOf(context);
  if (block && block->dwMarker == kMyTabMarker)
    return SendMessageW(GetAncestor(window, GA_ROOT), PSM_CHANGED, reinterpret_cast<WPARAM>(GetParent(window)), 0);
  return SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
}

int MyTab_SetModified(HWND, const PageContext* context, int value) {
  MyTabBlock* block = BlockOf(context);
  if (!block) return 0;
  block->bModified = value;
  return 1;
}

// Gives the open mode, the edit mode and the class of user (0 administrator, 1 other user, 2
// client). The first answer is cached in the block, and later calls return it without reading the
// record again.
void MyTab_GetAccessMode(const PageContext* context, BYTE* buffer, int length) {
  BYTE access[3] = {};
  MyTabBlock* block = BlockOf(context);
  if (block && block->pAccess) {
    std::memcpy(access, block->pAccess, 3);
  } else {
    HANDLE printer = Sheet_GetPrinterHandle(context);
    int cls = 1;
    if (Cmn_IsPrinterKeyMissing(printer) == 1) {
      cls = 2;
    } else {
      WCHAR name[260] = {};
      Cmn_GetPrinterName(printer, name, 260);
      PRINTER_DEFAULTSW wanted{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
      HANDLE admin = nullptr;
      // Opening the printer with administer rights is the test itself; the handle is closed at
      // once.
      if (name[0] && OpenPrinterW(name, &admin, &wanted)) {
        ClosePrinter(admin);
        cls = 0;
      }
    }
    // The model's modes as this sheet's record makes them.
    if (const CmnDevCap* cap = Cap()) {
      const MyTabModes modes = MyTab_EffectiveModes(cap, Sheet_GetDeviceOptions(context));
      access[0] = modes.open[cls];
      access[1] = modes.edit[cls];
    }
    access[2] = static_cast<BYTE>(cls);
    // When the allocation fails the answer is still returned, and the next call works it out
    // again.
    if (block && (block->pAccess = static_cast<BYTE*>(GlobalAlloc(GPTR, 3)))) std::memcpy(block->pAccess, access, 3);
  }
  for (int i = 0; buffer && i < length && i < 3; ++i) buffer[i] = access[i];
}

// Sharing sets the client's edit mode to 0 in MyTab_ApplyAdminSetting; this check gives editing
// back to a client when the record allows it and the printer can be opened for use.
int MyTab_IsSharedEditClient(const PageContext* context) {
  const CmnDevCap* cap = Cap();
  const DevOption* dev = Sheet_GetDeviceOptions(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (!cap || !cap->bCapMyTab_Management || !dev || !dev->MT_MngShare || !dev->MT_MngEdit) return 0;
  WCHAR name[260] = {};
  if (!Cmn_GetPrinterName(printer, name, 260) || !Prn_CanOpenForUse(name)) return 0;
  return Cmn_IsPrinterKeyMissing(printer) == 1 ? 1 : 0;
}

bool MyTab_CanEdit(const PageContext* context) {
  BYTE access[3] = {};
  MyTab_GetAccessMode(context, access, 3);
  const BYTE open = access[0], edit = access[1];
  // Where My Tab stands beside the other pages, edit mode 1 or 2 is enough; where it stands alone,
  // 2 is needed. Open 2 with edit 1 is therefore left to the shared-client check.
  if ((open == 1 && (edit == 1 || edit == 2)) || (open == 2 && edit == 2) || open > 2) return true;
  return MyTab_IsSharedEditClient(context) == 1;
}

void MyTab_LoadDefaultArrangement(const PageContext*, MyTabBlock* block) {
  ModelContext* ctx = Ctx_Current();
  if (!block || !block->pArrangement || !ctx) return;
  char16_t path[MAX_PATH];
  if (!Qmd_PathBesideModule(Module_GetDialogResModule(), u"VORDEX_D.QMD", path, MAX_PATH)) return;
  char16_t model[64];
  std::memcpy(model, ctx->instanceName, sizeof model);
  model[63] = 0;
  QmdFile* file = Qmd_OpenWhole(path, model, QmdShape::kNodes, nullptr);
  if (!file) return;
  // Writes straight into the block's buffer, which keeps its content when the model names no
  // default. The file must stay open until this returns.
  MyTab_DefaultArrangementFrom(file, block->pArrangement, Capacity(block));
  Qmd_Close(file);
}

void MyTab_LoadArrangement(const PageContext* context) {
  MyTabBlock* block = BlockOf(context);
  const size_t capacity = Capacity(block);
  if (!block || !capacity) return;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  DWORD size = 0;
  // The printer's shared list comes first, then the user's own, then the model's default. If the
  // shared list cannot be read, the user's takes its place.
  int32_t* stored = SharedArrangement(context) ? MyTab_ReadPrinterValue(printer, &size, kMyTabData) : nullptr;
  if (!stored) stored = MyTab_ReadUserData(printer, &size, kMyTabData);
  if (stored) {
    // A stored list longer than the room the model's groups need is cut.
    MyTab_CopyArrangement(block->pArrangement, capacity, stored, size / sizeof(int32_t));
    MyTab_FreeList(stored);
    return;
  }
  MyTab_LoadDefaultArrangement(context, block);
}

void MyTab_SaveArrangement(const PageContext* context) {
  MyTabBlock* block = BlockOf(context);
  const size_t capacity = Capacity(block);
  if (!block || !capacity) return;
  size_t n = 0;
  while (n < capacity && block->pArrangement[n] != 0) ++n;
  if (n == capacity) return;  // no end mark: not an arrangement
  HANDLE printer = Sheet_GetPrinterHandle(context);
  // The end mark is stored too: {1063, -1, 1779, 0} has n = 3 and takes 16 bytes.
  const DWORD bytes = static_cast<DWORD>((n + 1) * sizeof(int32_t));
  // The user's copy is written even when the arrangement is shared, because MyTab_SaveAdminSetting
  // takes the printer's list from it.
  MyTab_WriteUserData(printer, block->pArrangement, bytes, kMyTabData);
  if (SharedArrangement(context)) MyTab_WritePrinterValue(printer, block->pArrangement, bytes, kMyTabData);
}
