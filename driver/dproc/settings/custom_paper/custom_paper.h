// The printer's custom paper list beyond reading it: the micrometre
// conversions its sizes call for, paper ids, name acceptance and the commit
// that stores the list and keeps the spooler's forms in step with it.
#pragma once
#include <cstdint>

#include <winspool.h>

#include "devcap/devcap.h"
#include "records/by_feature/custom_paper.h"
#include "windows.h"

// ---- Micrometre conversions.  Saturating ones form the product in 64 bits
// and hold a result beyond 32 bits at the end of the input's sign; rounding
// is (a*b + c/2)/c, divided toward zero.
int32_t Unit_SatMulDivRound(int32_t a, int32_t b, int32_t c);
int32_t Unit_UmToMmRound(int32_t um);
int32_t Unit_UmToIn100Ceil(int32_t um);
int32_t Unit_UmToIn100(int32_t um);
int32_t Unit_UmToIn100Round(int32_t um);
int32_t Unit_In100ToUm(int32_t in100);
int32_t Unit_In100ToUmSat(int32_t in100);
int32_t Unit_UmToIn1000Sat(int32_t um);
int32_t Unit_In1000ToUmSat(int32_t in1000);

// The paper id of a new entry: the smallest of 512..521 no entry uses; 0
// when all are taken.
int CustomPaper_NextId(const CustomPaperEntry* entries, int count);

// The spooler form an entry registers as: a user form of its name, size and
// imageable area.  With a TYPE3 custom paper model whose printable width
// (0.1 mm, 0 for none) is narrower than the entry, the area runs across the
// printable width.  `name` receives the name (36 units).
FORM_INFO_1W CustomPaper_FormOf(const CustomPaperEntry& entry, const CmnDevCap* cap, char16_t name[36]);

// Whether `name` is acceptable for entry `excluded` of a list: not empty,
// no model paper or output paper of that name, no other entry of the list,
// and (when `printer` is given) no spooler form of that name unless an entry
// of `own` has it.  Letter case is ignored throughout.
int CustomPaper_IsNameAccepted(const CmnDevCap* cap, const CustomPaperEntry* list, int count, int excluded,
                               const char16_t* name, HANDLE printer, const CustomPaperData* own);

// Stores a list as the printer's value (at most nine entries, in order) and
// then, when `syncForms`, brings the spooler's forms in step by difference:
// a form the value at opening registered and the list no longer has (or has
// with another size) is deleted only when it is still that registration;
// entries without a form get one; a foreign form of an entry's name stays.
// When the value cannot be stored nothing else changes and 0 comes back.
int CustomPaper_Commit(HANDLE printer, int syncForms, const CustomPaperData& opened, const CustomPaperEntry* list,
                       int count);
