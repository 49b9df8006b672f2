#include "transfer/settings_transfer.h"

#include <errhandlingapi.h>
#include <winerror.h>
#include <winnls.h>
#include <winspool.h>
#include <winuser.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "features/vocabulary.h"
#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/host_rules.h"
#include "devmode_rules/public_update.h"
#include "paper_lists/public_paper.h"
#include "model_texts/system_texts.h"
#include "mytab/mytab_store.h"
#include "page_framework/msg_box.h"
#include "qmd/qmd_file.h"
#include "records/devmode.h"
#include "records/prndev.h"
#include "transfer/sections/device_sections.h"
#include "transfer/sections/list_sections.h"
#include "transfer/sections/section_dispatch.h"
#include "transfer/document/settings_doc.h"
#include "transfer/import_fit.h"
#include "transfer/transfer_session.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"
#include "user_store/user_store.h"

using xfer::Session;

namespace {

// ---- Message texts: one process-wide table in the module's static storage,
// guarded; a pointer handed out stays valid while the module is loaded.
// Entries 0 to 15 are the codes' texts, 16 the fallback, 17 and 18 the texts
// of a refused value (outside its range, not in its list), 19 that of a
// value taken as another, 21 that of a refused text, 22 that of a file whose
// lines do not end in CR LF; `refused` is the text naming the value the last
// import refused, `adjusted` the one naming the value it took as another,
// each empty when none.
constexpr int kFallback = 16, kRefusedRange = 17, kRefusedList = 18, kAdjusted = 19, kRefusedCheck = 20,
              kRefusedText = 21, kLineEnds = 22, kTexts = 23;
struct ErrorTable {
  std::mutex lock;
  char texts[kTexts][290] = {};
  bool set[kTexts] = {};
  char refused[290] = {};
  char adjusted[290] = {};
};
ErrorTable& Errors() {
  static ErrorTable t;
  return t;
}

int ErrorIndex(const char* key) {
  auto eq = Keyword_EqualsNoCase;
  char k[16];
  for (int i = 0; i < 16; ++i) {
    snprintf(k, sizeof k, "ERMSG_%02d", i);
    if (eq(key, k)) return i;
  }
  if (eq(key, "ERMSG_07_RANGE")) return kRefusedRange;
  if (eq(key, "ERMSG_07_LIST")) return kRefusedList;
  if (eq(key, "ERMSG_00_ADJUSTED")) return kAdjusted;
  if (eq(key, "ERMSG_07_CHECK")) return kRefusedCheck;
  if (eq(key, "ERMSG_07_TEXT")) return kRefusedText;
  if (eq(key, "ERMSG_07_LINES")) return kLineEnds;
  return eq(key, "ERMSG_XX") ? kFallback : -1;
}

const DevOption* ModelDefaultDevOption() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? &ctx->defaultDevOption : nullptr;
}

void ReadUserValues(Session& s) {
  s.image->excelJobCtrl = static_cast<DWORD>(Dm_GetUserExcelJobCtrl(s.handle, s.printer));
  s.image->authUseEngine =
      Store_ReadUserDword(s.userKey, nullptr, u"AuthUseEngine", static_cast<DWORD>(Ctx_AuthUseEngineDefault()));
}

}  // namespace

int ZUDEROV_CheckSettingsHeader(const SettingsHeader* header, const WCHAR* driverName) {
  return SetIO_CheckHeaderOfLanguage(header, driverName, Lang_GetUiLanguageCode());
}

