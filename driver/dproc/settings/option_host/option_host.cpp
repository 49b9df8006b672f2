/*
 * Keeps the option items of the core driver's property sheet in step with the settings on the
 * driver's own pages. A Host finds the record behind a page, an item is looked up by its public id
 * or name, and SetItem changes it and reports it through DrvUpdateUISetting. The sync functions
 * translate the private settings into item names, while the two fix functions take back poster and
 * booklet settings that the host does not allow. Sheets of the UI core kind have no items touched
 * here, though their public duplex field is still kept up.
 */
#include "option_host/option_host.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "features/option_records.h"
#include "host/host.h"
#include "model_defaults/model_defaults.h"
#include "records/sheet_state.h"
#include "records/bounds.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// The free-memory item's selection by memory option value.
constexpr LONG kFreeMemTable[10] = {11534, 12582, 12582, 12582, 12582, 12582, 12582, 12582, 12582, 0};

constexpr WORD kFreeMemItemName = 400;
constexpr WORD kPosterBookletItemName = 419;

// Carries a string id in the low 16 bits of a pointer, the form Host_IsResourceName recognises.
// Such a pointer must never be read as text.
const WCHAR *ResourceName(WORD id) { return reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(id)); }

// The host record an operation on a page works on, with its interface and
// items present.
struct Host {
  OptionHostContext *h = nullptr;
  OPTITEM *items = nullptr;
  DWORD count = 0;
  // Leaves h null for a missing page or a UI core sheet. With h set, items may still be null,
  // which the find functions answer with null.
  explicit Host(const PageContext *page) {
    if (!page || Sheet_IsUICoreSheet(page)) return;
    h = Sheet_GetOptionHost(page);
    if (h && h->pCuiParam) {
      items = h->pCuiParam->pDrvOptItems;
      count = h->pCuiParam->cDrvOptItems;
    }
  }
  // Needs h to be set. Without the interface or its parameters the change stays in the item and is
  // not reported.
  void Update(OPTITEM *item, DWORD mode) const {
    if (h->pDriverUI && h->pPsParam) h->pDriverUI->DrvUpdateUISetting(h->pPsParam->poemuiobj, item, 0, mode);
  }
};

// Shows the item to the core driver while it takes the change, then hides
// it again.
template <typename Change>
void SetItem(const Host &host, OPTITEM *item, Change change) {
  if (!host.h || !item) return;
  change(item);
  // The order matters: the item must already hold its new value and be visible and marked as
  // changed when the update reads it. Afterwards it is hidden, whatever its state was before.
  item->Flags &= ~DWORD(OPTIF_HIDE);
  item->Flags |= OPTIF_CHANGED;
  host.Update(item, OEMCUIP_DOCPROP);
  item->Flags |= OPTIF_HIDE;
}

bool BeginsWith(const WCHAR *name, const WCHAR *prefix) {
  // A name shorter than the prefix fails at its terminator, so nothing behind it is read. An empty
  // prefix would match every name.
  for (; *prefix; ++name, ++prefix)
    if (*name != *prefix) return false;
  return true;
}


// Position of a keyword in the model's device-option table, or -1.
int DeviceOptionPosition(const DeviceOptionEntry *table, const char *keyword) {
  if (!table) return -1;
  int pos = 0;
  // The table ends at an empty keyword or after kMaxDeviceOptions entries. The position found
  // serves both as index into this table and as the option's number in DevOption_Choice.
  for (const DeviceOptionEntry *e = table; e->head.keyword[0] && pos < kMaxDeviceOptions; ++e, ++pos)
    if (Keyword_EqualsNoCaseN(e->head.keyword, keyword, sizeof e->head.keyword)) return pos;
  return -1;
}

// The keyword of value `index` of an option's value list, or null.
const char *ValueKeyword(const DeviceOptionEntry &entry, long index) {
  if (index < 0 || !entry.list) return nullptr;
  const auto *values = reinterpret_cast<const DeviceOptionValue *>(entry.list);
  // Walks up to the index instead of using it directly, so a stored value beyond the list, such as
  // 7 in a list of three, gives null and not a read past its end.
  for (long i = 0; values[i].head.keyword[0]; ++i)
    if (i == index) return values[i].head.keyword;
  return nullptr;
}

