/*
 * Turns the device's report of its stored overlays into display rows and names in the sheet's work
 * area, and fetches its header/footer settings through the same set of installed services. A
 * reload clears the rows, lets a service write the raw list into the work area's buffer, then
 * parses that buffer; the parser relies on the cleared rows to tell which overlays were not
 * reported. Device values become text in two steps, from device keyword to text keyword and from
 * there to the current model's text table.
 */
#include "composition/device_overlays.h"

#include <stringapiset.h>

#include <cstring>
#include <string>

#include "context/model_context.h"
#include "features/vocabulary.h"
#include "lookup_misses/lookup_misses.h"

namespace {

// Starts with null pointers; the callers test each one before use, so a service that was not
// installed counts as no answer.
WO_DeviceServices g_services{};

struct KeyText {
  const char* device;
  const char* text;
};

// Device keywords and the keywords of their display texts.
constexpr KeyText kDeviceTexts[] = {
    {"A3", "DevOvlRLVA_A3"},
    {"B4", "DevOvlRLVA_B4"},
    {"A4", "DevOvlRLVA_A4"},
    {"B5", "DevOvlRLVA_B5"},
    {"A5", "DevOvlRLVA_A5"},
    {"B6", "DevOvlRLVA_B6"},
    {"A6", "DevOvlRLVA_A6"},
    {"Fls1", "DevOvlRLVA_8x13"},
    {"Fls2", "DevOvlRLVA_8qtr13"},
    {"Fls3", "DevOvlRLVA_8half13"},
    {"Fls4", "DevOvlRLVA_220330mm"},
    {"Fls5", "DevOvlRLVA_8half13half"},
    {"Fls6", "DevOvlRLVA_8hq13qtr"},
    {"In11x17", "DevOvlRLVA_11x17inch"},
    {"In8_1_2x14", "DevOvlRLVA_8half14"},
    {"In8_1_2x11", "DevOvlRLVA_8half11"},
    {"In7_1_4x10_1_2", "DevOvlRLVA_7qtr10half"},
    {"In5_1_2x8_1_2", "DevOvlRLVA_5half8half"},
    {"JapanesePostCard", "DevOvlRLVA_JpnPostcard"},
    {"PostCard4x6", "DevOvlRLVA_4x6Postcard"},
    {"8K_3", "DevOvlRLVA_8K"},
    {"16K_3", "DevOvlRLVA_16K"},
    {"PhotoE", "DevOvlRLVA_E_Size"},
    {"PhotoL", "DevOvlRLVA_L_Sise"},
    {"9x13", "DevOvlRLVA_9cm13cm"},
    {"10x15", "DevOvlRLVA_10cm15cm"},
    {"13x18", "DevOvlRLVA_13cm18cm"},
    {"In4x6", "DevOvlRLVA_4x6inch"},
    {"In3x5", "DevOvlRLVA_3x5inch"},
    {"In225x325", "DevOvlRLVA__2qtr13qtr1"},
    {"Custom", "DevOvlRLVA_UserPaper"},
    {"Sef", "DevOvlRLVA_Landscape"},
    {"Lef", "DevOvlRLVA_Portrait"},
    {"Black", "DevOvlRLVA_Black"},
    {"FullColor", "DevOvlRLVA_FullColor"},
    {"Dpi600x600", "DevOvlRLVA_600dpi"},
};
constexpr const char* kUnknown = "DevOvl_Unknown";

// Folds ASCII letters only, so the result does not depend on the locale. Equal terminators end the
// comparison early, and n equal bytes also count as a match, which allows for a field with no
// terminator. "a4" equals "A4", but "A4" does not equal "A4R".
bool SameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
  return true;
}

// Keeps at most capacity - 1 characters and zeroes the rest; a null text leaves the buffer empty.
// The buffer is cleared first, so text must not point into it.
void Copy(WCHAR* out, size_t capacity, const WCHAR* text) {
  std::memset(out, 0, capacity * sizeof(WCHAR));
  for (size_t i = 0; text && i + 1 < capacity && text[i]; ++i) out[i] = text[i];
}

// A byte string of a device record, ended inside its field.
template <size_t N>
std::string Field(const char (&field)[N]) {
  // The length is bounded by the field, because a text that fills it has no terminator.
  return std::string(field, strnlen(field, N));
}

const ControlTextRecord* TextTable() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DevOverlayInfo) : nullptr;
}

