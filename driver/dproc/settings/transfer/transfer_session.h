// One call of the settings transfer interface: the printer, its DEVMODE and
// private part, the image and the document, all released when the call ends.
#pragma once
#include <errhandlingapi.h>
#include <winerror.h>
#include <winspool.h>
#include <winuser.h>

#include <cstring>
#include <new>
#include <vector>

#include "context/instances.h"
#include "model_texts/system_texts.h"
#include "mytab/mytab_store.h"
#include "ranges/ranges.h"
#include "records/packed_field.h"
#include "records/devmode.h"
#include "transfer/sections/section_dispatch.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_header.h"
#include "transfer/document/section_io.h"
#include "transfer/import_fit.h"
#include "transfer/typed_texts.h"
#include "transfer/transfer_codes.h"
#include "transfer/transfer_store.h"

namespace xfer {

constexpr DWORD kNameChars = 260;

struct Session {
  WCHAR printer[kNameChars] = {};
  WCHAR path[kNameChars] = {};
  WCHAR driver[kNameChars] = {};
  WCHAR userKey[1024] = {};
  HANDLE handle = nullptr;
  bool full = false;
  std::vector<BYTE> devmode;
  OEMDEV* oem = nullptr;
  SettingsImage* image = nullptr;
  SettingsDoc* doc = nullptr;

  ~Session() {
    if (doc) SetDoc_Free(doc);
    SetImage_Delete(image);
    if (handle) ClosePrinter(handle);
  }
  DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }

