// Custom paper classes in rules: whether the job's paper, or an entry of a
// paper list, belongs to the standard, extended or long-paper custom class,
// and comparisons of custom paper dimensions.
#pragma once
#include <cstdint>

#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_page.h"
#include "paper/custom_size.h"

struct CmnDevCap;

enum : int32_t { kPaperUser = 256, kPaperSlotFirst = 512, kPaperSlotLast = 521, kPaperFormFlag = 0x1000 };

// 1 for 256, a custom slot or a server form.
int Cst_IsCustomPaperValue(int32_t value);
// The class a class option (0xFFEE, 0xFFED, 0xFFEC) stands for, 0 for others.
int Cst_ClassOfOption(int32_t option);

int Cst_MatchCustomPaperClass(const CstPage* sheet, const CmnDevCap* cap, const WCHAR* keyword, int32_t classOption,
                              const OEMDEV* dm, int32_t* customSlot);
int Cst_CurrentPaperInClass(const CstPage* page, int32_t item, int32_t classOption, int32_t current);
void Cst_FlagCustomPaperOptions(const CstPage* page, int32_t item, int32_t classOption, uint32_t mark);
int Cst_AreBothCustomPaper(int32_t item, int32_t current, int32_t option);
int Cst_IsLongCustomPaper(const CmnDevCap* cap, const OEMDEV* dm);
int Cst_CompareCustomDimension(const ConstraintItem* items, int32_t item, int32_t number, DWORD op);
// Compares two values by a rule operator (false for unknown operators).
int Cst_CompareByOperator(int32_t current, int32_t option, DWORD op);
