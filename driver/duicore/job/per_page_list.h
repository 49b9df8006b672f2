// The job's per-page setting list.
#pragma once
#include <cstdint>
#include <vector>

#include "context/model_context.h"
#include "per_page/per_page_records.h"
#include "records/oemdev.h"
#include "windows.h"

constexpr size_t kPerPageHeaderBytes = kPerPageHeaderSize;

// A stored list as the graphics module takes it: the 82-byte header (name,
// count, tab-paper settings, its entry pointer zero) and the entries behind
// it.  Entries that conflict with the job's settings stay out; the count is
// that of the entries kept, at most the model's entry limit.
std::vector<uint8_t> Udc_ReadPerPageList(HKEY listKey);
// List `listNumber` (1 to 10) of the job's user; empty when it cannot be had.
std::vector<uint8_t> Udc_ReadPerPageListForJob(HANDLE printer, DWORD jobId, int listNumber);
// Hands the job's list to the graphics module when the job uses one; 1.
int Udc_SendPerPageList(HANDLE printer, HDC dc);
// The first entry from `first` on whose page ranges ("1-3,5") hold `page`,
// with its index in *index; null when none does or an item holds more than
// two numbers.  `list` is a list as Udc_ReadPerPageList gives it.
const uint8_t* Udc_FindPageEntry(const std::vector<uint8_t>& list, uint32_t first, uint32_t page, uint32_t* index);
// From *position on, the first entry for `page` that prints a tab text on
// tab paper with print type `type` (-1: any); *position is left at it.
const uint8_t* Udc_NextTabEntry(const std::vector<uint8_t>& list, uint32_t page, uint32_t* position, int32_t type);