  // Common steps: select the model, convert the names.  Names that do not
  // fit are refused rather than cut.
  bool Names(const char* printerName, const char* file) {
    if (!printerName || !file) return false;
    Inst_SelectByPrinterName(0, printerName);
    return SetDoc_PathFromAnsi(printerName, printer, kNameChars) && SetDoc_PathFromAnsi(file, path, kNameChars);
  }
  bool Open(ACCESS_MASK access) {
    PRINTER_DEFAULTSW d{nullptr, nullptr, access};
    if (!OpenPrinterW(printer, &handle, access ? &d : nullptr)) {
      handle = nullptr;
      return false;
    }
    DWORD need = 0;
    GetPrinterW(handle, 2, nullptr, 0, &need);
    std::vector<BYTE> buf(need ? need : 1);
    if (need && GetPrinterW(handle, 2, buf.data(), need, &need)) {
      auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
      for (DWORD i = 0; pi->pDriverName && pi->pDriverName[i] && i + 1 < kNameChars; ++i) driver[i] = pi->pDriverName[i];
    }
    if (!Store_PrinterUserKey(driver, printer, userKey, 1024)) userKey[0] = 0;
    return true;
  }
  // The user's DEVMODE of the printer and its private part.
  int DevMode() {
    LONG size = DocumentPropertiesW(nullptr, handle, printer, nullptr, nullptr, 0);
    if (size <= 0) return kXferNoDevMode;
    try {
      devmode.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
      return kXferNoMemory;
    }
    if (DocumentPropertiesW(nullptr, handle, printer, dm(), nullptr, DM_OUT_BUFFER) != IDOK) return kXferNoDevMode;
    oem = FindOEMDevPtr_Impl(dm());
    return oem ? kXferOk : kXferNoDevMode;
  }
  bool NewImage() {
    image = SetImage_New();
    if (image) image->dev = oem;
    return image != nullptr;
  }
  // Reads the file into the image.  A file of another driver, language or
  // version is refused by its header; then a value that does not fit its
  // field (it would wrap), or that the model does not take where the sheet
  // bounds it, refuses the file, and the message of the refusal names it.
  int ReadFile() {
    refused = false;
    refusedSaying[0] = 0;
    refusedText[0] = 0;
    refusedKind = XferRefusal::Value;
    doc = SetDoc_Load(path);
    if (!doc) return kXferFileNotRead;
    // A line ending in a lone LF or CR hides the lines after it.
    if (SetDoc_HasBrokenLine(doc)) return Refuse(OemDevValue{}, XferRefusal::LineEnds);
    OemDevValue wrapped{};
    const RestoreItems all = {{1, 1, 1, 1, 1, 1, 1, 1}};
    const bool wraps = SetIO_FindOEMDEVOverflow(doc, 1, &all, &wrapped);
    // A text longer than its field would fail the read: it is named, once
    // the header has said the file is for this printer.
    auto headerFault = [&] {
      SetIO_ReadHeader(doc, nullptr, &image->header, nullptr);
      return SetIO_CheckHeaderOfLanguage(&image->header, driver, Lang_GetUiLanguageCode());
    };
    OemDevValue longText{};
    if (SetIO_FindOEMDEVLongText(doc, 1, &all, &longText)) {
      if (int r = headerFault()) return r;
      return Refuse(longText, XferRefusal::Text);
    }
    setio::LastFailedText() = setio::FailedText{};
    if (!SetIO_All(0, doc, handle, image)) {
      // A text of a list or device section longer than its field is named.
      const setio::FailedText failed = setio::LastFailedText();
      if (!failed.set) return kXferFileNotRead;
      if (int r = headerFault()) return r;
      OemDevValue text{};
      snprintf(text.key, sizeof text.key, "%s", failed.key);
      text.max = failed.room;
      return Refuse(text, XferRefusal::Text);
    }
    if (int r = SetIO_CheckHeaderOfLanguage(&image->header, driver, Lang_GetUiLanguageCode())) return r;
    if (wraps) {
      Import_NameRange(oem, &wrapped);
      return Refuse(wrapped);
    }
    // A value the reader works out from the others (the output size that
    // follows the paper) is taken as worked out, and the message of the
    // import names it.  The PowerPoint job control, which every settings
    // file import leaves off, is no such value.
    adjusted = false;
    for (const OemDevValue& v : SetIO_FindOEMDEVAdjusted(doc, 1, &all, oem)) {
      if (strcmp(v.key, "bPPTRmvWhiteBkg") == 0) continue;
      adjusted = true;
      adjustedValue = v;
      break;
    }
    const std::vector<ImportSetting> unfit = Import_FindUnfitValues(oem);
    if (!unfit.empty()) return Refuse(unfit.front().field);
    OemDevValue entry{};
    if (Import_FindUnfitText(oem, &entry)) return Refuse(entry);
    if (Import_FindUnfitWatermark(oem, image, &entry)) return Refuse(entry);
    if (Import_FindUnfitCustomMedia(&image->devOption, doc, &entry)) return Refuse(entry);
    if (Import_FindUnfitDeviceValue(image, doc, &entry)) return Refuse(entry);
    if (Import_FindUnfitAcquisition(&image->devOption, &entry, refusedSaying, sizeof refusedSaying))
      return Refuse(entry);
    if (Import_FindUnknownDeviceOption(doc, &entry, refusedText, sizeof refusedText)) return Refuse(entry);
    if (Import_FindRefusedPrinterText(image, handle, &entry)) return Refuse(entry, XferRefusal::Text);
    if (Import_FindRefusedListText(image, &entry)) return Refuse(entry, XferRefusal::Text);
    entry = OemDevValue{};
    if (MyTab_FindUnfitManagement(path, entry.key, sizeof entry.key, &entry.value)) {
      entry.min = 0, entry.max = 1;
      return Refuse(entry);
    }
    return Import_FindUnfitPerPageValue(image, doc, &entry) ? Refuse(entry) : kXferOk;
  }
  int Refuse(const OemDevValue& value, XferRefusal kind = XferRefusal::Value) {
    refused = true;
    refusedValue = value;
    refusedKind = kind;
    return kXferFileNotRead;
  }
  // The value the last ReadFile refused, when `refused`.
  bool refused = false;
  OemDevValue refusedValue{};
  XferRefusal refusedKind = XferRefusal::Value;
  // The sheet's own message of the refusal, where its dialog has one.
  char refusedSaying[290] = {};
  // The refused value as the file holds it, where it is a text.
  char refusedText[64] = {};
  // The value of the file it took as another, when `adjusted`.
  bool adjusted = false;
  OemDevValue adjustedValue{};
};

}  // namespace xfer
