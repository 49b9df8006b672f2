// The display order of the 100 device overlay numbers that the user sets by
// sorting the device overlay file list: kept per user and printer as the
// binary value "Order" (100 little-endian 32-bit numbers) in the
// "DevOvlDevFile" key below the printer's user key.  The file list and the
// overlay settings' name combos list the numbers in this order.
#pragma once
#include <windows.h>

#include <cstdint>

#include "sheet/sheet.h"
struct OptionRecord;

constexpr int kDevOvlOrderCount = 100;
constexpr DWORD kDevOvlOrderBytes = kDevOvlOrderCount * sizeof(uint32_t);
static_assert(kDevOvlOrderBytes == 400);

// True when `order` holds each of 1..100 exactly once.
bool DevOvl_IsValidOrder(const uint32_t order[kDevOvlOrderCount]);
// 1, 2, ..., 100.
void DevOvl_IdentityOrder(uint32_t order[kDevOvlOrderCount]);

// Reads the stored order into `order`; 1 when a value of exactly 400 bytes
// holding each of 1..100 once was read, 0 otherwise (null array, no key, no
// value, another size or type, or numbers outside 1..100 or repeated).  On 0
// the array is left zeroed.
int DevOvl_ReadFileOrder(const PageContext *sheet, uint32_t order[kDevOvlOrderCount]);
// Writes `order` (400 bytes, REG_BINARY), creating the key; 1 on success.
int DevOvl_WriteFileOrder(const PageContext *sheet, const uint32_t order[kDevOvlOrderCount]);
// The order the lists show: the stored one, else the identity order.
void DevOvl_EffectiveOrder(const PageContext *sheet, uint32_t order[kDevOvlOrderCount]);

// Empties the combo `id` and lists the options of the name list `options`
// (values 1..100) in the effective order: item text the option's display
// text, item data the option record.
void DevOvl_FillNameCombo(HWND dialog, int id, const OptionRecord *options, const PageContext *sheet);