// Ties the start of an item's display name, loaded by string id, to the keyword of the option in
// the model's table.
struct InstallableOption {
  UINT stringId;
  const char *keyword;
};
// OpMemory must stay first: Host_MirrorInstalledOptions recognises the memory option by index 0
// and handles it differently from the rest.
constexpr InstallableOption kInstallable[] = {
    {9002, "OpMemory"},   {9950, "OpInTray1"},    {9951, "OpInTray2"}, {9952, "OpInTray3"},
    {9953, "OpInTray4"},  {9955, "OpInTray5"},    {9004, "OpDuplex"},  {9005, "OpManualFeed"},
    {9006, "OpHDD"},      {9062, "OpMemoryCard1"},
};

}  // namespace

// A null name counts as a resource name too, with id 0, so a caller that has ruled out resource
// names may read the text.
bool Host_IsResourceName(const WCHAR *name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

bool Host_NamesEqual(const WCHAR *a, const WCHAR *b) {
  bool ra = Host_IsResourceName(a), rb = Host_IsResourceName(b);
  // Two ids are compared by number; an id never equals a text.
  if (ra || rb)
    return ra && rb && (reinterpret_cast<ULONG_PTR>(a) & 0xFFFF) == (reinterpret_cast<ULONG_PTR>(b) & 0xFFFF);
  for (; *a == *b; ++a, ++b)
    if (!*a) return true;
  return false;
}

OPTITEM *Host_FindItemByPubId(OPTITEM *items, DWORD count, int id) {
  if (!items) return nullptr;
  // Public ids are one byte wide, so only the low byte counts: 265 would find the item with id 9.
  // The first match wins.
  BYTE want = static_cast<BYTE>(id & 0xFF);
  for (DWORD i = 0; i < count; ++i)
    if (items[i].DMPubID == want) return &items[i];
  return nullptr;
}

OPTITEM *Host_FindItemByName(OPTITEM *items, DWORD count, const WCHAR *name) {
  if (!items) return nullptr;
  for (DWORD i = 0; i < count; ++i)
    if (Host_NamesEqual(items[i].pName, name)) return &items[i];
  return nullptr;
}

void Host_SelectParamByData(OPTITEM *item, const WCHAR *key) {
  if (!item) return;
  // The first choice stays selected when no parameter matches the key. Callers that would rather
  // keep the present choice must check the key beforehand.
  item->Sel = 0;
  if (!item->pOptType || !item->pOptType->pOptParam) return;
  for (WORD i = 0; i < item->pOptType->Count; ++i) {
    // The key is compared with the parameter's data, which may be a text or a resource id.
    if (Host_NamesEqual(item->pOptType->pOptParam[i].pData, key)) {
      item->Sel = i;
      return;
    }
  }
}

// Does nothing when the sheet has no item of this id.
void Sheet_SetHostItemSel(const PageContext *page, int id, LONG sel) {
  Host host(page);
  SetItem(host, Host_FindItemByPubId(host.items, host.count, id), [&](OPTITEM *i) { i->Sel = sel; });
}

void Sheet_SetHostItemSelByValue(const PageContext *page, int id, const WCHAR *key) {
  Host host(page);
  SetItem(host, Host_FindItemByPubId(host.items, host.count, id), [&](OPTITEM *i) { Host_SelectParamByData(i, key); });
}

// Finds the item by its name, which may be a string id wrapped by ResourceName, for items that are
// not reached by a public id.
void Sheet_SetHostItemSelById(const PageContext *page, const WCHAR *name, LONG sel) {
  Host host(page);
  SetItem(host, Host_FindItemByName(host.items, host.count, name), [&](OPTITEM *i) { i->Sel = sel; });
}

void Sheet_SetHostItemLast(const PageContext *page, int id) {
  Host host(page);
  SetItem(host, Host_FindItemByPubId(host.items, host.count, id), [&](OPTITEM *i) {
    // With five choices this selects index 4; an item without choices gets 0.
    i->Sel = i->pOptType && i->pOptType->Count ? i->pOptType->Count - 1 : 0;
  });
}

void Sheet_SetHostItemChecked(const PageContext *page, int id, int checked) {
  Host host(page);
  SetItem(host, Host_FindItemByPubId(host.items, host.count, id), [&](OPTITEM *i) {
    // The check box beside an item has its own flag, so the item's selection stays as it is.
    if (checked) i->Flags |= OPTIF_ECB_CHECKED;
    else i->Flags &= ~DWORD(OPTIF_ECB_CHECKED);
  });
}

void Sheet_NotifyHostItem(const PageContext *page, WORD reason) {
  Host host(page);
  if (!host.h) return;
  // Lives on the stack, so the callback can use it only until it returns.
  HostApplyBlock block{host.h->hostValue1, 0, host.h->pPsParam, host.h->hostValue2, nullptr, nullptr};
  if (Sheet_GetHostKind(page) == kHostKindPrinter) {
    // Only a printer sheet has these to offer; for other kinds both stay null.
    block.devOption = Sheet_GetDeviceOptions(page);
    block.userNameArea = Sheet_GetUserNameArea(page);
  }
  CPSUICBPARAM param;
  memset(&param, 0, sizeof param);
  param.Reason = reason;
  param.UserData = reinterpret_cast<ULONG_PTR>(&block);
  // The callback is optional; the page is marked as changed without it as well.
  if (host.h->pCuiParam && host.h->pCuiParam->OEMCUIPCallback)
    host.h->pCuiParam->OEMCUIPCallback(&param, host.h->pCuiParam);
  if (Sheet_GetStateWord(page)) Sheet_MarkChanged(page);
}

// Value 0 gives 11534 and value 9 gives 0, which is a valid result; only -1 means that the table
// does not know the value.
LONG Host_FreeMemForValue(LONG value) { return value >= 0 && value <= 9 ? kFreeMemTable[value] : -1; }

// Shows the installed options of the device record in the host's items. Positions and display
// texts are prepared once, then each item is matched by the beginning of its name, since its full
// text may go on after the option's name.
void Host_MirrorInstalledOptions(const PageContext *page, const DevOption *devOption) {
  Host host(page);
  ModelContext *ctx = Ctx_Current();
  if (!host.h || !host.items || !devOption || !ctx) return;
  const auto *table = static_cast<const DeviceOptionEntry *>(ctx->deviceOptionTable);
  constexpr size_t kCount = sizeof kInstallable / sizeof kInstallable[0];
  int positions[kCount];
  WCHAR texts[kCount][32];
  HMODULE strings = Module_GetImageResModule();
  for (size_t t = 0; t < kCount; ++t) {
    positions[t] = DeviceOptionPosition(table, kInstallable[t].keyword);
    // Stays empty when the module or the string is missing, which takes the option out of the
    // matching.
    texts[t][0] = 0;
    if (strings) LoadStringW(strings, kInstallable[t].stringId, texts[t], 32);
    texts[t][31] = 0;
  }
  for (DWORD i = 0; i < host.count; ++i) {
    OPTITEM &item = host.items[i];
    // The resource check must come before the first character is read, because a name that is
    // really an id points to no text.
    if (item.Level != 2 || Host_IsResourceName(item.pName) || !item.pName[0]) continue;
    size_t t = 0;
    // An empty (unloaded) text would begin every name: it matches nothing.
    while (t < kCount && (!texts[t][0] || !BeginsWith(item.pName, texts[t]))) ++t;
    // Either the item is none of the known options or the model's table lacks the option; both
    // leave it alone.
    if (t == kCount || positions[t] < 0) continue;
    const long value = DevOption_Choice(*devOption, static_cast<size_t>(positions[t]));
    if (t == 0) {
      // The memory option carries its value; the free-memory items follow
      // it when the table knows the value.
      // Only a value the model's memory option offers reaches the item.
      if (!ValueKeyword(table[positions[t]], value)) continue;
      // The stored value is itself the index of the choice: value 3 selects choice 3, and the
      // free-memory items then get 12582.
      item.Sel = value;
      item.Flags |= OPTIF_CHANGED;
      host.Update(&item, OEMCUIP_PRNPROP);
      item.Flags |= OPTIF_HIDE;
      LONG freeMem = Host_FreeMemForValue(value);
      // A value above 9 has been set in the memory item, but the free-memory items keep what they
      // show.
      if (freeMem < 0) continue;
      // Goes through the whole list, since more than one item may carry this name.
      for (DWORD k = 0; k < host.count; ++k) {
        OPTITEM &mem = host.items[k];
        if (!Host_NamesEqual(mem.pName, ResourceName(kFreeMemItemName))) continue;
        mem.Sel = freeMem;
        mem.Flags |= OPTIF_CHANGED;
        host.Update(&mem, OEMCUIP_PRNPROP);
      }
      continue;
    }
    const char *name = ValueKeyword(table[positions[t]], value);
    if (!name) continue;  // the stored value names no option of the model
    // The other options are on or off: a value keyword beginning with "Ena" in any case, such as
    // "Enable", selects 1 and anything else 0.
    item.Sel = Keyword_EqualsNoCaseN(name, "Ena", 3) ? 1 : 0;
    item.Flags &= ~DWORD(OPTIF_HIDE);
    item.Flags |= OPTIF_CHANGED;
    host.Update(&item, OEMCUIP_PRNPROP);
    item.Flags |= OPTIF_HIDE;
  }
}

void Host_StoreFreeMem(const PageContext *page) {
  Host host(page);
  if (!host.h || !host.items) return;
  HANDLE printer = Sheet_GetPrinterHandle(page);
  for (DWORD i = 0; i < host.count; ++i) {
    if (!Host_NamesEqual(host.items[i].pName, ResourceName(kFreeMemItemName))) continue;
    // Copied into a DWORD because the registry value needs exactly four bytes. If several items
    // carry the name, the last one decides what stays stored.
    DWORD v = static_cast<DWORD>(host.items[i].Sel);
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"FreeMem"), REG_DWORD, reinterpret_cast<BYTE *>(&v), sizeof v);
  }
}

