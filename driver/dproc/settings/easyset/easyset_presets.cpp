/*
 * Installs a model's preset favourites among a printer's shared favourites. SetEasySetPreset_Impl
 * opens the printer by name, SetEasySetPresetByHandle_Impl finds the model database and the
 * folder, and EasySetPreset_Store walks the "EasySet" node, turns each fitting file into a record,
 * adds the unlocked favourites already shared and writes the list back. The printer value
 * "SetEasySetPreset" is set last and makes later calls return at once, so a run that fails before
 * that point is repeated by the next call.
 */
#include "easyset/easyset_presets.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <string>

#include "context/instances.h"
#include "context/model_context.h"
#include "devmode_rules/public_update.h"
#include "easyset/easyset_store.h"
#include "model_data/model_data.h"
#include "model_texts/system_texts.h"
#include "text_blocks/text_block.h"
#include "transfer/sections/oemdev_section.h"
#include "transfer/document/settings_header.h"
#include "windows.h"
#include "winspool.h"

namespace {

// Stops at `maxChars` or one short of the buffer, whichever comes first, and then writes the zero:
// a WCHAR[8] with a limit of 7 takes 7 characters and the zero at index 7. A null source gives an
// empty string.
template <size_t N>
void CopyWide(WCHAR (&dst)[N], const WCHAR* src, size_t maxChars) {
  size_t i = 0;
  for (; src && i < maxChars && i + 1 < N && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

// Points into the current model context, so callers copy the block before changing it, as
// PrinterDefault does.
const OEMDEV* ModelDefault() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? &ctx->defaultOEMDEV : nullptr;
}

// The printer's own default section, which a preset's settings go over: the
// model's default, in black and white for a printer that prints no colour.
std::unique_ptr<OEMDEV> PrinterDefault(HANDLE printer) {
  const OEMDEV* model = ModelDefault();
  if (!model) return nullptr;
  auto dev = std::make_unique<OEMDEV>(*model);
  Prn_ApplyMonoDefaults(dev.get(), printer, nullptr);
  return dev;
}

// Frees the document on the early returns of the functions that build and store records.
struct DocDeleter {
  void operator()(SettingsDoc* d) const { SetDoc_Free(d); }
};
using DocPtr = std::unique_ptr<SettingsDoc, DocDeleter>;

}  // namespace

// Only a nonzero value of exactly DWORD size counts as done; a missing, shorter or zero value lets
// the presets be installed.
int EasySetPreset_IsDone(HANDLE printer) {
  DWORD value = 0, type = 0, needed = 0;
  return printer &&
         GetPrinterDataW(printer, const_cast<LPWSTR>(u"SetEasySetPreset"), &type, reinterpret_cast<BYTE*>(&value),
                         sizeof value, &needed) == ERROR_SUCCESS &&
         needed == sizeof value && value != 0;
}

// Turns the escapes of a one-line comment into characters: `a\nb` becomes a, CR, LF, b. A
// backslash at the very end has nothing to escape and is copied as it is.
void EasySetPreset_TranslateComment(const WCHAR* in, WCHAR (&out)[256]) {
  size_t n = 0;
  for (size_t i = 0; in && in[i] && n < 255; ++i) {
    if (in[i] != u'\\' || !in[i + 1]) {
      out[n++] = in[i];
      continue;
    }
    const WCHAR next = in[++i];
    if (next == u'n') {
      // CR and LF go in together or not at all. At n = 253 they fill 253 and 254 and the zero goes
      // to 255; at n = 254 they would not fit, so the comment ends there.
      if (n + 2 > 255) break;
      out[n++] = u'\r';
      out[n++] = u'\n';
    } else if (next != u'r') {
      out[n++] = next;  // "\\" gives one backslash, "\q" gives q
    }
  }
  out[n] = 0;
}

// The texts are in a node of their own, named "EasySetName_" and the keyword. Without that node
// both stay empty; if a key occurs twice, the later item wins.
void EasySetPreset_ReadNameComment(QmdFile* file, const char* keyword, EasySetPresetEntry* entry) {
  entry->name[0] = entry->comment[0] = 0;
  const std::string nodeName = std::string("EasySetName_") + keyword;
  const DWORD node = Qmd_FindNode(file, nodeName.c_str());
  if (!node) return;
  Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem& item) {
    char key[32] = {};
    WCHAR text[QMD_TEXT_MAX] = {};
    // An item that can't be read is passed over and the walk goes on.
    if (!Qmd_ReadTextA(file, item.key, key, sizeof key) || !Qmd_ReadTextW(file, item.textW, text, QMD_TEXT_MAX))
      return true;
    if (strcasecmp(key, "name") == 0)
      CopyWide(entry->name, text, 31);
    else if (strcasecmp(key, "comment") == 0)
      EasySetPreset_TranslateComment(text, entry->comment);
    return true;
  });
}

