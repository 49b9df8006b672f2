// The device's header/footer settings: the answer its web service gives
// (twenty entries of texts, some UTF-8) and the table the driver keeps of
// it per model, which the Header / Footer Detail dialog and the page
// preview read.
#pragma once
#include <cstddef>
#include <cstdint>

// One device setting as the driver keeps it (entry n - 1 for setting n).
struct HeaderFooterDevSetting {
  uint8_t bEnabled;        // the device reports it "On"
  char16_t szName[32];     // at most 31 characters
  uint16_t nDateFormat;    // 0-4 ("Date1".."Date5")
  uint16_t nTimeFormat;    // 0 none, 1 "Time1", 2 "Time2"
  char16_t szHeaderText[128];
  uint8_t bHeaderUserName, bHeaderDateTime, bHeaderSerialNum, bHeaderJobNum;
  char16_t szFooterText[128];
  uint8_t bFooterUserName, bFooterDateTime, bFooterSerialNum, bFooterJobNum;
};
constexpr int kHeaderFooterDevSettings = 20;

// The device's answer: an i16 count at 0, then twenty entries of 1,000
// bytes from byte 4; each text field is read within its own width, as a
// device need not end them.
namespace hf_answer {
constexpr size_t kBytes = 20004, kEntriesAt = 4, kEntryBytes = 1000;
struct Field {
  size_t at, width;
};
constexpr Field kState{0, 34}, kName{34, 326}, kDate{360, 32}, kTime{392, 32}, kHeader{424, 160};
constexpr Field kHeaderFlags[4] = {{584, 32}, {616, 32}, {648, 32}, {680, 32}};  // user, date/time, serial, job
constexpr Field kFooter{712, 160};
constexpr Field kFooterFlags[4] = {{872, 32}, {904, 32}, {936, 32}, {968, 32}};
static_assert(kEntriesAt + 20 * kEntryBytes == kBytes);
static_assert(kFooterFlags[3].at + kFooterFlags[3].width == kEntryBytes);
}  // namespace hf_answer