// The record stays with the host; the caller gets a pointer into it, or null when there is none.
OEMDEV *Host_GetPrivateDevMode(const OptionHostContext *host) {
  return host && host->pPsParam ? static_cast<OEMDEV *>(host->pPsParam->pOEMDM) : nullptr;
}

int32_t Host_AllowsPosterAndBooklet(const OptionHostContext *host) {
  if (!host || !host->pCuiParam) return 1;
  OPTITEM *item = Host_FindItemByName(host->pCuiParam->pDrvOptItems, host->pCuiParam->cDrvOptItems,
                                      ResourceName(kPosterBookletItemName));
  // Only a present item with selection 1 forbids poster and booklet. A missing host or a missing
  // item allows them.
  return item && item->Sel == 1 ? 0 : 1;
}

int32_t Sheet_AllowsPosterAndBooklet(const PageContext *page) {
  if (Sheet_IsUICoreSheet(page)) return 1;
  const int32_t kind = Sheet_GetHostKind(page);
  // Kinds other than document and printer get 0, even though a missing host record would be
  // answered with 1.
  if (kind != kHostKindDocument && kind != kHostKindPrinter) return 0;
  return Host_AllowsPosterAndBooklet(Sheet_GetOptionHost(page));
}

namespace {
struct HostInputs {
  bool rawOnly;
  bool allowed;
};
// The caller must have checked the host, as it is used here without a test. Below OS version code
// 1 the host's item is not asked and poster and booklet count as allowed.
HostInputs Inputs(const OptionHostContext *host) {
  HostInputs in{};
  in.rawOnly = host->pPsParam && Cmn_IsRawOnlyPrinter(host->pPsParam->hPrinter);
  in.allowed = Cmn_GetOSVersionCode() < 1 ? true : Host_AllowsPosterAndBooklet(host) != 0;
  return in;
}
}  // namespace

