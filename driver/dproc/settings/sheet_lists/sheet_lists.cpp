/*
 * Loads the lists a printer's property sheet edits (overlays, watermarks, per-page lists, profiles
 * and the stored user identity) into one work area shared by the sheet's pages, writes them back
 * on apply and frees them again. PageHook_SheetLists drives this from dialog messages:
 * WM_INITDIALOG loads, PSN_APPLY saves and WM_DESTROY frees. The overlay, watermark and per-page
 * loaders skip what the work area already holds, so several pages can run them in turn. The
 * setters for overlays and watermarks change lists already loaded, in memory, so a load must come
 * first and a save must follow to store the result.
 */
#include "sheet_lists/sheet_lists.h"

#include <cstring>
#include <string>
#include <vector>

#include "context/model_context.h"
#include "edit_limits/edit_limits.h"
#include "fixups/fixups.h"
#include "font_faces/font_list.h"
#include "locale_defaults/locale_defaults.h"
#include "middle_server/middle_server.h"
#include "model_defaults/model_defaults.h"
#include "option_host/option_host.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/msg_box.h"
#include "paper/index_paper.h"
#include "per_page/per_page_lists.h"
#include "profile_list/profile_list.h"
#include "sheet/sheet.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

namespace {

// Zero-initialised, so the callback is null until SheetLists_SetServices runs; until then
// UsesExternalServerAuth answers false.
SheetListServices g_services{};

// What every operation needs of the sheet; `ok` is false without a model,
// a printer or a work area.
struct Sheet {
  // The handles and pointers are fetched before the check, so some members can be set although ok
  // is false. Callers test ok before using the rest; on the early return cap, table and the name
  // buffers keep their empty initial values.
  explicit Sheet(const PageContext* context) : context(context) {
    ctx = Ctx_Current();
    work = Sheet_GetWorkArea(context);
    printer = Sheet_GetPrinterHandle(context);
    dev = Sheet_GetPrivateDevMode(context);
    devOption = Sheet_GetDeviceOptions(context);
    if (!ctx || !work || !printer || printer == INVALID_HANDLE_VALUE) return;
    cap = ctx->devCap;
    table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
    // Copies 255 of the 256 characters; the last one stays zero from the member initialiser, so
    // the text is terminated whatever the source holds.
    std::memcpy(vendor, ctx->vendorKeyName, sizeof vendor - sizeof vendor[0]);
    ok = true;
    names = Cmn_GetPrinterName(printer, name, MAX_PATH) && Cmn_GetDriverName(printer, driver, MAX_PATH);
  }
  // Without capabilities this gives 0, which selects the device overlay list rather than the form
  // list.
  int OverlayKind() const { return cap ? cap->nCapOverlay_DlgType : 0; }
  bool UsesExternalServerAuth() const {
    return g_services.usesExternalServerAuth &&
           g_services.usesExternalServerAuth(cap, devOption, table, work->nAuthUseEngine) != 0;
  }