// The model's name of overlay number n ("DevOvlSurfaceSelName" option n - 1).
void ModelName(int n, WCHAR* out, size_t capacity) {
  std::memset(out, 0, capacity * sizeof(WCHAR));
  ModelContext* ctx = Ctx_Current();
  const OptionRecord* o = ctx ? Ctx_OptionList(ctx, BL_DevOvlSurfaceSelName) : nullptr;
  // Records are stepped over by their own stored size. A zero size or an empty keyword ends the
  // list, and the name then stays empty.
  for (int i = 0; o && o->size && o->keyword[0]; ++i) {
    if (i == n - 1) {
      if (o->size >= sizeof(OptionTextRecord)) {
        WCHAR text[48];
        // The local copy is terminated by force, since a text filling all 48 characters would
        // otherwise be read past its end.
        std::memcpy(text, reinterpret_cast<const OptionTextRecord*>(o)->text, sizeof text);
        text[47] = 0;
        Copy(out, capacity, text);
      }
      return;
    }
    o = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(o) + o->size);
  }
}

// The text of a device value; a value whose text the model lacks reads as
// one the driver does not know.
void MappedText(const ControlTextRecord* table, const std::string& deviceKeyword, WCHAR* out) {
  WO_LookupDevOvlText(table, WO_DevOvlTextKey(deviceKeyword.c_str()), out, 48);
  // Reached also when the keyword is known but the model's table has no text for it.
  if (!out[0]) WO_LookupDevOvlText(table, kUnknown, out, 48);
}

}  // namespace

void WO_SetDeviceServices(const WO_DeviceServices& services) { g_services = services; }

void WO_LookupDevOvlText(const ControlTextRecord* table, const char* keyword, WCHAR* out, size_t capacity,
                         const CodePlace& where) {
  if (!out || capacity == 0) return;
  std::memset(out, 0, capacity * sizeof(WCHAR));
  if (!table || !keyword) return;
  for (const ControlTextRecord* r = table; r->key[0]; ++r) {
    if (!SameNoCase(r->key, keyword, sizeof r->key)) continue;
    for (size_t i = 0; i + 1 < capacity && i < 64 && r->text[i]; ++i) out[i] = r->text[i];
    // The first matching row decides, even when its text is empty; that case is then reported as a
    // miss too.
    break;
  }
  if (!out[0])
    if (const char* node = Lookup_TableNode(table)) Lookup_Miss(node, keyword, where);
}

const char* WO_DevOvlTextKey(const char* deviceKeyword) {
  if (!deviceKeyword) return kUnknown;
  for (const KeyText& k : kDeviceTexts)
    if (SameNoCase(k.device, deviceKeyword, 32)) return k.text;
  return kUnknown;  // "Unknown", "Unidentified" and anything else
}

WCHAR (*WO_DeviceOverlayNames(PageWorkArea* work))[100] {
  if (!work) return nullptr;
  // LPTR zeroes the memory, and the reset relies on this: an empty first character means the name
  // was not filled yet. A failed allocation is tried again at the next call.
  if (!work->pDevOvlNames)
    work->pDevOvlNames =
        static_cast<WCHAR(*)[100]>(LocalAlloc(LPTR, sizeof(WCHAR) * 100 * kDeviceOverlayCount));
  return work->pDevOvlNames;
}

void WO_ReleaseDeviceOverlayNames(PageWorkArea* work) {
  if (!work || !work->pDevOvlNames) return;
  LocalFree(work->pDevOvlNames);
  work->pDevOvlNames = nullptr;
}

// Gives every row the "unknown" text and clears its present mark. Names are filled only where
// still empty, so those from an earlier load survive until the parser replaces them.
void WO_ResetDeviceOverlayTable(HWND, const PageContext* context) {
  PageWorkArea* work = Sheet_GetWorkArea(context);
  if (!work) return;
  WCHAR unknown[260];
  WO_LookupDevOvlText(TextTable(), kUnknown, unknown, 260);
  WCHAR (*names)[100] = WO_DeviceOverlayNames(work);
  for (int n = 1; n <= kDeviceOverlayCount; ++n) {
    DeviceOverlayRow& row = work->devOvlRows[n - 1];
    std::memset(&row, 0, sizeof row);
    if (names && !names[n - 1][0]) ModelName(n, names[n - 1], 100);
    for (WCHAR* text : {row.szPaper, row.szOrientation, row.szColor, row.szDate, row.szResolution})
      Copy(text, 48, unknown);
  }
}

