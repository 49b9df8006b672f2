// The administrator's fixed settings of a printer (printer data
// "DD-FixSetting").
#include <cstring>

#include "features/vocabulary.h"
#include "model_defaults/model_defaults.h"
#include "winerror.h"
#include "winspool.h"

// Reads a printer's fixed settings in one piece and answers whether a keyword is among them; a
// failed read leaves an all-zero record, in which no keyword is found.
int FixSetting_Read(HANDLE printer, FixSettingRecord* record) {
  if (!record) return 0;
  std::memset(record, 0, sizeof *record);
  DWORD type = 0;
  DWORD needed = 0;
  WCHAR name[] = u"DD-FixSetting";
  const DWORD rc = GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(record), sizeof *record, &needed);
  if (rc != ERROR_SUCCESS) {
    std::memset(record, 0, sizeof *record);
    return 0;
  }
  if (needed != sizeof *record) {
    // A value of another size is no record: nothing is fixed.
    std::memset(record, 0, sizeof *record);
    return 0;
  }
  if (record->count > kFixSettingEntries) record->count = kFixSettingEntries;
  return 1;
}

int FixSetting_IsFixed(const FixSettingRecord* record, const char* keyword) {
  if (!record || !keyword) return 0;
  // Bounded here too, so that a record from another source stays inside the array: a count of 9
  // checks 7 entries.
  const DWORD n = record->count < kFixSettingEntries ? record->count : kFixSettingEntries;
  for (DWORD i = 0; i < n; ++i) {
    // A stored key may fill all 32 bytes; the 33rd ends it.
    char key[33] = {};
    std::memcpy(key, record->entries[i].key, 32);
    if (Keyword_EqualsNoCase(key, keyword)) return 1;
  }
  return 0;
}
