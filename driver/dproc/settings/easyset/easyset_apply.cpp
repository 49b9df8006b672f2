/*
 * Puts stored favourites onto an open property sheet and works out which of them the sheet's
 * settings belong to. EasySet_LoadList builds the list, then EasySet_SelectFromSettings looks up
 * the entry recorded in the private settings, tests it with EasySet_MatchesSettings and hands a
 * match to EasySet_ApplyToSheet. Matching runs on copies and applying on the sheet's own settings;
 * both use the default entry's rules and the same corrections, so the two have to change together.
 * The state kept here is the table of list hooks, which applying consults for the lists a
 * favourite carries.
 */
#include "easyset/easyset_apply.h"

#include <errhandlingapi.h>
#include <winerror.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <vector>

#include "constraint/engine/cst_checks.h"
#include "context/model_context.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "paper_lists/public_paper.h"
#include "dialog_helpers/dialog_helpers.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "locale_defaults/locale_defaults.h"
#include "model_texts/system_texts.h"
#include "overlay_forms/overlay_forms.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_header.h"
#include "user_helpers/user_helpers.h"

namespace {

// Zeroed, so the hooks start null; EasySet_ApplyToSheet tests a hook before calling it and passes
// over the list whose hook is null.
EasySetSheetLists g_lists{};

struct DocFree {
  void operator()(SettingsDoc* doc) const { SetDoc_Free(doc); }
};
using DocPtr = std::unique_ptr<SettingsDoc, DocFree>;

// The header of a built default entry and the lookup in EasySet_SelectFromSettings both take the
// name from here, so they agree. The pointer goes into the current model context or to a literal,
// so callers must not free it.
const WCHAR* DefaultName() {
  ModelContext* ctx = Ctx_Current();
  return ctx && ctx->easySetDefaultName[0] ? ctx->easySetDefaultName : u"Default";
}

// The default entry's header: the model's default name, no comment, this
// printer's driver, built-in, no restore items, no icon.
void DefaultHeader(HANDLE printer, SettingsHeader* header) {
  SetIO_FillHeader(header, DefaultName(), nullptr, Prn_GetDriverName(printer), Lang_GetUiLanguageCode());
  header->locked = 1;
}


// The default entry's own rules, applied over settings its document was
// read into: the output method (secure print when the device fixes it and
// the administrator leaves it free, else the sheet default), the public-user
// choices (the sheet default when the device allows public users, else a
// named user), and the trays of models with custom media types.
void ApplyDefaultEntryRules(const PageContext* page, OEMDEV* s) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  const DevOption* device = Sheet_GetDeviceOptions(page);
  const auto* table = ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  const FixSettingRecord* fixed = work ? &work->fixSetting : nullptr;
  const OEMDEV* defaults = Sheet_InitDefaultPrivateDevMode(page);
  // Secure print needs all of this at once: the UI type, the model's capabilities, a device that
  // fixes it and no administrator setting on "OutputMethod". Otherwise the sheet default is taken,
  // and without one the document's own method stays.
  if (IsUITypeEnabled("_PRP_CONFIG_TYPE2") && cap && Opt_IsFixSecurePrintOutput(cap, device, table, fixed) == 1 &&
      !(fixed && FixSetting_IsFixed(fixed, "OutputMethod")))
    s->nOutputMethod = 3;
  else if (defaults)
    s->nOutputMethod = defaults->nOutputMethod;
  if (Opt_IsPublicUserAllowed(nullptr, device, table)) {
    if (defaults) {
      s->nUserType = defaults->nUserType;
      s->nMidSrvUserType = defaults->nMidSrvUserType;
    }
  } else {
    // Both user type fields are set together, as in the branch above, so that they don't disagree;
    // 1 is the named user.
    s->nUserType = s->nMidSrvUserType = 1;
  }
  if (cap && cap->bCapCustomMediaType) Cst_ValidateTraySettings(s, device);
}

// The corrections every settings block receives after a favourite was read
// into it.
void Correct(const PageContext* page, OEMDEV* s) {
  Fix_DevModeSettings(page, s);
  Wmk_SyncSelection(page, s);
  Sheet_FixListPositions(page, s);
}

// Follows the links to the end, so an empty list, whose first entry is null, counts 0.
int CountForms(const FormEntry* e) {
  int n = 0;
  for (; e; e = e->next) ++n;
  return n;
}

}  // namespace

