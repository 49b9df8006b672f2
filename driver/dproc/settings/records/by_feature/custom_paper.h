// The printer's registered custom papers: printer data "CustomPaperData",
// always 1,002 bytes of REG_BINARY.  This one record is what every module
// reads and what the Custom Paper Setting dialog and the settings import
// write.  Sizes are micrometres (the spooler's form unit); the imageable
// area is measured from the paper's top-left corner.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CustomPaperEntry {
  char16_t szPaperName[36];  // NUL-terminated, at most 35 characters
  int32_t nWidth;            // micrometres
  int32_t nLength;           // feed direction, micrometres
  int32_t nImageLeft;        // from the left paper edge
  int32_t nImageTop;         // from the top paper edge
  int32_t nImageRight;       // from the left paper edge (width - right margin)
  int32_t nImageBottom;      // from the top paper edge (length - bottom margin)
  int16_t nPaperId;          // 512 and above, unique in the list
  int16_t nUnit;             // how the user edits it: 0 millimetres, 1 inches
};
struct CustomPaperData {
  int16_t nCount;  // valid entries, 0 to 10
  CustomPaperEntry entries[10];
};
#pragma pack(pop)
static_assert(sizeof(CustomPaperEntry) == 100);
static_assert(offsetof(CustomPaperEntry, szPaperName) == 0 && offsetof(CustomPaperEntry, nWidth) == 72 &&
              offsetof(CustomPaperEntry, nLength) == 76 && offsetof(CustomPaperEntry, nImageLeft) == 80 &&
              offsetof(CustomPaperEntry, nImageTop) == 84 && offsetof(CustomPaperEntry, nImageRight) == 88 &&
              offsetof(CustomPaperEntry, nImageBottom) == 92 && offsetof(CustomPaperEntry, nPaperId) == 96 &&
              offsetof(CustomPaperEntry, nUnit) == 98);
static_assert(sizeof(CustomPaperData) == 1002 && offsetof(CustomPaperData, entries) == 2);

constexpr int kCustomPaperSlots = 10;
// The list the dialog keeps: the value can carry a tenth entry another
// source wrote, the dialog stores at most nine.
constexpr int kCustomPaperMaxStored = 9;
constexpr int kCustomPaperFirstId = 512;

// The entries a value really holds: its count held to 0..10.
inline int CustomPaper_Count(const CustomPaperData* data) {
  if (!data || data->nCount < 0) return 0;
  return data->nCount > kCustomPaperSlots ? kCustomPaperSlots : data->nCount;
}
// Makes a value read from storage safe to use: the count held to 0..10 and
// every name terminated within its field.
inline void CustomPaper_Sanitize(CustomPaperData* data) {
  if (!data) return;
  data->nCount = static_cast<int16_t>(CustomPaper_Count(data));
  for (CustomPaperEntry& e : data->entries) e.szPaperName[35] = 0;
}