int32_t Host_FixPosterNup(const OptionHostContext *host) {
  OEMDEV *dm = Host_GetPrivateDevMode(host);
  ModelContext *ctx = Ctx_Current();
  if (!dm || !ctx) return 0;
  // Only these three values are treated as poster layouts; any other page layout is left alone.
  if (dm->nNup != 7 && dm->nNup != 8 && dm->nNup != 9) return 0;
  HostInputs in = Inputs(host);
  bool posterOff = !ctx->devCap || !ctx->devCap->bCapPoster;
  // The setting stays only when the model has poster printing, the host allows it and the printer
  // is not raw-only. An nNup of 8 on a raw-only printer therefore goes back to the model's
  // default.
  if (!posterOff && in.allowed && !in.rawOnly) return 0;
  dm->nNup = ctx->defaultOEMDEV.nNup;
  // 1 tells the caller that the private settings were changed.
  return 1;
}

int32_t Host_FixBooklet(const OptionHostContext *host) {
  OEMDEV *dm = Host_GetPrivateDevMode(host);
  ModelContext *ctx = Ctx_Current();
  // Without booklet printing, duplex values 3 and 4 are no booklet on this model;
  // Host_SyncDuplexItem takes them as long edge.
  if (!dm || !ctx || !ctx->devCap || !ctx->devCap->bCapBookletPrint) return 0;
  if (dm->nDuplex != 3 && dm->nDuplex != 4) return 0;
  HostInputs in = Inputs(host);
  if (in.allowed && !in.rawOnly) return 0;
  dm->nDuplex = ctx->defaultOEMDEV.nDuplex;
  // The public field follows only when the default is simplex, which is 1 in both records; for
  // another default it keeps its value.
  if (dm->nDuplex == 1 && host->pCuiParam && host->pCuiParam->pPublicDM) host->pCuiParam->pPublicDM->dmDuplex = 1;
  return 1;
}

