// Shared pieces of the template parameter writers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cipher/cipher_keys.h"
#include "templates.h"

namespace vx::render {

struct PDEV;

namespace tplv {

// Wipes a string's bytes before it goes.
struct SecretString {
  std::string s;
  ~SecretString() {
    if (!s.empty()) Cipher_Wipe(s.data(), s.size());
  }
};

std::string WideToBytes(const char16_t* text, size_t maxChars, bool utf8);
std::u16string AnsiToWide(const char* text, size_t maxChars);
// Copies at most n bytes and terminates when fewer were written.
uint32_t PutBytes(const std::string& text, char* out, uint32_t n);
// A number ("%ld") or a model word through the value text writer.
int Number(long v, bool utf8, char* out, uint32_t n);
int Word(const char* w, bool utf8, char* out, uint32_t n);
// An empty value that counts as success.
inline int Empty(char* out, uint32_t n) {
  if (n) out[0] = 0;
  return 1;
}

// The name (extra text) of the first entry of a model option list whose value
// is `id`, else of the list's end entry; 0 without a list.
template <typename T>
int ListName(const T* list, long id, bool utf8, char* out, uint32_t n) {
  if (!list) return 0;
  const T* e = list;
  for (; e->h.szKeyword[0]; ++e)
    if (e->h.nValue == id) break;
  char text[129] = {};
  std::memcpy(text, e->szExtra, 128);
  return Word(text, utf8, out, n);
}
// The same name, or null when no entry has that value.
template <typename T>
const char* ListNameOf(const T* list, long id) {
  if (!list) return nullptr;
  for (const T* e = list; e->h.szKeyword[0]; ++e)
    if (e->h.nValue == id) return e->szExtra;
  return nullptr;
}

// Paper type of the job's tray: the first tray's own values, else the tray's record.
long TrayPaperType(PDEV* pdev);

// Writers of the paper, tray, cover and custom-paper parameters.
int P_OutPaperSize(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperNo(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperUnit(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperWidth(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperWidthM(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeightM(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperWidthI(PDEV*, bool, bool, int, char*, uint32_t);
int P_CustomPaperHeightI(PDEV*, bool, bool, int, char*, uint32_t);
int P_MediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_MediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_PaperArrangement(PDEV*, bool, bool, int, char*, uint32_t);
int P_FrontCoverTray(PDEV*, bool, bool, int, char*, uint32_t);
int P_BackCoverTray(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaType(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_FCTrayMediaPrePunched(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaType(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaWeight(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaColor(PDEV*, bool, bool, int, char*, uint32_t);
int P_BCTrayMediaPrePunched(PDEV*, bool, bool, int, char*, uint32_t);
int P_OHPOpTray(PDEV*, bool, bool, int, char*, uint32_t);
int P_CarbonCopyTray(PDEV*, bool, bool, int, char*, uint32_t);
int P_PBTray(PDEV*, bool, bool, int, char*, uint32_t);

// Writers of the device input screens (interim authentication).
int P_InpControlCount(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlNumber(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlID(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpControlType(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpStringValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpNumericValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpToggleValue(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeYear(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeMonth(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeDay(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeHour(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeMinute(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeTZHour(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpDateTimeTZMinute(PDEV*, bool, bool, int, char*, uint32_t);
int P_InpSelectionID(PDEV*, bool, bool, int, char*, uint32_t);
int P_InterimScreenID(PDEV*, bool, bool, int, char*, uint32_t);

}  // namespace tplv
}  // namespace vx::render