  const PageContext* context;
  ModelContext* ctx = nullptr;
  PageWorkArea* work = nullptr;
  HANDLE printer = nullptr;
  // dev, devOption and cap can be null while ok is true, so the functions below test them before
  // reading through them.
  OEMDEV* dev = nullptr;
  DevOption* devOption = nullptr;
  const CmnDevCap* cap = nullptr;
  const DeviceOptionEntry* table = nullptr;
  WCHAR vendor[256] = {};
  WCHAR name[MAX_PATH] = {};
  WCHAR driver[MAX_PATH] = {};
  bool ok = false;
  // Kept apart from ok because much of the work goes by printer handle. Watermarks and identity
  // still load when the names cannot be read, while overlays and per-page lists are skipped.
  bool names = false;
};

// False means there is no key for the user's own data; private watermarks are then neither read
// nor written.
bool UserKey(const Sheet& s, WCHAR (&key)[kPrinterUserKeyChars]) {
  return Cmn_BuildPrinterUserKey(s.printer, s.vendor, key, kPrinterUserKeyChars) != 0;
}

// ---- Overlay list.
void LoadOverlayList(const Sheet& s) {
  PageWorkArea* w = s.work;
  if (!s.names) return;
  // Kinds 1 and 2 work with form files, other kinds with overlays held by the device. One call
  // opens at most one of the two lists.
  if (s.OverlayKind() == 1 || s.OverlayKind() == 2) {
    if (w->pFormList) return;
    FormList* list = Form_OpenList(s.vendor, s.name, s.driver, s.devOption);
    w->pFormList = list;
    // An overlay cannot stay switched on with nothing to choose from, so an opened but empty list
    // turns it off. A null list, where opening failed, leaves the setting as it was.
    if (list && !Form_FirstEntry(list) && s.dev && s.dev->bOverlay) {
      s.dev->bOverlay = 0;
      if (s.dev->nOverlay_Switch_op == 2) s.dev->nOverlay_Switch_op = 0;
    }
    return;
  }
  if (w->pDevOvlList) return;
  DevOvlList* list = DevOvl_OpenList(s.vendor, s.name, s.driver);
  w->pDevOvlList = list;
  if (list && !DevOvl_FirstEntry(list) && s.dev && s.dev->bOverlay) {
    s.dev->bOverlay = 0;
    // The overlay name goes together with the switch, or the settings would still name an overlay
    // the list does not have.
    std::memset(s.dev->szOvlFname_PS, 0, sizeof s.dev->szOvlFname_PS);
    if (!Sheet_IsUICoreSheet(s.context)) Sheet_NotifyHostItem(s.context, 6);
  }
}

// ---- Watermarks.  The blocks are the settings image's, as the pages that
// release them expect.
WatermarkRecord* CopyRecords(const WatermarkRecord* from, DWORD count, LONG capacity, LONG* kept) {
  // Allocates the full capacity rather than count, so SetWatermarks can later fill the same block
  // without reallocating. The block passes to the work area, and SheetLists_FreeWatermarks
  // releases it.
  auto* block = static_cast<WatermarkRecord*>(SetImage_AllocArray(static_cast<DWORD>(capacity), sizeof(WatermarkRecord)));
  *kept = 0;
  if (!block) return nullptr;
  // The comparison is made unsigned, before narrowing, so a huge stored count is cut to capacity
  // instead of turning negative. With capacity 30, a count of 12 keeps 12 and a count of 40 keeps
  // 30.
  const LONG n = count < static_cast<DWORD>(capacity) ? static_cast<LONG>(count) : capacity;
  for (LONG i = 0; i < n; ++i) {
    block[i] = from[i];
    Font_EnsureDisplayFace(&block[i]);
  }
  *kept = n;
  return block;
}

void LoadWatermarks(const Sheet& s) {
  SheetWatermarks& w = s.work->watermarks;
  // When just some of the blocks are missing, those alone are rebuilt below and the others keep
  // the edits made in them.
  if (w.pPublic && w.pPrivate && w.pOrder) return;
  SettingsImage image{};
  WCHAR key[kPrinterUserKeyChars] = {};
  const bool haveKey = UserKey(s, key);
  WMark_ReadPublic(s.printer, &image);
  if (haveKey) WMark_ReadPrivate(key, &image);
  LONG n = 0;
  if (!w.pPublic) {
    // With no stored records the count passed is 0, yet a block is still allocated. It has to
    // exist, because Page_SetPublicWatermarks does nothing without one.
    WatermarkRecord* block = CopyRecords(image.publicWmk, image.publicWmk ? image.publicCount : 0,
                                         kSheetPublicWatermarks, &n);
    w.pPublic = block, w.nPublic = n;
  }
  if (!w.pPrivate) {
    WatermarkRecord* block = CopyRecords(image.privateWmk, image.privateWmk ? image.privateCount : 0,
                                         kSheetPrivateWatermarks, &n);
    w.pPrivate = block, w.nPrivate = n;
  }
  if (!w.pOrder) {
    // The order names only watermarks the sheet holds.
    SettingsImage shown{};
    // Borrows the work area's blocks, which is why shown.order alone is freed below and
    // SetImage_Clear is not called on shown.
    shown.publicWmk = w.pPublic, shown.publicCount = w.pPublic ? static_cast<DWORD>(w.nPublic) : 0;
    shown.privateWmk = w.pPrivate, shown.privateCount = w.pPrivate ? static_cast<DWORD>(w.nPrivate) : 0;
    WMark_ReadOrder(haveKey ? key : u"", &shown);
    auto* block = static_cast<WmkListEntry*>(SetImage_AllocArray(kSheetWatermarkOrder, sizeof(WmkListEntry)));
    LONG count = 0;
    if (block && shown.order) {
      count = shown.orderCount < static_cast<DWORD>(kSheetWatermarkOrder) ? static_cast<LONG>(shown.orderCount)
                                                                           : kSheetWatermarkOrder;
      std::memcpy(block, shown.order, size_t(count) * sizeof(WmkListEntry));
    }
    SetImage_Free(shown.order);
    w.pOrder = block, w.nOrder = block ? count : 0;
  }
  SetImage_Clear(&image);
}

// The public list goes back with the records the sheet does not show
// (beyond its 30) kept after it.
void SavePublicWatermarks(const Sheet& s) {
  const SheetWatermarks& w = s.work->watermarks;
  if (!w.pPublic) return;
  // This return skips the public list alone; SaveWatermarks goes on to write the private list and
  // the order under the user's key.
  if (Sheet_IsDocumentSheet(s.context) && Cmn_IsPrinterKeyMissing(s.printer)) return;
  std::vector<WatermarkRecord> list(w.pPublic, w.pPublic + (w.nPublic > 0 ? w.nPublic : 0));
  SettingsImage stored{};
  // The hidden records are read afresh from the store at save time. If 34 are stored and the user
  // cut the 30 shown ones to 5, records 30 to 33 are appended and 9 are written.
  if (WMark_ReadPublic(s.printer, &stored) && stored.publicWmk)
    for (DWORD i = kSheetPublicWatermarks; i < stored.publicCount; ++i) list.push_back(stored.publicWmk[i]);
  SetImage_Clear(&stored);
  // Written with the printer opened for administration; without that
  // access nothing is written.
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!s.names || !OpenPrinterW(const_cast<LPWSTR>(s.name), &admin, &access)) return;
  WMark_WritePublic(admin, list.data(), static_cast<DWORD>(list.size()));
  ClosePrinter(admin);
}