// Copies the table, so the caller's struct may go away afterwards; the functions it points to must
// stay loaded while favourites can still be applied.
void EasySet_SetSheetLists(const EasySetSheetLists& hooks) { g_lists = hooks; }
const EasySetSheetLists& EasySet_SheetLists() { return g_lists; }

EasySetRecord* EasySet_LoadDefaultEasySet(HANDLE printer) {
  if (!printer || printer == INVALID_HANDLE_VALUE) return nullptr;
  DWORD type = 0, needed = 0;
  // With no buffer the call answers ERROR_MORE_DATA and puts the size in `needed`; another answer,
  // such as that for a missing value, means there is no entry to load.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultEasySet"), &type, nullptr, 0, &needed) !=
          ERROR_MORE_DATA ||
      needed == 0)
    return nullptr;
  std::vector<BYTE> text(needed);
  // This call sets `needed` to the bytes really read, and that count, not the buffer's size, goes
  // to the parser.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"DefaultEasySet"), &type, text.data(), needed, &needed) !=
          ERROR_SUCCESS ||
      needed > text.size())
    return nullptr;
  DocPtr doc(SetDoc_ParseBuffer(text.data(), needed));
  if (!doc) return nullptr;
  // The new header goes into the document before its text is taken, so the record's header and the
  // one inside its text say the same.
  EasySetRecord prefix{};
  DefaultHeader(printer, &prefix.header);
  if (!SetIO_WriteHeader(doc.get(), &prefix.header)) return nullptr;
  DWORD cb = 0;
  WCHAR* out = SetDoc_ToText(doc.get(), &cb);
  if (!out) return nullptr;
  EasySetRecord* r = EasySet_NewRecord(prefix, out, cb);
  SetDoc_FreeText(out);
  return r;
}

EasySetList* EasySet_LoadList(const PageContext* page, const WCHAR* vendor) {
  HANDLE printer = Sheet_GetPrinterHandle(page);
  WCHAR printerName[260] = {}, driverName[260] = {};
  Cmn_GetPrinterName(printer, printerName, 260);
  Cmn_GetDriverName(printer, driverName, 260);
  EasySetList* list = EasySet_CreateList();
  if (!list) return nullptr;

  EasySetRecord* def = EasySet_LoadDefaultEasySet(printer);
  if (!def) {
    // Without usable printer data the entry is built from the printer's default settings, or from
    // the model's when those can't be read.
    auto settings = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV{});
    ModelContext* ctx = Ctx_Current();
    if (settings && !Prn_ReadDefaultOEMDEV(printer, settings.get()) && ctx) *settings = ctx->defaultOEMDEV;
    const RestoreItems none{};
    if (settings) def = EasySet_BuildBlob(DefaultName(), nullptr, none, 1, 0, 0, printer, settings.get());
  }
  // This mark makes EasySet_MatchesSettings and EasySet_ApplyToSheet add the default entry's own
  // rules.
  if (def) def->isDefaultEntry = 1;
  // The list owns `def` only once the append succeeds, so a failure here frees both; further down,
  // freeing the list is enough.
  if (!def || !EasySet_Append(list, def, 0)) {
    EasySet_FreeBlob(def);
    EasySet_FreeList(list);
    return nullptr;
  }
  EasySet_ReadSharedList(printer, list);
  EasySet_ReadPersonalList(vendor, printerName, driverName, list);
  auto order = std::unique_ptr<EasySetOrderTable>(new (std::nothrow) EasySetOrderTable{});
  if (!order) {
    EasySet_FreeList(list);
    return nullptr;
  }
  EasySet_ReadOrder(vendor, printerName, driverName, order.get());
  // The order can be applied only when the default, shared and personal entries are all in the
  // list. Selecting follows with `verify` 1, so loading a list may change the sheet: a match is
  // applied again, a mismatch leaves nothing selected.
  EasySet_ApplyOrder(order.get(), list);
  EasySet_SelectFromSettings(page, list, 1);
  return list;
}

void EasySet_SelectFromSettings(const PageContext* page, EasySetList* list, int verify) {
  OEMDEV* s = Sheet_GetPrivateDevMode(page);
  if (!list || !s) return;
  const WCHAR* name = nullptr;
  int personal = 0;
  WCHAR stored[32];
  // The name in the settings may lack a terminator, so it is searched for through a copy cut to 31
  // characters and a zero.
  memcpy(stored, s->szEasySetName, sizeof stored);
  stored[31] = 0;
  switch (s->byEasySetKind) {
    case kEasySetKindDefault: name = DefaultName(); break;
    case kEasySetKindShared: name = stored; break;
    case kEasySetKindPersonal: name = stored, personal = 1; break;
    default: break;
  }
  // A kind without a case above, such as 3, leaves `name` null and nothing selected; an empty
  // stored name has the same result.
  list->selected = name && name[0] ? EasySet_Find(list, name, personal) : nullptr;
  // With `verify` 0 the entry is selected by kind and name alone and the sheet's settings are not
  // touched.
  if (!verify || !list->selected) return;
  if (EasySet_MatchesSettings(page, list->selected))
    EasySet_ApplyToSheet(list->selected, page);
  else
    list->selected = nullptr;
}