void WO_ParseDeviceOverlayList(HWND, const PageContext* context) {
  PageWorkArea* work = Sheet_GetWorkArea(context);
  if (!work || !work->pOverlayListBuffer || work->cbOverlayListBuffer < sizeof(RlvaOverlayList)) return;
  const auto* list = static_cast<const RlvaOverlayList*>(work->pOverlayListBuffer);
  const ControlTextRecord* table = TextTable();
  WCHAR (*names)[100] = WO_DeviceOverlayNames(work);
  WCHAR unknown[48];
  WO_LookupDevOvlText(table, kUnknown, unknown, 48);
  // The device's count is clamped to the array: -3 gives 0 and 250 gives 100.
  const int count = list->nCount < 0 ? 0 : list->nCount > kDeviceOverlayCount ? kDeviceOverlayCount : list->nCount;
  for (int i = 0; i < count; ++i) {
    const RlvaOverlayEntry& e = list->entries[i];
    // The reported number, not the position in the list, picks the row, so entries may come in any
    // order; of two with the same number the later one wins. The range check protects the index
    // below.
    if (e.nNumber < 1 || e.nNumber > static_cast<uint32_t>(kDeviceOverlayCount) || !e.bPresent) continue;
    DeviceOverlayRow& row = work->devOvlRows[e.nNumber - 1];
    row.bPresent = 1;
    if (names) {
      WCHAR* name = names[e.nNumber - 1];
      std::memset(name, 0, 100 * sizeof(WCHAR));
      // The star marks a name that came from the device; the converted text starts after it, and
      // at most 98 characters leave the last place for the terminator.
      name[0] = u'*';
      const std::string utf8 = Field(e.szName);
      if (!utf8.empty())
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), name + 1, 98);
      name[99] = 0;
    }
    MappedText(table, Field(e.szPaper), row.szPaper);
    MappedText(table, Field(e.szOrientation), row.szOrientation);
    MappedText(table, Field(e.szColor), row.szColor);
    MappedText(table, Field(e.szResolution), row.szResolution);
    const std::string month = Field(e.szMonth), day = Field(e.szDay);
    // A date needs all three parts: year 2024, month "5" and day "7" give "2024/5/7". If one is
    // missing the row shows the "unknown" text.
    if (e.nYear != 0 && !month.empty() && !day.empty()) {
      const std::string date = std::to_string(e.nYear) + "/" + month + "/" + day;
      std::memset(row.szDate, 0, sizeof row.szDate);
      MultiByteToWideChar(CP_ACP, 0, date.c_str(), static_cast<int>(date.size()), row.szDate, 47);
      row.szDate[47] = 0;
    } else {
      Copy(row.szDate, 48, unknown);
    }
  }
  WCHAR off[48];
  WO_LookupDevOvlText(table, "DevOvl_OFF", off, 48);
  // Rows no entry marked as present get the "off" text and the model's own name, which also
  // removes a starred name left by an earlier load. This must follow the loop above, which sets
  // the marks.
  for (int n = 1; n <= kDeviceOverlayCount; ++n) {
    DeviceOverlayRow& row = work->devOvlRows[n - 1];
    if (row.bPresent) continue;
    if (names) ModelName(n, names[n - 1], 100);
    for (WCHAR* text : {row.szPaper, row.szOrientation, row.szColor, row.szDate, row.szResolution})
      Copy(text, 48, off);
  }
}

int DevOvl_LoadDeviceList(HWND page, const PageContext* context, int form) {
  // Done before any check, so when the load fails the rows read as unknown instead of showing the
  // previous list.
  WO_ResetDeviceOverlayTable(page, context);
  PageWorkArea* work = Sheet_GetWorkArea(context);
  if (!work || !work->pOverlayListBuffer || work->cbOverlayListBuffer < sizeof(RlvaOverlayList)) return 0;
  const WO_DeviceAcquisition acquire = form == 0 ? g_services.overlayList : g_services.overlayListEx;
  if (!acquire || !acquire(page, Sheet_GetPrinterHandle(context), work->pRlvaCom, Sheet_GetDeviceOptions(context),
                           Sheet_GetPrivateDevMode(context), work))
    return 0;
  work->bOverlaysAcquired = 1;
  WO_ParseDeviceOverlayList(page, context);
  return 1;
}

int WO_AcquireHeaderFooter(HWND page, const PageContext* context, int form) {
  PageWorkArea* work = Sheet_GetWorkArea(context);
  // The buffer must hold the full record before the service is asked to write into it.
  if (!work || !work->pHeaderFooterBuffer || work->cbHeaderFooterBuffer < kRlvaHeaderFooterBytes) return 0;
  const WO_DeviceAcquisition acquire = form == 0 ? g_services.headerFooter : g_services.headerFooterEx;
  if (!acquire || !acquire(page, Sheet_GetPrinterHandle(context), work->pRlvaCom, Sheet_GetDeviceOptions(context),
                           Sheet_GetPrivateDevMode(context), work))
    return 0;
  work->bHeaderFooterAcquired = 1;
  // Optional: without this callback the settings stay in the buffer and the call still answers 1.
  if (g_services.takeHeaderFooter) g_services.takeHeaderFooter(page, context);
  return 1;
}
