#include "transfer/easyset_record.h"

#include <errhandlingapi.h>
#include <winerror.h>
#include <resourceapi.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "context/model_context.h"
#include "devmode_rules/public_update.h"
#include "fixups/fixups.h"
#include "model_texts/system_texts.h"
#include "overlay_forms/overlay_forms.h"
#include "paper/index_paper.h"
#include "records/packed_field.h"
#include "records/sheet_state.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"
#include "transfer/sections/section_dispatch.h"
#include "transfer/document/settings_doc.h"
#include "transfer/settings_transfer.h"
#include "transfer/sections/list_sections.h"
#include "transfer/transfer_store.h"

namespace {

std::mutex g_restoreLock;
RestoreItems g_restore = {{1, 1, 1, 1, 1, 1, 1, 1}};

EasySetRecord* MakeRecord(const EasySetRecord& prefix, const WCHAR* text, DWORD cb) {
  return EasySet_NewRecord(prefix, text, cb);
}

EasySetRecord* FromDoc(const EasySetRecord& prefix, SettingsDoc* doc) {
  DWORD cb = 0;
  WCHAR* text = SetDoc_ToText(doc, &cb);
  if (!text) return nullptr;
  EasySetRecord* r = MakeRecord(prefix, text, cb);
  SetDoc_FreeText(text);
  return r;
}

void CopyText(WCHAR* dst, DWORD cch, const WCHAR* src) {
  memset(dst, 0, cch * sizeof(WCHAR));
  for (DWORD i = 0; src && i + 1 < cch && src[i]; ++i) dst[i] = src[i];
}

// The header of a favourite read from a document, with the current restore
// choice and no lock or icon.
bool ReadHeaderForStore(SettingsDoc* doc, SettingsHeader* header) {
  memset(header, 0, sizeof *header);
  if (!SetIO_ReadHeader(doc, nullptr, header, nullptr)) return false;
  header->restoreItems = EasySet_GetRestoreChoice();
  header->locked = header->iconShown = header->iconNumber = 0;
  return true;
}

// An empty per-page list with the default record of its number `n` (1 to
// 10): the model's name for it and the model's default tab paper.
PerPageList* EmptyPerPageList(int n) {
  auto* l = static_cast<PerPageList*>(SetImage_AllocArray(1, sizeof(PerPageList)));
  if (l) Paper_GetDefaultRecord(l, n);
  return l;
}

// A copy the image owns of `count` records the sheet holds.
template <typename T>
bool CopyRecords(const T* from, LONG count, T** to, DWORD* got) {
  *to = nullptr;
  *got = 0;
  if (!from || count <= 0) return true;
  *to = static_cast<T*>(SetImage_AllocArray(static_cast<DWORD>(count), sizeof(T)));
  if (!*to) return false;
  memcpy(*to, from, size_t(count) * sizeof(T));
  *got = static_cast<DWORD>(count);
  return true;
}

// The watermark lists of a favourite made from an open sheet: as the sheet
// holds them, so that a watermark not yet applied goes with it; a list the
// sheet has not loaded comes from where it is stored.
bool GatherSheetWatermarks(const SheetWatermarks& w, HANDLE printer, const WCHAR* userKey, SettingsImage* image) {
  if (w.pPublic ? !CopyRecords(w.pPublic, w.nPublic, &image->publicWmk, &image->publicCount)
                : !WMark_ReadPublic(printer, image))
    return false;
  if (w.pPrivate ? !CopyRecords(w.pPrivate, w.nPrivate, &image->privateWmk, &image->privateCount)
                 : !WMark_ReadPrivate(userKey, image))
    return false;
  static_assert(sizeof(WmkListEntry) == sizeof(WatermarkOrderEntry));
  if (w.pOrder)
    return CopyRecords(reinterpret_cast<const WatermarkOrderEntry*>(w.pOrder), w.nOrder, &image->order,
                       &image->orderCount);
  return WMark_ReadOrder(userKey, image);
}

// A copy the image owns of a per-page list the sheet holds.
PerPageList* CopyPerPageList(const PerPageList& from) {
  if (from.count > kImageMaxListEntries || (from.count && !from.entries)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  auto* l = static_cast<PerPageList*>(SetImage_AllocArray(1, sizeof(PerPageList)));
  if (!l) return nullptr;
  memcpy(l->name, from.name, sizeof l->name);
  l->name[16] = 0;
  memcpy(l->tabPaper, from.tabPaper, sizeof l->tabPaper);
  if (from.count) {
    l->entries = static_cast<BYTE*>(SetImage_AllocArray(from.count, kPerPageEntrySize));
    if (!l->entries) {
      SetImage_Free(l);
      return nullptr;
    }
    memcpy(l->entries, from.entries, size_t(from.count) * kPerPageEntrySize);
    l->count = from.count;
  }
  return l;
}

// The lists of a favourite made outside a property sheet: the model's
// built-in watermarks and ten empty per-page lists.
bool GatherModelLists(SettingsImage* image) {
  for (int n = 0; n < kImagePerPageLists; ++n)
    if (!(image->perPage[n] = EmptyPerPageList(n + 1))) return false;
  ModelContext* ctx = Ctx_Current();
  const auto* builtins = ctx ? static_cast<const WatermarkRecord*>(Ctx_List(ctx, BL_BuiltInWatermarks)) : nullptr;
  DWORD n = 0;
  while (builtins && n < 20 && builtins[n].szWmkTitle[0]) ++n;
  if (!n) return true;
  image->publicWmk = static_cast<WatermarkRecord*>(SetImage_AllocArray(n, sizeof(WatermarkRecord)));
  if (!image->publicWmk) return false;
  memcpy(image->publicWmk, builtins, n * sizeof(WatermarkRecord));
  image->publicCount = n;
  return true;
}

// The overlay forms of a favourite made from an open sheet, as the sheet
// holds them: host forms by path (the shared folder's first, when the model
// shares forms, then the user's own), or the device overlays the user
// registered.  A list the sheet has not loaded comes from the user's store.
bool GatherSheetForms(const PageWorkArea& work, const WCHAR* userKey, SettingsImage* image) {
  const int mode = SetIO_OverlayMode();
  const bool hostForms = mode == 1 || mode == 2;
  if (hostForms ? !work.pFormList : !work.pDevOvlList) return Store_LoadForms(userKey, mode, image);
  const ModelContext* ctx = Ctx_Current();
  const bool shared = ctx && ctx->devCap && ctx->devCap->bCapOverlay_Shared;
  std::vector<const WCHAR*> paths;
  std::vector<const DevOvlEntry*> devices;
  if (hostForms) {
    if (shared)
      for (const FormEntry* e = Form_FirstSharedEntry(work.pFormList); e; e = e->next) paths.push_back(e->path);
    for (const FormEntry* e = Form_FirstEntry(work.pFormList); e; e = e->next) paths.push_back(e->path);
  } else {
    for (const DevOvlEntry* e = DevOvl_FirstEntry(work.pDevOvlList); e; e = e->next)
      if (e->registered) devices.push_back(e);
  }
  const size_t count = hostForms ? paths.size() : devices.size();
  if (!count) return true;
  if (count > kImageMaxListEntries) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  image->forms = static_cast<FormListEntry*>(SetImage_AllocArray(static_cast<DWORD>(count), sizeof(FormListEntry)));
  if (!image->forms) return false;
  for (size_t i = 0; i < count; ++i) {
    FormListEntry& f = image->forms[i];
    if (hostForms) {
      for (size_t n = 0; n < 519 && paths[i] && paths[i][n]; ++n) f.path[n] = paths[i][n];
      continue;
    }
    std::memcpy(f.device.name, devices[i]->name, 40);
    std::memcpy(f.device.comment, devices[i]->comment, 63);
    PackedRef<LONG>(&f.device.resolution) = devices[i]->location;  // an odd offset in the entry
  }
  image->formCount = static_cast<DWORD>(count);
  return true;
}

// The lists of a favourite made from an open property sheet: the per-page
// lists of its work area (what it has not loaded from the user's store),
// and the forms and watermarks from where the sheet keeps them.
bool GatherSheetLists(const PageContext* sheet, HANDLE printer, SettingsImage* image) {
  const PageWorkArea* work = Sheet_GetWorkArea(sheet);
  WCHAR printerName[260] = {}, userKey[1024] = {};
  if (!work || !printer || printer == INVALID_HANDLE_VALUE || !Cmn_GetPrinterName(printer, printerName, 260) ||
      !printerName[0] || !Store_PrinterUserKey(nullptr, printerName, userKey, 1024)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  Store_LoadPerPageLists(userKey, image);
  for (int n = 0; n < kImagePerPageLists; ++n) {
    PerPageList*& slot = image->perPage[n];
    if (const auto* held = static_cast<const PerPageList*>(work->apPerPageList[n])) {
      PerPageList* copy = CopyPerPageList(*held);
      if (!copy) return false;
      if (slot) SetImage_Free(slot->entries);
      SetImage_Free(slot);
      slot = copy;
    } else if (!slot && !(slot = EmptyPerPageList(n + 1))) {
      return false;
    }
  }
  Store_LoadProfileLists(printer, work, image);
  return GatherSheetForms(*work, userKey, image) && GatherSheetWatermarks(work->watermarks, printer, userKey, image);
}

}  // namespace

EasySetRecord* EasySet_NewRecord(const EasySetRecord& prefix, const void* text, DWORD cb) {
  auto* r = static_cast<EasySetRecord*>(calloc(1, sizeof(EasySetRecord) + cb));
  if (!r) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *r = prefix;
  r->text = reinterpret_cast<WCHAR*>(r + 1);
  r->header.dataSize = cb;
  if (cb) memcpy(r->text, text, cb);
  return r;
}

void EasySet_FreeBlob(EasySetRecord* record) { free(record); }

RestoreItems EasySet_GetRestoreChoice() {
  std::lock_guard<std::mutex> g(g_restoreLock);
  return g_restore;
}

void EasySet_SetRestoreChoice(const RestoreItems& items) {
  std::lock_guard<std::mutex> g(g_restoreLock);
  g_restore = items;
}

EasySetRecord* EasySet_BuildBlob(const WCHAR* name, const WCHAR* comment, const RestoreItems& restore, WORD locked,
                                 WORD iconShown, WORD iconNumber, HANDLE printer, OEMDEV* dev,
                                 const PageContext* sheet) {
  if (sheet) {
    if (!printer || printer == INVALID_HANDLE_VALUE) printer = Sheet_GetPrinterHandle(sheet);
    if (!dev) dev = Sheet_GetPrivateDevMode(sheet);
  }
  if (!dev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WCHAR driver[260] = {};
  DWORD need = 0;
  GetPrinterW(printer, 2, nullptr, 0, &need);
  if (need) {
    std::vector<BYTE> buf(need);
    if (GetPrinterW(printer, 2, buf.data(), need, &need)) {
      const WCHAR* d = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDriverName;
      CopyText(driver, 260, d);
    }
  }
  // A favourite carries the language code of the EasySet pieces (the
  // model's), which its default entry, the presets and an import compare.
  EasySetRecord prefix{};
  SetIO_FillHeader(&prefix.header, name, comment, driver, Lang_GetUiLanguageCode());
  prefix.header.restoreItems = restore;
  prefix.header.locked = locked;
  prefix.header.iconShown = iconShown;
  prefix.header.iconNumber = iconNumber;

  SettingsImage image{};
  memcpy(&image.header, &prefix.header, sizeof image.header);
  image.dev = dev;
  const bool ok = sheet ? GatherSheetLists(sheet, printer, &image) : GatherModelLists(&image);
  EasySetRecord* r = nullptr;
  SettingsDoc* doc = ok ? SetDoc_Create() : nullptr;
  if (doc && SetIO_WriteEasySetAll(doc, printer, &image)) r = FromDoc(prefix, doc);
  const DWORD error = GetLastError();
  SetDoc_Free(doc);
  SetImage_Clear(&image);
  if (!r) SetLastError(error);
  return r;
}

EasySetRecord* EasySet_ImportFile(const WCHAR* path, const WCHAR* newName, const WCHAR* newComment) {
  SettingsDoc* doc = path ? SetDoc_LoadAtMost(path, kEasySetFileMaxBytes) : nullptr;
  if (doc && SetDoc_HasBrokenLine(doc)) {
    SetDoc_Free(doc);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (!doc) return nullptr;
  EasySetRecord prefix{};
  EasySetRecord* r = nullptr;
  if (ReadHeaderForStore(doc, &prefix.header)) {
    if (newName) CopyText(prefix.header.name, 32, newName);
    if (newComment) CopyText(prefix.header.comment, 256, newComment);
    if (SetIO_WriteHeader(doc, &prefix.header)) r = FromDoc(prefix, doc);
  }
  SetDoc_Free(doc);
  return r;
}

EasySetRecord* EasySet_BlobFromDoc(SettingsDoc* doc) {
  if (!doc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EasySetRecord prefix{};
  if (!ReadHeaderForStore(doc, &prefix.header)) return nullptr;
  return FromDoc(prefix, doc);
}

EasySetRecord* EasySet_RebuildBlob(EasySetRecord* record) {
  if (!record || !record->text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SettingsDoc* doc = SetDoc_ParseBuffer(record->text, record->header.dataSize);
  if (!doc) return nullptr;
  EasySetRecord* r = nullptr;
  if (SetIO_WriteHeader(doc, &record->header)) r = FromDoc(*record, doc);
  SetDoc_Free(doc);
  if (r) EasySet_FreeBlob(record);
  return r;
}

SettingsImage* EasySet_BlobToImage(HANDLE printer, const EasySetRecord* record, OEMDEV* dev) {
  if (!record || !record->text || !dev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SettingsImage* image = SetImage_New();
  if (!image) return nullptr;
  memcpy(&image->header, &record->header, sizeof image->header);
  // The favourite is read into a copy of the private part: the caller's
  // settings change only when the whole favourite was read.
  auto copy = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV);
  SettingsDoc* doc = copy ? SetDoc_ParseBuffer(record->text, record->header.dataSize) : nullptr;
  if (!doc) {
    if (!copy) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    SetImage_Delete(image);
    return nullptr;
  }
  memcpy(copy.get(), dev, sizeof(OEMDEV));
  image->dev = copy.get();
  const int ok = SetIO_EasySetAll(0, doc, printer, image);
  const DWORD error = GetLastError();
  SetDoc_Free(doc);
  if (!ok) {
    SetImage_Delete(image);
    SetLastError(error);
    return nullptr;
  }
  // The colour settings follow the printer: a monochrome driver or a model
  // without a colour choice keeps its private part monochrome.
  WCHAR name[260] = {};
  Cmn_GetPrinterName(printer, name, 260);
  Prn_ApplyMonoDefaults(copy.get(), printer, name[0] ? name : nullptr);
  memcpy(dev, copy.get(), sizeof(OEMDEV));
  image->dev = dev;
  return image;
}

int EasySet_GetIconCount() {
  HMODULE images = Module_GetImageResModule();
  HBITMAP strip = images ? LoadBitmapW(images, MAKEINTRESOURCEW(480)) : nullptr;
  if (!strip) return 0;
  BITMAP bm{};
  const int got = GetObjectW(strip, sizeof bm, &bm);
  DeleteObject(strip);
  if (!got) return 0;
  return (bm.bmWidth > bm.bmHeight ? bm.bmWidth : bm.bmHeight) / 16;
}
