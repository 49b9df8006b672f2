// The checks of an imported favourite file.
#include "easyset/easyset_file.h"

#include <cstring>
#include <string_view>

#include "devmode_rules/public_update.h"
#include "easyset/easyset_store.h"
#include "model_texts/model_texts.h"
#include "model_texts/system_texts.h"
#include "page_framework/msg_box.h"
#include "transfer/document/settings_header.h"
#include "transfer/easyset_record.h"

namespace {

constexpr int kMsgNoName = 30;
constexpr int kMsgPersonalName = 31;
constexpr int kMsgOtherSystem = 87;
constexpr int kMsgOtherVersion = 88;
constexpr int kMsgNotUsable = 89;
constexpr int kMsgOtherModel = 256;

// A field of the header as a view ending at its NUL or its size.
template <size_t N>
std::u16string_view Field(const WCHAR (&f)[N]) {
  size_t n = 0;
  while (n < N && f[n]) ++n;
  return {f, n};
}

std::u16string_view View(const WCHAR* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

// The model's message `number` filled with two texts (the model's text is a
// format only for the conversions these take), shown under `caption`.
int Box(HWND owner, const WCHAR* caption, int number, UINT type, const WCHAR* a = nullptr, const WCHAR* b = nullptr) {
  WCHAR format[290], text[290];
  MsgText_Load(number, format, 290);
  Msg_Format(text, 290, format, vx::FmtArg(a ? a : u""), vx::FmtArg(b ? b : u""));
  return MessageBoxW(owner, text, caption, type);
}

// Whether one of the user's own favourites in the list has the name.
bool PersonalNameTaken(HWND listWindow, std::u16string_view name) {
  HWND list = listWindow ? GetDlgItem(listWindow, kIdEasyFileList) : nullptr;
  if (!list) return false;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, i, 0);
    auto* item = reinterpret_cast<const EasySetEditItem*>(data);
    if (data == LB_ERR || !item || !item->record || !item->record->isPersonal) continue;
    if (Field(item->record->header.name) == name) return true;
  }
  return false;
}

}  // namespace

EasySetImportTarget EasySetFile_TargetOf(HANDLE printer) {
  EasySetImportTarget t{};
  t.driverName = Prn_GetDriverName(printer);
  t.monoDriver = Prn_IsMonoDriver(printer, nullptr);
  t.language = Lang_GetUiLanguageCode();
  t.environment = GetEnvironmentName();
  t.driverVersion = Qmd_VersionText(kVerDriver);
  return t;
}

int EasySetFile_CheckHeader(HWND owner, const WCHAR* caption, const SettingsHeader* header, const WCHAR* name,
                            HWND listWindow, const EasySetImportTarget& target) {
  constexpr int kTake = 0, kRefuse = 1;
  if (!header) {
    Box(owner, caption, kMsgNotUsable, MB_ICONEXCLAMATION);
    return kRefuse;
  }
  const std::u16string_view given = View(name);
  if (given.empty()) {
    Box(owner, caption, kMsgNoName, MB_ICONEXCLAMATION);
    return kRefuse;
  }
  if (PersonalNameTaken(listWindow, given)) {
    Box(owner, caption, kMsgPersonalName, MB_ICONEXCLAMATION);
    return kRefuse;
  }
  WCHAR language[8] = {};
  Field(header->language).copy(language, 7);  // a full field ends here
  if (header->versionnum != 1 || !SetIO_SameLanguage(language, target.language)) {
    Box(owner, caption, kMsgNotUsable, MB_ICONEXCLAMATION);
    return kRefuse;
  }
  // The header's texts are copied out whole so that a field filled to its
  // size still ends in a NUL where the messages read it.
  WCHAR model[38] = {}, system[33] = {}, version[17] = {};
  Field(header->model).copy(model, 37);
  Field(header->system).copy(system, 32);
  Field(header->version).copy(version, 16);

  // A monochrome driver takes the files of the colour driver of its model:
  // only the part of the names before " Mono" is compared.
  const std::u16string_view driver = View(target.driverName);
  bool sameModel;
  if (target.monoDriver) {
    constexpr size_t kMono = 5;  // " Mono"
    sameModel = driver.size() >= kMono &&
                std::u16string_view(model).substr(0, driver.size() - kMono) == driver.substr(0, driver.size() - kMono) &&
                std::u16string_view(model).size() >= driver.size() - kMono;
  } else {
    sameModel = std::u16string_view(model) == driver;
  }
  if (!sameModel) {
    Box(owner, caption, kMsgOtherModel, MB_ICONEXCLAMATION, model, target.driverName);
    return kRefuse;
  }
  if (std::u16string_view(system) != View(target.environment)) {
    Box(owner, caption, kMsgOtherSystem, MB_ICONEXCLAMATION, system, target.environment);
    return kRefuse;
  }
  if (std::u16string_view(version) != View(target.driverVersion) &&
      Box(owner, caption, kMsgOtherVersion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, version,
          target.driverVersion) != IDYES)
    return kRefuse;
  return kTake;
}

int EasySetFile_CheckImport(HWND owner, const WCHAR* caption, const WCHAR* path, const WCHAR* name, HWND listWindow,
                            HANDLE printer) {
  SettingsHeader header{};
  const bool read = path && path[0] && EasySet_ReadFileHeader(path, &header) == 1;
  return EasySetFile_CheckHeader(owner, caption, read ? &header : nullptr, name, listWindow,
                                 EasySetFile_TargetOf(printer));
}

int FileFilter_SplitBars(WCHAR* text, int limit) {
  if (!text || limit <= 0) return 0;
  int n = 0;
  while (n < limit && text[n]) {
    if (text[n] == u'|') text[n] = 0;
    ++n;
  }
  return n;
}

BOOL EasySetFile_Export(const EasySetRecord* record, const WCHAR* path) {
  if (!record || !record->text || !path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SettingsDoc* doc = SetDoc_ParseBuffer(record->text, record->header.dataSize);
  if (!doc) return FALSE;
  const BOOL saved = SetDoc_Save(doc, path);
  SetDoc_Free(doc);
  return saved;
}