void EasySet_Reselect(EasySetList* list, const PageContext* page, int verify) {
  EasySet_SelectFromSettings(page, list, verify);
}

// Reads over what `settings` already holds, so the caller must pass a filled block: a field the
// read does not set keeps its value.
int EasySet_ReadSettingsInto(const PageContext* page, const EasySetRecord* entry, OEMDEV* settings) {
  if (!entry || !entry->text || !settings) return 0;
  DocPtr doc(SetDoc_ParseBuffer(entry->text, entry->header.dataSize));
  if (!doc) return 0;
  const PageWorkArea* work = page ? Sheet_GetWorkArea(page) : nullptr;
  const int ok = SetIO_ReadOEMDEV(doc.get(), settings, &entry->header.restoreItems, work ? &work->fixSetting : nullptr);
  if (ok) Correct(page, settings);
  return ok ? 1 : 0;
}

int EasySet_MatchesSettings(const PageContext* page, const EasySetRecord* entry) {
  const OEMDEV* s = Sheet_GetPrivateDevMode(page);
  if (!s || !entry) return 0;
  // Both copies start from the sheet's settings, so a field the entry does not set is equal in
  // both and can't cause a mismatch.
  auto a = std::make_unique<OEMDEV>(*s);
  auto b = std::make_unique<OEMDEV>(*s);
  if (!EasySet_ReadSettingsInto(page, entry, b.get())) return 0;
  // The default entry's own rules come after its document, as applying
  // puts them, so that an entry that applying would leave selected is
  // recognised.
  if (entry->isDefaultEntry) ApplyDefaultEntryRules(page, b.get());
  // `a` has had no corrections yet, and the default entry's rules may have changed `b` since its
  // own. Taking both through the same steps keeps a difference that the corrections level out from
  // counting as a mismatch.
  for (OEMDEV* x : {a.get(), b.get()}) {
    Fix_DevModeSettings(page, x);
    Wmk_SyncSelection(page, x);
    Sheet_FixListPositions(page, x);
    Fix_PunchNum(x);
  }
  // Compares the whole block byte by byte, so a field added to OEMDEV takes part without a change
  // here.
  return memcmp(a.get(), b.get(), sizeof(OEMDEV)) == 0 ? 1 : 0;
}

void EasySet_ApplyToSheet(const EasySetRecord* entry, const PageContext* page) {
  DEVMODEW* pub = Sheet_GetPublicDevMode(page);
  OEMDEV* s = Sheet_GetPrivateDevMode(page);
  HANDLE printer = Sheet_GetPrinterHandle(page);
  if (!entry || !s) return;
  WCHAR printerName[260] = {};
  Cmn_GetPrinterName(printer, printerName, 260);
  SettingsImage* image = EasySet_BlobToImage(printer, entry, s);
  // Without an image the work ends before the sheet's lists, the recorded kind and name and the
  // public settings are touched.
  if (!image) return;
  const RestoreItems& restore = entry->header.restoreItems;
  // The lists are replaced before Correct runs below, because its Sheet_FixListPositions checks
  // the chosen positions against the sheet's lists.
  if (restore.item[kRestorePerPage] && g_lists.replacePerPageLists) g_lists.replacePerPageLists(page, image->perPage);
  if (restore.item[kRestoreOverlay] && g_lists.replaceFormList)
    g_lists.replaceFormList(page, image->forms, image->formCount);
  if (restore.item[kRestoreWatermark]) {
    // Shared watermarks need the sharing item and a printer that can be opened as well; the
    // personal ones and the order need only the watermark item.
    if (restore.item[kRestoreSharing] && Prn_CanOpenForUse(printerName) && g_lists.replaceSharedWatermarks)
      g_lists.replaceSharedWatermarks(page, image->publicWmk, image->publicCount);
    if (g_lists.replacePersonalWatermarks)
      g_lists.replacePersonalWatermarks(page, image->privateWmk, image->privateCount);
    if (g_lists.replaceWatermarkOrder) g_lists.replaceWatermarkOrder(page, image->order, image->orderCount);
  }
  // Clearing the whole field first ends the name: 31 characters are copied at most and the 32nd
  // stays zero. The default entry leaves the name empty, since its kind alone leads
  // EasySet_SelectFromSettings to it.
  memset(s->szEasySetName, 0, sizeof s->szEasySetName);
  if (entry->isDefaultEntry) {
    s->byEasySetKind = kEasySetKindDefault;
    ApplyDefaultEntryRules(page, s);
  } else {
    s->byEasySetKind = entry->isPersonal ? kEasySetKindPersonal : kEasySetKindShared;
    memcpy(s->szEasySetName, entry->header.name, 31 * sizeof(WCHAR));
  }
  // The switch is settled before the corrections, and the public settings are updated last from
  // the finished private ones; earlier, they would miss what the corrections change.
  Ovl_FixSharedFolderSwitch(page, s);
  Correct(page, s);
  if (pub) DevMode_UpdatePublic(pub, s, nullptr, 0, printerName[0] ? printerName : nullptr);
  // The hooks were given pointers into the image, so it is deleted only after the last of them has
  // run.
  SetImage_Delete(image);
}