int ZUDEROV_SettingExport_Impl(const char* printerName, const char* path) {
  Session s;
  if (!printerName || !path) return kXferCannotOpen;
  if (!s.Names(printerName, path)) return kXferFileNotWritten;
  if (!s.Open(0)) return kXferCannotOpen;
  if (int r = s.DevMode()) return r;
  if (!s.NewImage()) return kXferNoMemory;
  SetIO_FillHeader(&s.image->header, u"DD-SETTING", u"", s.driver, Lang_GetUiLanguageCode());
  UserStore_ReadOutputMethod(s.handle, Ctx_Current()->vendorKeyName, &s.oem->nOutputMethod, 1);
  if (PrnDev_GetDevOption(s.handle, &s.image->devOption, ModelDefaultDevOption()) != kPrnDevOk) return kXferBlockNotRead;
  Store_LoadPerPageLists(s.userKey, s.image);
  if (!Store_LoadForms(s.userKey, SetIO_OverlayMode(), s.image)) return kXferNoMemory;
  WMark_ReadPublic(s.handle, s.image);
  WMark_ReadPrivate(s.userKey, s.image);
  WMark_ReadOrder(s.userKey, s.image);
  Store_LoadProfileLists(s.handle, nullptr, s.image);
  Store_ReadCustomPaper(s.handle, s.image->customPaper);
  ReadUserValues(s);
  s.doc = SetDoc_Create();
  if (!s.doc) return kXferNoMemory;
  if (!SetIO_All(1, s.doc, s.handle, s.image)) return kXferFileNotWritten;
  if (!SetDoc_Save(s.doc, s.path)) return kXferFileNotWritten;
  // My Tab travels in sections of its own after the document; it does not
  // change the result.
  MyTab_ExportSettings(s.handle, s.printer, s.path, &s.image->devOption);
  return kXferOk;
}

int ZUDEROV_SettingImport_Impl(const char* printerName, const char* path) {
  Session s;
  if (!printerName || !path) return kXferCannotOpen;
  if (!s.Names(printerName, path)) return kXferFileNotRead;
  if (s.Open(PRINTER_ALL_ACCESS))
    s.full = true;
  else if (!s.Open(0))
    return kXferCannotOpen;
  if (int r = s.DevMode()) return r;
  if (!s.NewImage()) return kXferNoMemory;
  if (PrnDev_GetDevOption(s.handle, &s.image->devOption, ModelDefaultDevOption()) != kPrnDevOk) return kXferBlockNotRead;
  Store_ReadCustomPaper(s.handle, s.image->customPaper);
  ReadUserValues(s);
  // Nothing is written before the whole file has been read and accepted.
  const int read = s.ReadFile();
  Xfer_NoteRefusedValue(s.refused ? &s.refusedValue : nullptr, s.refusedSaying, s.refusedText, s.refusedKind);
  Xfer_NoteAdjustedValue(!read && s.adjusted ? &s.adjustedValue : nullptr);
  if (read) return read;

  SettingsImage* im = s.image;
  Store_WriteUserDword(s.userKey, nullptr, u"AuthUseEngine", im->authUseEngine);
  Store_SavePerPageLists(s.userKey, im);
  DWORD formsAdded = 0;
  Store_SaveForms(s.userKey, SetIO_OverlayMode(), im, &formsAdded);
  if (s.full) WMark_WritePublic(s.handle, im->publicWmk, im->publicWmk ? im->publicCount : 0);
  WMark_WritePrivate(s.userKey, im->privateWmk, im->privateWmk ? im->privateCount : 0);
  WMark_WriteOrder(s.userKey, im->order, im->order ? im->orderCount : 0);
  // Without full access the printer keeps its own public list.
  DWORD publicKept = im->publicCount;
  if (!s.full) {
    SettingsImage current{};
    WMark_ReadPublic(s.handle, &current);
    publicKept = current.publicCount;
    SetImage_Clear(&current);
  }
  Settings_FixListPositions(static_cast<int>(formsAdded), static_cast<int>(publicKept),
                            static_cast<int>(im->privateCount), s.oem);
  DevMode_UpdatePublic(s.dm(), s.oem, nullptr, 0, s.printer);
  MyTab_ImportSettings(s.handle, s.printer, s.path, &im->devOption);
  if (s.full) {
    if (PrnDev_SetDevOption(s.handle, &im->devOption) != kPrnDevOk) return kXferBlockNotWritten;
    Store_WriteCustomPaper(s.handle, im->customPaper);
    SetIO_StorePrinterData(s.handle, im);
  }
  UserStore_WriteOutputMethod(s.handle, Ctx_Current()->vendorKeyName, s.oem->nOutputMethod);
  UserStore_WriteUserType(s.handle, Ctx_Current()->vendorKeyName, s.oem->nUserType);
  return ZUDEROV_WriteDevMode(s.handle, s.full ? 1 : 0, s.dm()) == kPrnDevOk ? kXferOk : kXferDevModeNotStored;
}