namespace {

// The display text of the entry with `value` of a capability list whose
// entries carry their own size, as a terminated text in `out`; false when
// none.
template <typename Entry>
bool DisplayOf(const Entry *list, LONG value, WCHAR (&out)[49]) {
  // Entries differ in length, so each step goes by the entry's own size. A size of 0 must end the
  // walk, or it would stay on the same entry for ever.
  for (const Entry *e = list; e && e->h.dwSize && e->h.szKeyword[0];
       e = reinterpret_cast<const Entry *>(reinterpret_cast<const BYTE *>(e) + e->h.dwSize)) {
    if (e->h.nValue != value) continue;
    size_t n = 0;
    // Stops at the end of the display field, which may be full and unterminated, and after 48
    // characters, leaving the last place for the terminator.
    for (; n < sizeof e->szDisplay / sizeof(WCHAR) && n < 48 && e->szDisplay[n]; ++n) out[n] = e->szDisplay[n];
    out[n] = 0;
    return true;
  }
  return false;
}

constexpr BYTE kItemOrientation = 1;   // DMPUB_ORIENTATION
constexpr BYTE kItemSource = 4;        // DMPUB_DEFSOURCE
constexpr BYTE kItemPaper = 9;         // DMPUB_FORMNAME
constexpr BYTE kItemMediaType = 12;    // DMPUB_MEDIATYPE
constexpr BYTE kItemDuplex = 7;        // DMPUB_DUPLEX
constexpr BYTE kItemNup = 16;          // DMPUB_NUP
constexpr WORD kNupOffName = 64865;    // one page per sheet
constexpr WORD kSimplexName = 9015, kLongEdgeName = 9016, kShortEdgeName = 9017;
constexpr WORD kPortraitName = 64753;
constexpr WORD kLandscapeName = 64754;

}  // namespace