int Sheet_FixListPositions(const PageContext* page, OEMDEV* settings) {
  // A null page or null settings gives no work area; both flags below are then false and the
  // answer is 0.
  PageWorkArea* work = page && settings ? Sheet_GetWorkArea(page) : nullptr;
  // Lists the sheet has not loaded say nothing about the positions: a
  // sheet without them keeps the settings' choices rather than dropping
  // them as if the lists were empty.
  const bool formsLoaded = work && (work->pFormList || work->pDevOvlList);
  const bool watermarksLoaded =
      work && (work->watermarks.pPublic || work->watermarks.pPrivate || work->watermarks.nPublic ||
               work->watermarks.nPrivate);
  if (!formsLoaded && !watermarksLoaded) return 0;
  // Settings_FixListPositions takes forms and watermarks in one call, so a group that is not
  // loaded is corrected against a count of 0 and then put back from this copy.
  OEMDEV before = *settings;
  int forms = 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (work && cap && (cap->nCapOverlay_DlgType == 1 || cap->nCapOverlay_DlgType == 2)) {
    FormList* list = work->pFormList;
    if (list) {
      if (cap->bCapOverlay_Shared) {
        const DevOption* device = Sheet_GetDeviceOptions(page);
        if (device && device->OverlayShared == 1) {
          // An unreadable folder is not scanned, but shared entries already in the list still
          // count: 2 of them and 3 of the sheet's own make `forms` 5.
          if (Cmn_IsFolderReadable(device)) Form_ScanSharedFolder(list, device->szSharedFormFolder);
          forms += CountForms(Form_FirstSharedEntry(list));
        } else {
          // With sharing off the shared entries are cleared and add nothing to `forms`.
          Form_ClearSharedList(list);
        }
      }
      forms += CountForms(Form_FirstEntry(list));
    }
  } else if (work && work->pDevOvlList) {
    for (const DevOvlEntry* e = DevOvl_FirstEntry(work->pDevOvlList); e; e = e->next) ++forms;
  }
  const int shared = static_cast<int>(work->watermarks.nPublic);
  const int personal = static_cast<int>(work->watermarks.nPrivate);
  int reset = Settings_FixListPositions(forms, shared, personal, settings);
  if (!formsLoaded) {
    settings->bOverlay = before.bOverlay;
    settings->nFormListPos = before.nFormListPos;
    settings->nOverlay_Switch_op = before.nOverlay_Switch_op;
  }
  // The answer is dropped along with the position, as it came from watermark counts of 0.
  if (!watermarksLoaded) {
    settings->wWmkListPos = before.wWmkListPos;
    reset = 0;
  }
  return reset;
}

void Ovl_FixSharedFolderSwitch(const PageContext* page, OEMDEV* settings) {
  if (!settings || settings->nOverlay_Switch_op != 4) return;
  const DevOption* device = Sheet_GetDeviceOptions(page);
  const bool folder = device && device->OverlayShared == 1 && device->szSharedFormFolder[0];
  // `folder` is true only when there is a device record, so testing it first keeps the probe from
  // reading through a null `device`.
  if (!folder || !Cmn_CanCreateProbeFile(device->szSharedFormFolder)) settings->nOverlay_Switch_op = 1;
}
