// Texts a model brings: the result messages of device communication and of
// the print-start check, and the version texts of the model data files.
//
// The result messages belong to the model that loaded them: each model
// context has its own copy of both message tables, so loading or unloading
// one model never changes another's texts.
#pragma once
#include <cstdint>
#include "lookup_misses/code_place.h"

#include "qmd/qmd_file.h"
#include "winnt.h"

struct ModelContext;

constexpr int kRlvaMessageRows = 22;
constexpr int kPrintStartMessageRows = 3;
constexpr DWORD kMessageTextUnits = 290;

struct RlvaErrorMessageRow {
  int32_t flags;         // 1 by result code, 2 by error-detail name, 0 none
  int32_t code;
  const char* detail;    // error-detail name or ""
  int32_t number;        // message number
  WCHAR* text;           // owned copy, null until loaded
};

struct PrintStartMessageRow {
  uint32_t flags;  // bit 0: match by code; bit 1: a yes/no question
  uint32_t code;
  uint32_t number;
  WCHAR* text;
};

// Loads node "MessageStr" into the current context's tables; 1 when read.
int Qmd_LoadMessageStr(QmdFile* file);
int Qmd_LoadMessageStrFor(ModelContext* ctx, QmdFile* file);
// Frees the current context's texts.
void Qmd_FreeMessageStr();
void Qmd_FreeMessageStrFor(ModelContext* ctx);

// The context's rows (22 and 3); the built-in rows without texts when the
// context has loaded none.
const RlvaErrorMessageRow* Rlva_MessageRows(ModelContext* ctx);
const PrintStartMessageRow* PrintStart_MessageRows(ModelContext* ctx);
// The text of a result: by code, else by detail name; an unknown result has
// the text of message 424.  Empty when the model has no such text.
const WCHAR* Rlva_MessageText(ModelContext* ctx, int32_t code, const char* detail);
// A number the model gives no text for is a lookup miss.
const WCHAR* Rlva_MessageTextByNumber(ModelContext* ctx, int32_t number,
                                      const CodePlace& where = CodePlace::current());

// ---- Version texts (module-wide, 32 units each).
enum VersionText { kVerBasic, kVerUISetup, kVerLocalize, kVerCommand, kVerConstraint, kVerDriver, kVersionTextCount };
const WCHAR* Qmd_VersionText(VersionText which);
// Restores the built-in values.
void Qmd_ResetVersionTexts();
void Qmd_LoadVersionInfo(QmdFile* file);
void Qmd_LoadCommandVersion(HMODULE module);
void Qmd_LoadDriverVersion(HMODULE module);
// The same from an open file (the loaders above open the file beside the module).
void Qmd_LoadCommandVersionFrom(QmdFile* file);
void Qmd_LoadDriverVersionFrom(QmdFile* file);
void Qmd_TakeCstVersion(const void* constraintHeader, size_t headerBytes);