int ZUDEROV_DefaultSetting_Impl(const char* printerName, const char* path) {
  Session s;
  if (!printerName || !path) return kXferCannotOpen;
  if (!s.Names(printerName, path)) return kXferFileNotRead;
  if (!s.Open(PRINTER_ALL_ACCESS)) return kXferCannotOpen;
  if (int r = s.DevMode()) return r;
  auto work = std::make_unique<OEMDEV>();
  memcpy(work.get(), s.oem, sizeof(OEMDEV));
  s.oem = work.get();
  if (!s.NewImage()) return kXferNoMemory;
  if (const DevOption* d = ModelDefaultDevOption()) s.image->devOption = *d;
  s.image->authUseEngine = 0;
  const int read = s.ReadFile();
  Xfer_NoteRefusedValue(s.refused ? &s.refusedValue : nullptr, s.refusedSaying, s.refusedText, s.refusedKind);
  Xfer_NoteAdjustedValue(!read && s.adjusted ? &s.adjustedValue : nullptr);
  if (read) return read;
  DWORD auth = s.image->authUseEngine;
  if (SetPrinterDataW(s.handle, const_cast<LPWSTR>(u"DefaultAuthUseEngine"), REG_DWORD, reinterpret_cast<BYTE*>(&auth),
                      4) != ERROR_SUCCESS)
    return kXferDefaultsNotStored;
  work->byEasySetKind = 0;
  memset(work->szEasySetName, 0, sizeof work->szEasySetName);
  OEMDev_SetChecksum(work.get());
  if (SetPrinterDataW(s.handle, const_cast<LPWSTR>(u"DefaultOEMDEV"), REG_BINARY, reinterpret_cast<BYTE*>(work.get()),
                      sizeof(OEMDEV)) != ERROR_SUCCESS)
    return kXferDefaultsNotStored;
  if (SetPrinterDataW(s.handle, const_cast<LPWSTR>(u"DefaultDevOption"), REG_BINARY,
                      reinterpret_cast<BYTE*>(&s.image->devOption), sizeof(DevOption)) != ERROR_SUCCESS)
    return kXferDefaultsNotStored;
  DWORD cb = 0;
  WCHAR* text = SetDoc_ToText(s.doc, &cb);
  if (!text) return kXferDefaultsNotStored;
  DWORD r = SetPrinterDataW(s.handle, const_cast<LPWSTR>(u"DefaultEasySet"), REG_BINARY, reinterpret_cast<BYTE*>(text), cb);
  SetDoc_FreeText(text);
  return r == ERROR_SUCCESS ? kXferOk : kXferDefaultsNotStored;
}

const char* ZUDEROV_GetErrorMsg_Impl(int code) {
  ErrorTable& t = Errors();
  std::lock_guard<std::mutex> g(t.lock);
  if (code == kXferFileNotRead && t.refused[0]) return t.refused;
  if (code == kXferOk && t.adjusted[0]) return t.adjusted;
  if (code >= 0 && code <= 15 && t.set[code]) return t.texts[code];
  if (t.set[kFallback]) return t.texts[kFallback];
  return "";
}