void Host_SyncOptionItems(const PageContext *page) {
  if (!page || Sheet_IsUICoreSheet(page)) return;
  const OEMDEV *dm = Sheet_GetPrivateDevMode(page);
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  // Without the capability lists the values could not be turned into the display texts by which
  // the items are found.
  if (!dm || !cap) return;
  WCHAR text[49];
  // This size is not looked up by name: it is shown by the last choice of the paper item.
  if (dm->nPaperSize == 256)
    Sheet_SetHostItemLast(page, kItemPaper);
  else if (DisplayOf(cap->pPaperSize, dm->nPaperSize, text))
    Sheet_SetHostItemSelByValue(page, kItemPaper, text);
  // Every orientation other than 1 is shown as landscape.
  Sheet_SetHostItemSelByValue(page, kItemOrientation, ResourceName(dm->nOrientation == 1 ? kPortraitName : kLandscapeName));
  // A value missing from the model's list leaves the item as it is; passing an unknown text on
  // would select the first choice.
  if (DisplayOf(cap->pMediaType2, dm->nMediaType, text)) Sheet_SetHostItemSelByValue(page, kItemMediaType, text);
  if (DisplayOf(cap->pInTray, dm->nDefaultSource, text)) Sheet_SetHostItemSelByValue(page, kItemSource, text);
}

void Host_SyncNupItem(const PageContext *page) {
  if (!page || Sheet_IsUICoreSheet(page)) return;
  const OEMDEV *dm = Sheet_GetPrivateDevMode(page);
  if (!dm) return;
  WORD text = kNupOffName;
  if (dm->bNup) {
    // 0 stands for not found until the list names a text for this layout.
    text = 0;
    const auto *list = reinterpret_cast<const OptionTextExRecord *>(Ctx_GetNupOptionList(page));
    // Ends at an empty keyword, and after 64 entries at the latest.
    for (int i = 0; list && i < 64 && list[i].head.keyword[0]; ++i)
      if (list[i].head.value == dm->nNup) {
        // The low 16 bits of the entry's extra field are the string id that names the item's
        // choice.
        text = static_cast<uint16_t>(list[i].extra);
        break;
      }
    // An unknown layout leaves the item alone, where a failed selection would have fallen back to
    // the first choice.
    if (!text) return;
  }
  Sheet_SetHostItemSelByValue(page, kItemNup, ResourceName(text));
}

void Host_SyncDuplexItem(const PageContext *page) {
  PageWorkArea *work = page ? Sheet_GetWorkArea(page) : nullptr;
  // Under Excel, with this job control switched on, neither the host item nor the public duplex
  // field is touched.
  if (IsUITypeEnabled("OTHERTAB_ENABLE") && IsHostExcel() && work && work->nExcelJobCtrl) return;
  OEMDEV *oem = Sheet_GetPrivateDevMode(page);
  const ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  if (!oem) return;
  const int o = oem->nOrientation;
  WORD text = 0;
  // The order of the cases matters: simplex comes before all others, and the long-edge rules are
  // asked before the short-edge ones, so a setting that fits both is shown as long edge.
  if (oem->nDuplex == 1) {
    text = kSimplexName;
  } else if (((oem->nDuplex == 3 || oem->nDuplex == 4) && !(cap && cap->bCapBookletPrint)) ||
             (cap && cap->bCapAdhesiveBind && oem->bMusenToji)) {
    text = kLongEdgeName;
  } else if (Paper_IsDuplexLongEdge(cap, o, oem) || Paper_IsBookletLongEdge(cap, o, oem)) {
    text = kLongEdgeName;
  } else if (Paper_IsDuplexShortEdge(cap, o, oem) || Paper_IsBookletShortEdge(cap, o, oem)) {
    text = kShortEdgeName;
  }
  if (!Sheet_IsUICoreSheet(page)) {
    if (text) Sheet_SetHostItemSelByValue(page, kItemDuplex, ResourceName(text));
    else Sheet_SetHostItemSelByValue(page, kItemDuplex, u"");
  }
  // Done for UI core sheets as well. When no case above matched, dmDuplex keeps its value.
  if (DEVMODEW *pub = Sheet_GetPublicDevMode(page)) {
    if (text == kSimplexName) pub->dmDuplex = DMDUP_SIMPLEX;
    else if (text == kLongEdgeName) pub->dmDuplex = DMDUP_VERTICAL;
    else if (text == kShortEdgeName) pub->dmDuplex = DMDUP_HORIZONTAL;
  }
}
