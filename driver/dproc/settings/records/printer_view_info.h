// The record a page fills to ask the device module for its printer picture:
// what to draw (document or device view), the model's device-option table
// and the sheet's installed options, the input tray in effect and one flag
// per output bin and finishing setting.  It crosses modules packed, so
// pointers and integers sit unaligned and are read through the accessors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
struct PrinterViewInfo {
  uint8_t kind;          // 1 document view, 0 device view (only the pointers set)
  uint8_t optionList[8]; // the model's device-option table (pointer)
  uint8_t devOption[8];  // the sheet's DevOption (pointer)
  char inTray[32];       // input-tray keyword in effect, NUL-terminated; empty: none
  uint8_t bin258[4], bin271[4], bin272[4], bin274[4], bin276[4], bin273[4], bin275[4], bin277[4], bin278[4],
      bin279[4], bin280[4], bin281[4];
  uint8_t centerStapleFold[4];
  uint8_t piTray1Cover[4];  // a front or back cover from post-inserter tray 1
  uint8_t piTray2Cover[4];
  uint8_t fold3[4], fold4[4], fold5[4], fold6[4];
  uint8_t trim[4];
  uint8_t fold15[4], fold13[4], fold14[4];
  uint8_t fold1[4], fold2[4];
  uint8_t fold7[4], fold8[4], fold9[4], fold10[4], fold11[4], fold12[4];
  uint8_t folding[4];
  uint8_t fold18[4], fold19[4], fold20[4], fold21[4];
};
#pragma pack(pop)

static_assert(sizeof(PrinterViewInfo) == 193);
static_assert(offsetof(PrinterViewInfo, optionList) == 1 && offsetof(PrinterViewInfo, devOption) == 9 &&
              offsetof(PrinterViewInfo, inTray) == 17 && offsetof(PrinterViewInfo, bin258) == 49 &&
              offsetof(PrinterViewInfo, bin272) == 57 && offsetof(PrinterViewInfo, bin280) == 89 &&
              offsetof(PrinterViewInfo, centerStapleFold) == 97 && offsetof(PrinterViewInfo, piTray1Cover) == 101 &&
              offsetof(PrinterViewInfo, fold3) == 109 && offsetof(PrinterViewInfo, trim) == 125 &&
              offsetof(PrinterViewInfo, fold15) == 129 && offsetof(PrinterViewInfo, fold1) == 141 &&
              offsetof(PrinterViewInfo, fold7) == 149 && offsetof(PrinterViewInfo, folding) == 173 &&
              offsetof(PrinterViewInfo, fold18) == 177 && offsetof(PrinterViewInfo, fold21) == 189);

inline int32_t PVI_Int(const uint8_t (&field)[4]) {
  int32_t v;
  std::memcpy(&v, field, 4);
  return v;
}
inline void PVI_SetInt(uint8_t (&field)[4], int32_t v) { std::memcpy(field, &v, 4); }
inline const void* PVI_Pointer(const uint8_t (&field)[8]) {
  const void* p;
  std::memcpy(&p, field, 8);
  return p;
}
inline void PVI_SetPointer(uint8_t (&field)[8], const void* p) { std::memcpy(field, &p, 8); }