void SaveWatermarks(const Sheet& s) {
  const SheetWatermarks& w = s.work->watermarks;
  SavePublicWatermarks(s);
  WCHAR key[kPrinterUserKeyChars] = {};
  if (!UserKey(s, key)) return;
  // A block with a count of 0 is still written, which is how deleting the last watermark reaches
  // the store. A null block was not loaded, so the stored list is left alone.
  if (w.pPrivate) WMark_WritePrivate(key, w.pPrivate, w.nPrivate > 0 ? static_cast<DWORD>(w.nPrivate) : 0);
  // Guards the cast below, but checks the size alone: whoever changes one of the two structs must
  // keep the field order and types of the other in step.
  static_assert(sizeof(WmkListEntry) == sizeof(WatermarkOrderEntry));
  if (w.pOrder)
    WMark_WriteOrder(key, reinterpret_cast<const WatermarkOrderEntry*>(w.pOrder),
                     w.nOrder > 0 ? static_cast<DWORD>(w.nOrder) : 0);
}

// ---- Per-page lists.
void LoadPerPageLists(const Sheet& s) {
  if (!s.names) return;
  for (int n = 1; n <= kPerPageListCount; ++n) {
    // List numbers run from 1, array slots from 0. A filled slot is kept, so another page's load
    // does not discard edits.
    if (s.work->apPerPageList[n - 1]) continue;
    PerPageList* list = PerPageList_LoadCurrentUser(s.vendor, s.name, s.driver, n, 0);
    // A list that comes back without a name gets the default record for its number.
    if (list && !list->name[0]) Paper_GetDefaultRecord(list, n);
    s.work->apPerPageList[n - 1] = list;
  }
}