// Gives one row for each entry walked, and an empty table when the file or the node is missing.
EasySetPresetTable EasySetPreset_LoadTable(QmdFile* file) {
  EasySetPresetTable table;
  const DWORD node = file ? Qmd_FindNode(file, "EasySet") : 0;
  if (!node) return table;
  Qmd_WalkEntries(file, node, [&](DWORD, DWORD offset) {
    QmdItem item{};
    EasySetPresetEntry entry{};
    if (Qmd_ReadItem(file, offset, &item)) Qmd_ReadTextA(file, item.key, entry.keyword, sizeof entry.keyword);
    EasySetPreset_ReadNameComment(file, entry.keyword, &entry);
    table.push_back(entry);
    return true;
  });
  return table;
}

// EasySetPreset_Store appends the name to the driver folder, so it must not lead out of it:
// separators, a colon, control characters and names of dots alone are refused. `a.b` passes, `..`
// and `x\y` do not.
bool EasySetPreset_IsPlainFileName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  bool allDots = true;
  for (const WCHAR* p = name; *p; ++p) {
    if (*p == u'\\' || *p == u'/' || *p == u':' || *p < 0x20) return false;
    allDots = allDots && *p == u'.';
  }
  return !allDots;
}

// Takes the title, the text and the font name from the built-in watermark with the same key and
// leaves the other watermark fields alone. The key is compared without case over 31 characters;
// without a match nothing changes.
void EasySetPreset_LocaliseWatermark(OEMDEV* dev) {
  ModelContext* ctx = Ctx_Current();
  if (!dev || !ctx || !dev->WmkInfo.szKey[0]) return;
  const auto* table = static_cast<const WatermarkRecord*>(Ctx_List(ctx, BL_BuiltInWatermarks));
  for (int i = 0; table && i < 20 && table[i].szKey[0]; ++i) {
    if (strncasecmp(table[i].szKey, dev->WmkInfo.szKey, 31) != 0) continue;
    CopyWide(dev->WmkInfo.szWmkTitle, table[i].szWmkTitle, 31);
    CopyWide(dev->WmkInfo.szWmkStr, table[i].szWmkStr, 128);
    CopyWide(dev->WmkInfo.szFontName, table[i].szFontName, 31);
    return;
  }
}

// Keeps the substitutions whose TrueType name the model lists too, in the preset's order but with
// the model's data. If the preset has A, B, C and the model C, A, `kept` becomes 1, 0 and the
// result is A, C with a count of 2.
void EasySetPreset_LocaliseFontSubst(OEMDEV* dev) {
  const OEMDEV* model = ModelDefault();
  if (!dev || !model) return;
  // Counts above 26 become 27, the size of `kept`, so a stored count of 30 can't run past it. The
  // break below adds at most one index for each preset name, which keeps `keptCount` within the
  // same bound.
  const int count = dev->SubFontEntryNum > 26 ? 27 : dev->SubFontEntryNum;
  const int n = model->SubFontEntryNum > 26 ? 27 : model->SubFontEntryNum;
  int kept[27];
  int keptCount = 0;
  for (int j = 0; j < count; ++j)
    for (int k = 0; k < n; ++k)
      if (strncasecmp(model->SubTTFontName[k], dev->SubTTFontName[j], 31) == 0) {
        kept[keptCount++] = k;
        break;
      }
  // Cleared only now, because the matching above still reads the preset's own names; the slots
  // past `keptCount` stay zero.
  memset(dev->SubTTFontName, 0, sizeof dev->SubTTFontName);
  memset(dev->bySubPrnFontIndex, 0, sizeof dev->bySubPrnFontIndex);
  memset(dev->SubPrnFontName, 0, sizeof dev->SubPrnFontName);
  memset(dev->SubTTFontNameNumber, 0, sizeof dev->SubTTFontNameNumber);
  for (int i = 0; i < keptCount; ++i) {
    const int k = kept[i];
    memcpy(dev->SubTTFontName[i], model->SubTTFontName[k], sizeof dev->SubTTFontName[i]);
    dev->bySubPrnFontIndex[i] = model->bySubPrnFontIndex[k];
    memcpy(dev->SubPrnFontName[i], model->SubPrnFontName[k], sizeof dev->SubPrnFontName[i]);
    dev->SubTTFontNameNumber[i] = model->SubTTFontNameNumber[k];
  }
  dev->SubFontEntryNum = static_cast<WORD>(keptCount);
}