void Xfer_NoteRefusedValue(const OemDevValue* value, const char* saying, const char* valueText, XferRefusal kind) {
  ErrorTable& t = Errors();
  std::lock_guard<std::mutex> g(t.lock);
  t.refused[0] = 0;
  if (!value) return;
  if (kind == XferRefusal::LineEnds) {
    if (t.set[kLineEnds]) {
      const size_t n = strnlen(t.texts[kLineEnds], sizeof t.refused - 1);
      memcpy(t.refused, t.texts[kLineEnds], n);
      t.refused[n] = 0;
    }
    return;
  }
  if (kind == XferRefusal::Text) {
    if (t.set[kRefusedText]) Import_Describe(*value, t.texts[kRefusedText], t.refused, sizeof t.refused);
    return;
  }
  if (saying && saying[0]) {
    snprintf(t.refused, sizeof t.refused, "%s", saying);
    return;
  }
  if (value->message) {
    // The key, then what the dialog answers the value with.
    if (!t.set[kRefusedCheck]) return;
    Import_Describe(*value, t.texts[kRefusedCheck], t.refused, sizeof t.refused);
    WCHAR format[290] = {}, said[600] = {};
    MsgText_Load(value->message, format, std::size(format));
    Msg_Format(said, std::size(said), format, static_cast<int>(value->min), static_cast<int>(value->max));
    const size_t used = strlen(t.refused);
    CHAR ansi[sizeof t.refused] = {};
    if (WideCharToMultiByte(CP_ACP, 0, said, -1, ansi, static_cast<int>(sizeof ansi), nullptr, nullptr) > 0)
      snprintf(t.refused + used, sizeof t.refused - used, "%s", ansi);
    return;
  }
  const int text = value->min > value->max ? kRefusedList : kRefusedRange;
  if (t.set[text])
    Import_Describe(*value, t.texts[text], t.refused, sizeof t.refused, valueText && valueText[0] ? valueText : nullptr);
}

void Xfer_NoteAdjustedValue(const OemDevValue* value) {
  ErrorTable& t = Errors();
  std::lock_guard<std::mutex> g(t.lock);
  t.adjusted[0] = 0;
  if (value && t.set[kAdjusted]) Import_Describe(*value, t.texts[kAdjusted], t.adjusted, sizeof t.adjusted);
}

int ZUDEROV_SetErrorMessage(const char* key, const char* text) {
  int i = key ? ErrorIndex(key) : -1;
  if (i < 0) return 0;
  ErrorTable& t = Errors();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.set[i]) return 1;
  snprintf(t.texts[i], sizeof t.texts[i], "%s", text ? text : "");
  t.set[i] = true;
  return 1;
}

void ZUDEROV_FreeErrorMessages() {
  ErrorTable& t = Errors();
  std::lock_guard<std::mutex> g(t.lock);
  // The texts stay in place (callers may still hold them); only the marks go,
  // so every code answers the empty text until the next model load.
  for (bool& b : t.set) b = false;
}

void Qmd_LoadErrorMessages(QmdFile* file) {
  const DWORD node = file ? Qmd_FindNode(file, "DDFUM_ErrMsg") : 0;
  QmdNodeHeader h{};
  if (!node || !Qmd_ReadNodeHeader(file, node, &h)) return;
  Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem& item) {
    CHAR key[128] = {};
    if (!item.key || !Qmd_ReadTextA(file, item.key, key, sizeof key)) return true;
    if (ErrorIndex(key) < 0) return true;
    CHAR text[290] = {};
    if (!item.textA || !Qmd_ReadTextA(file, item.textA, text, sizeof text)) {
      // Only a wide text: keep its ASCII part.
      WCHAR w[290] = {};
      if (item.textW && Qmd_ReadTextW(file, item.textW, w, 290))
        for (int i = 0; i < 289 && w[i]; ++i) text[i] = w[i] < 128 ? static_cast<CHAR>(w[i]) : '?';
    }
    ZUDEROV_SetErrorMessage(key, text);
    return true;
  });
}