// ---- Stored identity.
void ApplyStoredIdentity(const Sheet& s) {
  // Leaves bUserStoreLoaded unset, so a later call can try again once there is a private devmode.
  if (!s.dev) return;
  const int external = s.UsesExternalServerAuth() ? 1 : 0;
  int loginUsed = 0;
  // Over the sheet's own values: what the store lacks keeps what the job
  // brought.
  UserStore_LoadOver(s.printer, s.vendor, s.dev, external, s.cap ? s.cap->bCapUseDefaultLoginUserName : 0,
                     &loginUsed, s.cap, s.devOption, s.table);
  // A user name taken from the login must pass the same limit as a typed recipient name. One that
  // fails is cleared whole, not shortened, since a cut name could be another user's.
  if (loginUsed == 1) {
    // The check runs on a copy with a forced terminator at index 80, so it stays within the buffer
    // even if the field is full.
    WCHAR user[81];
    std::memcpy(user, s.dev->szUserNameW, sizeof user);
    user[80] = 0;
    if (!TBLimit_CheckString("RecipientUserName", user, 80))
      std::memset(s.dev->szUserNameW, 0, sizeof s.dev->szUserNameW);
  }
  // Keeps a later page's load from putting the stored identity over what the user has typed since.
  s.work->bUserStoreLoaded = 1u;
}

void LoadMiddleServer(const Sheet& s) {
  PageWorkArea* w = s.work;
  if (!w->bInterimCopied) {
    BYTE record[kInterimUISize];
    if (s.cap && s.cap->bCapInterimAuthenticSetting && MidSrv_ReadInterimUI(s.printer, s.vendor, record)) {
      std::memcpy(w->abInterimUI, record, sizeof record);
      MidSrv_WriteInterimUITmp(s.printer, s.vendor, record);
    }
    // Set even when the printer lacks the capability or the read failed, so the record is fetched
    // once per work area and later loads do not overwrite edits to it.
    w->bInterimCopied = 1;
  }
  DWORD count = 0;
  MidSrv_ReadUpdateCount(s.printer, s.vendor, &count);
  // Unlike the record, the count is refreshed on each load. Page_SaveSheetLists passes it to
  // MidSrv_WriteRecordsIfCount as the condition for its write.
  w->dwInterimUpdateCount = count;
}

