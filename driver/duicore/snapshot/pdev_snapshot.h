// A copy of the graphics module's per-device record as the document steps
// read it, the places in it they use, and the model's capability values
// beside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "windows.h"

// A copy of the graphics module's per-device record (42,480 bytes), or null
// when it cannot be had.
std::unique_ptr<uint8_t[]> Udc_TakePdevSnapshot(HDC dc);

// A 32-bit value of the current model's common capability record at
// `offset`; 0 without a model or past the record.
int32_t Udc_CapAt(size_t offset);

// Places in the record's copy that the document steps read.
namespace pdevsnap {
constexpr size_t kBytes = 42480;
constexpr size_t kOemDevAt = 8 + 224;               // the job's private settings section
constexpr size_t kDevOptionAt = 8 + 8496 + 132;     // its device options
constexpr size_t kJobIdAt = 20712;                  // the job id DrvStartDoc stored
constexpr size_t kPageValue1At = 20820, kPageValue2At = 20824;
constexpr size_t kPagesStartedAt = 22300;
constexpr size_t kLogicalPageAt = 33872;
constexpr size_t kSpooledCountAt = 34120;
constexpr size_t kPhysicalPagesAt = 34140;
constexpr size_t kLastJobIdAt = 34176;

// A value of the copy, read without alignment.
template <class T>
T At(const uint8_t* p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}
}  // namespace pdevsnap