// Builds the record from a new document instead of passing the file on, so that it holds just the
// adjusted header and the full settings. The caller owns the result; null means that the file, the
// model default or one of the steps failed.
EasySetRecord* EasySetPreset_BuildRecord(HANDLE printer, const WCHAR* path, const EasySetPresetTable& table,
                                         const char* keyword) {
  DocPtr doc(path ? SetDoc_Load(path) : nullptr);
  std::unique_ptr<OEMDEV> dev = PrinterDefault(printer);
  if (!doc || !dev) return nullptr;
  SettingsHeaderFallback fallback{};
  // The first row with the keyword supplies the fallback name and comment for SetIO_ReadHeader;
  // without one they stay empty.
  for (const EasySetPresetEntry& e : table)
    if (keyword && strncasecmp(e.keyword, keyword, 259) == 0) {
      memcpy(fallback.name, e.name, sizeof fallback.name);
      memcpy(fallback.comment, e.comment, sizeof fallback.comment);
      break;
    }
  SettingsHeader header{};
  BOOL fromModel = FALSE;
  if (!SetIO_ReadHeader(doc.get(), &fallback, &header, &fromModel)) return nullptr;
  header.restoreItems = RestoreItems{};
  header.locked = header.iconShown = header.iconNumber = 0;
  // The header's restore items were just cleared, so the read gets a set of its own with all eight
  // switched on.
  const RestoreItems all{{1, 1, 1, 1, 1, 1, 1, 1}};
  if (!SetIO_ReadOEMDEV(doc.get(), dev.get(), &all, nullptr)) return nullptr;
  // Must come before the new document is written below, or the record's text would keep the
  // language, watermark and fonts of the file.
  if (fromModel) {
    memset(header.language, 0, sizeof header.language);
    CopyWide(header.language, Lang_GetUiLanguageCode(), 7);
    EasySetPreset_LocaliseWatermark(dev.get());
    EasySetPreset_LocaliseFontSubst(dev.get());
  }
  DocPtr out(SetDoc_Create());
  if (!out || !SetIO_WriteHeader(out.get(), &header) || !SetIO_WriteOEMDEV(out.get(), dev.get())) return nullptr;
  return EasySet_BlobFromDoc(out.get());
}

int EasySetPreset_StoreFirstOEMDev(HANDLE printer, const EasySetRecord* record) {
  if (!printer || !record) return 0;
  DocPtr doc(SetDoc_ParseBuffer(record->text, record->header.dataSize));
  std::unique_ptr<OEMDEV> dev = PrinterDefault(printer);
  if (!dev || !doc || !SetIO_ReadOEMDEV(doc.get(), dev.get(), &record->header.restoreItems, nullptr)) return 0;
  // Kind 1 is a shared favourite; with the name it lets EasySet_SelectFromSettings find the preset
  // in a sheet's list.
  dev->byEasySetKind = 1;
  memset(dev->szEasySetName, 0, sizeof dev->szEasySetName);
  CopyWide(dev->szEasySetName, record->header.name, 31);
  // Stored as the raw bytes of the struct, so a reader needs the same OEMDEV layout.
  return SetPrinterDataW(printer, const_cast<LPWSTR>(u"EasySetFirstOEMDev"), REG_BINARY,
                         reinterpret_cast<BYTE*>(dev.get()), sizeof(OEMDEV)) == ERROR_SUCCESS;
}

