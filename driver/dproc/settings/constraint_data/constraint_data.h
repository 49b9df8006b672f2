// The settings rules of a model: the constraint data file VORDEX_C.QMD, its
// records as they lie in the file, and the in-memory rule set the constraint
// engine reads.
#pragma once
#include "winnt.h"

struct QmdFile;

#pragma pack(push, 1)

struct ConstraintFileHeader {
  LONG recordCount;
  DWORD recordOffset;
  DWORD reserved8;
  LONG conditionTotal;
  DWORD conditionOffset;
  DWORD reserved20;
  LONG tokenTotal;
  DWORD tokenOffset;
  DWORD reserved32;
  LONG actionTotal;
  DWORD actionOffset;
  DWORD reserved44;
  CHAR dataTag[8];  // "Ver_Cst" and a NUL
  BYTE reserved56[56];
  CHAR versionText[128];
};
static_assert(sizeof(ConstraintFileHeader) == 240);
static_assert(offsetof(ConstraintFileHeader, conditionTotal) == 12);
static_assert(offsetof(ConstraintFileHeader, tokenOffset) == 28);
static_assert(offsetof(ConstraintFileHeader, actionOffset) == 40);
static_assert(offsetof(ConstraintFileHeader, dataTag) == 48);
static_assert(offsetof(ConstraintFileHeader, versionText) == 112);

struct ConstraintCondition {
  WCHAR keyword[32];
  WCHAR option[32];
  DWORD compareCode;
};
static_assert(sizeof(ConstraintCondition) == 132);

// A constraint record as the file holds it.
struct ConstraintDiskRecord {
  DWORD recordType;
  BYTE conditionCount;
  BYTE padding5[3];
  DWORD reserved8;
  LONG tokenCount;
  DWORD reserved16;
  ConstraintCondition target;
  ConstraintCondition alternative;
  BYTE actionCount;
  BYTE padding285[3];
  DWORD reserved288;
};
static_assert(sizeof(ConstraintDiskRecord) == 292);
static_assert(offsetof(ConstraintDiskRecord, tokenCount) == 12);
static_assert(offsetof(ConstraintDiskRecord, target) == 20);
static_assert(offsetof(ConstraintDiskRecord, alternative) == 152);
static_assert(offsetof(ConstraintDiskRecord, actionCount) == 284);

typedef LONG ConstraintToken;

struct ConstraintAction {
  DWORD code;
  DWORD argument;
};
static_assert(sizeof(ConstraintAction) == 8);

#pragma pack(pop)

// A constraint record in memory: its conditions, tokens and actions are
// slices of the rule set's shared arrays.
struct ConstraintRecord {
  DWORD recordType;
  BYTE conditionCount;
  ConstraintCondition* conditions;
  LONG tokenCount;
  ConstraintToken* tokens;
  ConstraintCondition target;
  ConstraintCondition alternative;
  BYTE actionCount;
  ConstraintAction* actions;
};

// The rule set of one model: the header as read and the four arrays.  The
// header's recordCount is the number of records.
struct ConstraintData {
  ConstraintFileHeader header;
  ConstraintRecord* records;
  ConstraintCondition* conditions;
  ConstraintToken* tokens;
  ConstraintAction* actions;
};

// Opens the block of `instanceName` in VORDEX_C.QMD beside `module`.
QmdFile* Cst_OpenConstraintFile(HMODULE module, LPCWSTR instanceName);
// Loads the rule set of `instanceName` from VORDEX_C.QMD beside `module`
// into `data` (which holds none), or installs the empty rule set when there
// is no usable constraint data.
void Cst_LoadConstraintData(HMODULE module, LPCWSTR instanceName, ConstraintData* data);
// The same from a file given by its path.
void Cst_LoadConstraintDataFrom(LPCWSTR path, LPCWSTR instanceName, ConstraintData* data);
// The same from an open file (closed by the call).
void Cst_LoadConstraintDataFromFile(QmdFile* file, ConstraintData* data);
// Frees the arrays and zeroes the header.
void Cst_FreeConstraintData(ConstraintData* data);
// One zeroed record, condition, token and action, header zero; no arrays
// when even that cannot be allocated.
void Cst_SetEmptyConstraintData(ConstraintData* data);
