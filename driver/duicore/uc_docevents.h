// The document-event dispatcher of the printer interface module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "windows.h"

// Runs the steps of one document event for the DC's job; every event
// answers 1 (a job is refused through the graphics module's cancel flag).
int Udc_DispatchDocumentEvent(HANDLE printer, HDC dc, int event, void* in);

// Whether the DC's job creates an overlay form (FALSE without a record
// copy).
BOOL Udc_IsFormCreationJob(HDC dc);
// The settings module's check of the job's overlay form file; 0 refuses the
// job (1 when the check is missing).
int Udc_CheckFormFile(HANDLE printer, HDC dc);

// A copy of the graphics module's per-device record (42,480 bytes), or null
// when it cannot be had.
std::unique_ptr<uint8_t[]> Udc_TakePdevSnapshot(HDC dc);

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