int EasySetPreset_Store(HANDLE printer, const WCHAR* qmdPath, const WCHAR* driverDir) {
  if (!printer || !qmdPath || !driverDir) return 0;
  if (EasySetPreset_IsDone(printer)) return 1;
  WCHAR driverName[260] = {}, language[8] = {};
  CopyWide(driverName, Prn_GetDriverName(printer), 259);
  CopyWide(language, Lang_GetUiLanguageCode(), 7);
  QmdFile* file = Qmd_OpenForPrinter(qmdPath, printer, nullptr, 0);
  if (!file) return 0;
  const EasySetPresetTable table = EasySetPreset_LoadTable(file);
  EasySetList* list = EasySet_CreateList();
  int ok = 0;
  if (list) {
    const DWORD node = Qmd_FindNode(file, "EasySet");
    QmdNodeDescriptor descriptor{};
    if (node) Qmd_ReadDescriptor(file, node + QMD_DESCRIPTOR_AT, &descriptor);
    // The callback returns true on every path, so an entry that is unreadable or does not fit is
    // passed over and the remaining presets are still installed.
    Qmd_WalkEntries(file, node, [&](DWORD, DWORD offset) {
      QmdItem item{};
      char keyword[260] = {};
      WCHAR fileName[256] = {};
      if (!Qmd_ReadItem(file, offset, &item) || !Qmd_ReadTextA(file, item.key, keyword, sizeof keyword) ||
          !Qmd_ReadTextW(file, item.textW, fileName, 256) || !EasySetPreset_IsPlainFileName(fileName))
        return true;
      std::u16string path = driverDir;
      // Adds a separator only when the folder lacks one, so `C:\drv` and `C:\drv\` give the same
      // path.
      if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
      path += fileName;
      SettingsHeader header{};
      if (!EasySet_ReadFileHeader(path.c_str(), &header) || header.versionnum != 1) return true;
      // A preset without a language of its own suits every language.
      if (!header.language[0]) CopyWide(header.language, language, 7);
      // Besides the header check, the file's model must equal the driver name exactly, case
      // included.
      if (SetIO_CheckHeader(&header, driverName, language) != kHeaderOk ||
          std::u16string(header.model) != std::u16string(driverName))
        return true;
      EasySetRecord* record = EasySetPreset_BuildRecord(printer, path.c_str(), table, keyword);
      if (!record) return true;
      record->isDefaultEntry = 0;
      record->header.restoreItems = RestoreItems{};
      // Locked marks the preset as built in; the merge below goes by this mark to tell presets
      // from an administrator's favourites.
      record->header.locked = 1;
      // The first preset of a name wins. A record that is not appended still belongs to this
      // function and is freed here.
      if (EasySet_FindByName(list, record->header.name, 0) || !EasySet_Append(list, record, 0)) {
        EasySet_FreeBlob(record);
        return true;
      }
      // Reached only by a preset that is in the list, so the stored first settings name a
      // favourite from that list.
      if (offset == descriptor.defaultRecord) EasySetPreset_StoreFirstOEMDev(printer, record);
      return true;
    });
    // Shared favourites an administrator saved (not built in) stay behind
    // the presets.
    EasySetList* earlier = EasySet_CreateList();
    // Without this list nothing is written, since writing the presets alone would drop the
    // administrator's favourites.
    if (earlier) {
      EasySet_ReadSharedList(printer, earlier);
      for (EasySetRecord* r = earlier->first; r;) {
        EasySetRecord* next = r->next;
        // Locked records are left out, so presets from an earlier run are replaced by the new ones
        // and not doubled. The others are cloned because `earlier` frees its own records.
        if (!r->header.locked) {
          EasySetRecord* copy = EasySet_CloneRecord(r);
          if (copy && !EasySet_Append(list, copy, 0)) EasySet_FreeBlob(copy);
        }
        r = next;
      }
      EasySet_FreeList(earlier);
      // The done mark is set only after the list is written, so a failed write is tried again by
      // the next call.
      if (EasySet_WriteSharedList(list, printer)) {
        DWORD one = 1;
        ok = SetPrinterDataW(printer, const_cast<LPWSTR>(u"SetEasySetPreset"), REG_DWORD,
                             reinterpret_cast<BYTE*>(&one), sizeof one) == ERROR_SUCCESS;
      }
    }
  }
  EasySet_FreeList(list);
  Qmd_Close(file);
  return ok;
}

// Works on the caller's handle and leaves it open; it must allow writing printer data, or the
// presets can't be stored.
int SetEasySetPresetByHandle_Impl(HANDLE printer) {
  if (!printer) return 0;
  Inst_SelectByPrinterHandle(printer);
  if (EasySetPreset_IsDone(printer)) return 1;
  WCHAR qmd[MAX_PATH] = {}, dir[MAX_PATH] = {};
  if (!Qmd_PathBesideModule(Module_GetInstance(), u"VORDEX_D.QMD", qmd, MAX_PATH) ||
      !Qmd_PathBesideModule(Module_GetInstance(), u"", dir, MAX_PATH))
    return 0;
  return EasySetPreset_Store(printer, qmd, dir);
}

int SetEasySetPreset_Impl(const WCHAR* printerName) {
  if (!printerName) return 0;
  Inst_SelectByPrinterName(1, printerName);
  // Writing printer data needs administrative access to the printer, which a default open does not
  // ask for.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, &all)) return 0;
  const int ok = SetEasySetPresetByHandle_Impl(printer);
  ClosePrinter(printer);
  return ok;
}