// ---- Paths of imported forms.
std::u16string Upper(std::u16string s) {
  // Folds the letters a to z alone, independent of locale; accented letters must match exactly
  // when paths are compared.
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// An absolute drive path with "." and ".." resolved and "/" as "\"; empty
// for a network, device or relative path, or one that climbs above its root.
std::u16string Canonical(const WCHAR* path) {
  // Works on the text alone, so the file need not exist. For example, "c:/Forms/./a/../b.frm"
  // collects Forms and a, drops a at "..", adds b.frm and comes out as "C:\FORMS\B.FRM".
  if (!path) return {};
  std::u16string p(path);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  const bool drive = p.size() >= 3 && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')) &&
                     p[1] == u':' && p[2] == u'\\';
  if (!drive) return {};
  std::vector<std::u16string> parts;
  size_t at = 3;
  // After a trailing backslash, at equals the length; substr is still valid there and yields an
  // empty part, which is dropped.
  while (at <= p.size()) {
    size_t end = p.find(u'\\', at);
    if (end == std::u16string::npos) end = p.size();
    const std::u16string part = p.substr(at, end - at);
    if (part == u"..") {
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != u".") {
      // A part with a drive colon or a stream name is no plain file name.
      if (part.find(u':') != std::u16string::npos) return {};
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::u16string out = p.substr(0, 3);
  // The drive prefix already ends in a backslash, so separators go between parts and not before
  // the first.
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? u"\\" : u"") + parts[i];
  return Upper(out);
}

// Expects path already in canonical form and brings just the folder into it. An empty or relative
// folder contains nothing, and a folder does not count as lying inside itself.
bool Inside(const std::u16string& path, const WCHAR* folder) {
  std::u16string base = Canonical(folder);
  if (base.empty()) return false;
  // The closing backslash makes the match end at a folder boundary: without it "C:\FORMS2\X.FRM"
  // would count as inside "C:\FORMS". A drive root already has one.
  if (base.back() != u'\\') base.push_back(u'\\');
  return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The folders imported form paths may lie in: the shared form folder of the
// device options and the user's form folder.
void FormFolders(const Sheet& s, WCHAR (&shared)[261], WCHAR (&userFolder)[MAX_PATH]) {
  // Copies 260 characters and relies on the caller's zeroed buffer for the terminator. Without
  // device options the shared folder stays empty, and Inside then matches nothing against it.
  if (s.devOption) std::memcpy(shared, s.devOption->szSharedFormFolder, sizeof shared - sizeof shared[0]);
  Form_GetInitialDir(s.vendor, s.name, s.driver, userFolder, MAX_PATH);
}

void ReplaceForms(const Sheet& s, const FormListEntry* entries, int count) {
  FormList* list = s.work->pFormList;
  const bool sharing = s.cap && s.cap->bCapOverlay_Shared && s.devOption && s.devOption->Overlay_Shared;
  WCHAR shared[261] = {}, userFolder[MAX_PATH] = {};
  FormFolders(s, shared, userFolder);
  // Comes before the loop that adds paths, because that loop compares each path with the shared
  // entries and leaves out those already present.
  if (sharing) Form_ScanSharedFolder(list, shared);
  while (FormEntry* e = Form_FirstEntry(list)) Form_RemoveEntry(list, e);
  for (int i = 0; i < count; ++i) {
    WCHAR path[520];
    std::memcpy(path, entries[i].path, sizeof path);
    path[519] = 0;
    // A path outside both folders is dropped without a message, and the rest of the list is still
    // taken.
    if (!SheetLists_IsFormPathAllowed(path, userFolder, shared)) continue;
    bool skip = false;
    const std::u16string upper = Upper(path);
    for (FormEntry* e = Form_FirstSharedEntry(list); e && !skip; e = e->next)
      skip = e->path && Upper(e->path) == upper;
    // With sharing off, forms of the shared folder stay out of the own list.
    if (!skip && s.devOption && !s.devOption->Overlay_Shared && shared[0]) skip = Inside(Canonical(path), shared);
    if (!skip) Form_AddEntry(list, path);
  }
}

void ReplaceDeviceOverlays(const Sheet& s, const FormListEntry* entries, int count) {
  DevOvlList* list = s.work->pDevOvlList;
  while (DevOvlEntry* e = DevOvl_FirstEntry(list)) DevOvl_RemoveEntry(list, e);
  for (int i = 0; i < count; ++i) {
    char name[41];
    std::memcpy(name, entries[i].device.name, sizeof name);
    name[40] = 0;
    LONG resolution = 0;
    std::memcpy(&resolution, &entries[i].device.resolution, sizeof resolution);
    DevOvlEntry* added = DevOvl_AddEntry(list, name, resolution);
    // An overlay the list does not accept is passed over and the remaining ones are still added.
    if (!added) continue;
    std::memset(added->comment, 0, sizeof added->comment);
    std::memcpy(added->comment, entries[i].device.comment, 63);
    added->registered = 1;
  }
}

// Overwrites the block in place and needs one that was allocated at full capacity. Without a block
// the count stays as it was; old records past the new count remain in memory but are no longer
// counted.
void SetWatermarks(WatermarkRecord* block, LONG* count, LONG capacity, const WatermarkRecord* records, int n) {
  if (!block) return;
  const LONG take = n < 0 ? 0 : (n < capacity ? n : capacity);
  for (LONG i = 0; i < take; ++i) {
    block[i] = records[i];
    Font_EnsureDisplayFace(&block[i]);
  }
  *count = take;
}

// Copy protection through a connection from a system before Vista that
// spools EMF cannot be printed: the sheet starts with it off.
void ResetCopyProtectOnOldConnection(const Sheet& s) {
  if (!s.dev || !s.devOption || !s.cap || !Sheet_IsUICoreSheet(s.context)) return;
  if (!s.cap->bCapEMFSpool || !s.devOption->EMFSpool) return;
  if (s.cap->nCapCopyProtect != 2 && s.cap->nCapCopyProtect != 3) return;
  if (!s.dev->bCopyProtect || s.dev->nCSE_CopyProtectOp != 2) return;
  if (Cmn_IsVistaOrLater() || !Cmn_IsPrinterKeyMissing(s.printer)) return;
  // If no default devmode is available, copy protection still goes off and its operation keeps the
  // value 2.
  const OEMDEV* def = Sheet_InitDefaultPrivateDevMode(s.context);
  s.dev->bCopyProtect = 0;
  if (def) s.dev->nCSE_CopyProtectOp = def->nCSE_CopyProtectOp;
}

}  // namespace

// Belongs before the first load, because ApplyStoredIdentity already asks the callback which kind
// of authentication is in use.
void SheetLists_SetServices(const SheetListServices& services) { g_services = services; }

// Returns what FixSetting_Read reports, or 0 when the sheet lacks a model, printer or work area;
// the result says nothing about the lists.
int Page_LoadSheetLists(const PageContext* context) {
  Sheet s(context);
  if (!s.ok) return 0;
  LoadOverlayList(s);
  LoadWatermarks(s);
  LoadPerPageLists(s);
  ProfList_LoadSheetLists(s.printer, s.work);
  if (!s.work->bUserStoreLoaded) ApplyStoredIdentity(s);
  LoadMiddleServer(s);
  ResetCopyProtectOnOldConnection(s);
  FixSettingRecord fix{};
  const int read = FixSetting_Read(s.printer, &fix);
  // Copied whatever the read returned. The record starts zeroed, so values from an earlier load do
  // not linger.
  std::memcpy(&s.work->fixSetting, &fix, sizeof fix);
  return read;
}

// Returns 0 when the interim record could not be stored and the user has been told. A result of 1
// also covers a sheet with nothing to save.
int Page_SaveSheetLists(const PageContext* context, HWND owner) {
  Sheet s(context);
  if (!s.ok) return 1;
  PageWorkArea* w = s.work;
  if (w->pFormList) Form_SaveList(w->pFormList);
  if (w->pDevOvlList) DevOvl_SaveList(w->pDevOvlList);
  SaveWatermarks(s);
  if (s.names)
    for (int n = 1; n <= kPerPageListCount; ++n)
      if (const auto* list = static_cast<const PerPageList*>(w->apPerPageList[n - 1]))
        PerPageList_SaveCurrentUser(s.vendor, s.name, s.driver, n, list);
  ProfList_StoreSheetLists(s.printer, w);
  if (s.dev) UserStore_Save(s.printer, s.vendor, s.dev, nullptr, s.cap && s.cap->bCapSingleSignOn == 1);
  // The interim record is written just for printers with that capability that use external server
  // authentication; otherwise the save ends here as done.
  if (!s.cap || !s.cap->bCapInterimAuthenticSetting || !s.UsesExternalServerAuth()) return 1;
  BYTE record[kInterimUISize];
  std::memcpy(record, w->abInterimUI, sizeof record);
  if (MidSrv_WriteRecordsIfCount(s.printer, s.vendor, w->dwInterimUpdateCount, record)) return 1;
  Msg_BoxInt(owner, 1, kMsgInterimNotSaved, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
  return 0;
}

// The null pointers and zero counts it leaves behind make the next LoadWatermarks build the blocks
// anew.
void SheetLists_FreeWatermarks(PageWorkArea* work) {
  if (!work) return;
  SheetWatermarks& wm = work->watermarks;
  SetImage_Free(wm.pPublic);
  SetImage_Free(wm.pPrivate);
  SetImage_Free(wm.pOrder);
  wm.pPublic = wm.pPrivate = nullptr;
  wm.pOrder = nullptr;
  wm.nPublic = wm.nPrivate = wm.nOrder = 0;
  // The font families the watermark dialog offers, enumerated once per sheet.
  if (wm.pFontList) FontList_Destroy(static_cast<FontList*>(wm.pFontList), 1);
  wm.pFontList = nullptr;
}

// Fetches the work area directly, so memory is released even when the printer or model is gone.
// Unsaved edits are lost. It leaves bUserStoreLoaded and bInterimCopied set, so a load that
// follows on the same work area does not read those again.
void Page_FreeSheetLists(const PageContext* context) {
  PageWorkArea* w = Sheet_GetWorkArea(context);
  if (!w) return;
  if (w->pFormList) Form_CloseList(w->pFormList);
  if (w->pDevOvlList) DevOvl_CloseList(w->pDevOvlList);
  w->pFormList = nullptr;
  w->pDevOvlList = nullptr;
  SheetLists_FreeWatermarks(w);
  for (size_t i = 0; i < sizeof w->apPerPageList / sizeof w->apPerPageList[0]; ++i) {
    PerPageList_Free(static_cast<PerPageList*>(w->apPerPageList[i]));
    w->apPerPageList[i] = nullptr;
  }
  ProfList_FreeSheetLists(w);
}

// Does nothing while bUserStoreLoaded is set, so a caller wanting a fresh read has to clear that
// flag first.
void Page_ReloadStoredIdentity(const PageContext* context) {
  Sheet s(context);
  if (s.ok && !s.work->bUserStoreLoaded) ApplyStoredIdentity(s);
}

// Applies the test ReplaceForms uses, so a page can learn beforehand whether a path would be kept.
// The user's folder is looked up by name, so without names the answer is no.
int Page_IsFormPathAllowed(const PageContext* context, const WCHAR* path) {
  Sheet s(context);
  if (!s.ok || !s.names) return 0;
  WCHAR shared[261] = {}, userFolder[MAX_PATH] = {};
  FormFolders(s, shared, userFolder);
  return SheetLists_IsFormPathAllowed(path, userFolder, shared);
}

// Both sides are compared in canonical form. With the user folder "C:\Forms",
// "c:/forms/x/../a.frm" is allowed, while "C:\Forms\..\a.frm" becomes "C:\A.FRM" and is refused.
int SheetLists_IsFormPathAllowed(const WCHAR* path, const WCHAR* userFolder, const WCHAR* sharedFolder) {
  const std::u16string p = Canonical(path);
  if (p.empty()) return 0;
  return (userFolder && Inside(p, userFolder)) || (sharedFolder && Inside(p, sharedFolder));
}

// Hands count back in every case, so the result does not tell how many entries were taken. A null
// array or negative count leaves the list alone; a count of 0 with a valid array empties it.
int Page_SetOverlayList(const PageContext* context, const FormListEntry* entries, int count) {
  Sheet s(context);
  if (!s.ok || !entries || count < 0) return count;
  if ((s.OverlayKind() == 1 || s.OverlayKind() == 2) && s.work->pFormList && s.names)
    ReplaceForms(s, entries, count);
  else if (s.OverlayKind() == 0 && s.work->pDevOvlList)
    ReplaceDeviceOverlays(s, entries, count);
  return count;
}

void Page_SetPublicWatermarks(const PageContext* context, const WatermarkRecord* records, int count) {
  PageWorkArea* w = Sheet_GetWorkArea(context);
  if (!w || !records) return;
  // Starts from the present count, so that writing it back changes nothing when there is no block.
  LONG n = w->watermarks.nPublic;
  SetWatermarks(w->watermarks.pPublic, &n, kSheetPublicWatermarks, records, count);
  w->watermarks.nPublic = n;
}

void Page_SetPrivateWatermarks(const PageContext* context, const WatermarkRecord* records, int count) {
  PageWorkArea* w = Sheet_GetWorkArea(context);
  if (!w || !records) return;
  LONG n = w->watermarks.nPrivate;
  SetWatermarks(w->watermarks.pPrivate, &n, kSheetPrivateWatermarks, records, count);
  w->watermarks.nPrivate = n;
}

// Keeps the given entries that name a watermark the sheet holds, then appends those left out. With
// public A and B, private C and the entries C, X, A, X is dropped and B added, giving C, A, B. Set
// the watermark lists first, since the names are checked against them.
void Page_SetWatermarkOrder(const PageContext* context, const WatermarkOrderEntry* entries, int count) {
  PageWorkArea* w = Sheet_GetWorkArea(context);
  if (!w || !w->watermarks.pOrder) return;
  SheetWatermarks& wm = w->watermarks;
  const LONG pub = wm.pPublic ? wm.nPublic : 0, priv = wm.pPrivate ? wm.nPrivate : 0;
  std::vector<WmkListEntry> order;
  for (int i = 0; entries && i < count && order.size() < size_t(kSheetWatermarkOrder); ++i) {
    WmkListEntry e;
    static_assert(sizeof e == sizeof entries[i]);
    std::memcpy(&e, &entries[i], sizeof e);
    const WatermarkRecord* list = e.kind ? wm.pPublic : wm.pPrivate;
    const LONG n = e.kind ? pub : priv;
    for (LONG r = 0; r < n; ++r)
      if (Wmk_IsSameName(&e, &list[r])) {
        order.push_back(e);
        break;
      }
  }
  if (order.size() < size_t(pub + priv)) {
    // Compares the kind as well as the name, so a public and a private watermark with the same
    // name each get their own entry.
    auto listed = [&](const WatermarkRecord& record, int32_t kind) {
      for (const WmkListEntry& e : order)
        if (e.kind == kind && Wmk_IsSameName(&e, &record)) return true;
      return false;
    };
    // Missing watermarks are appended public ones first, then private ones, while the order has
    // room.
    for (int32_t kind : {1, 0}) {
      const WatermarkRecord* list = kind ? wm.pPublic : wm.pPrivate;
      const LONG n = kind ? pub : priv;
      for (LONG r = 0; r < n && order.size() < size_t(kSheetWatermarkOrder); ++r) {
        if (listed(list[r], kind)) continue;
        WmkListEntry e{};
        Wmk_SetName(&e, &list[r], kind);
        order.push_back(e);
      }
    }
  }
  // Clears the whole block, allocated by LoadWatermarks at this capacity, so no entry of a longer
  // earlier order remains behind the new ones.
  std::memset(wm.pOrder, 0, size_t(kSheetWatermarkOrder) * sizeof(WmkListEntry));
  if (!order.empty()) std::memcpy(wm.pOrder, order.data(), order.size() * sizeof(WmkListEntry));
  wm.nOrder = static_cast<LONG>(order.size());
}

void Page_SetPerPageLists(const PageContext* context, PerPageList* const* lists) {
  PageWorkArea* w = Sheet_GetWorkArea(context);
  if (!w || !lists) return;
  for (int n = 0; n < kPerPageListCount; ++n) {
    if (!lists[n]) continue;
    // The copy is made before the old list is freed, so a failed copy keeps the old one. The
    // caller still owns the lists it passed in; a null slot leaves that list unchanged.
    PerPageList* copy = PerPageList_Clone(lists[n]);
    if (!copy) continue;
    PerPageList_Free(static_cast<PerPageList*>(w->apPerPageList[n]));
    w->apPerPageList[n] = copy;
  }
}

// At WM_INITDIALOG the context arrives in lParam; later messages read it from DWLP_USER. The hook
// does not store it there, so the page's own procedure has to.
INT_PTR PageHook_SheetLists(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Page_LoadSheetLists(reinterpret_cast<const PageContext*>(lParam));
      return 0;
    case WM_DESTROY:
      Page_FreeSheetLists(reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER)));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->code != static_cast<UINT>(PSN_APPLY)) return 0;
      const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
      PageWorkArea* w = Sheet_GetWorkArea(context);
      if (!w) return 0;
      // The first page that sees the apply stores for the whole sheet.
      HWND saver = w->hListsApplyPage;
      // The claim remains in the work area after the save, so on a later Apply the same page
      // stores again and the other pages still skip it.
      if (!saver) w->hListsApplyPage = saver = page;
      if (saver == page) Page_SaveSheetLists(context, page);
      return 0;
    }
    default:
      return 0;
  }
}
