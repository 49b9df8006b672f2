// Command templates of the model data and the values that fill them.
//
// A command text is a quoted body with backslash escapes and placeholders
// "%s{SOURCE(NAME),MAX,ENCODING,CIPHER}", optionally followed by "/OMIT"
// (leave the command out when a placeholder yields nothing).  Values from
// outside the model data (document, user, computer and box names, e-mail,
// department, domain, expense code, device input) are neutralised before
// they reach a command: no control byte, no double quote, a capped length,
// and no backslash rule; the backslash rule is for model texts only.
#pragma once
#include <cstddef>
#include <cstdint>
#include "lookup_misses/code_place.h"

#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "params/param_encrypt.h"
#include "params/param_text.h"
#include "params/param_values.h"
#include "windows.h"

namespace vx::render {

struct PDEV;
struct CommandRecord;
struct ColorSettingRecord;
struct JobCommandEntry;

constexpr uint32_t kTplTextSize = 1024;
constexpr uint32_t kTplCommandSize = 2048;

// ---- Templates.
uint32_t Tpl_UnescapeCommandText(const char* text, char* out, uint32_t outSize);
int Tpl_EmitCommand(PDEV* pdev, const char* text);
int Tpl_ExpandParam(PDEV* pdev, const char* text, char* value, uint32_t size, uint32_t* valueLength,
                    uint8_t* cipherKind);
// Where emitted commands go: the header being assembled, else the job stream.
int JobCmd_Write(PDEV* pdev, const void* bytes, uint32_t length);

// ---- Lookups in a list's records.
// The records of entry `index` of a command list (null for no list).
const CommandRecord* JobCmd_EntryRecords(JobCommandEntry* list, uint32_t index);
uint32_t Tpl_FindCommandRecord(const CommandRecord* records, const char* name);
uint32_t Tpl_FindName64(const ColorSettingRecord* records, const char* name);
// The text of command `name` of the records of list entry `entry` ("" when
// missing, which is a lookup miss of that entry).
const char* JobCmd_CommandText(const CommandRecord* records, const char* entry, const char* name,
                               const CodePlace& where = CodePlace::current());
// The text of record `name` of entry `index` of the start-command list ("" when missing).
const char* JobCmd_RecordText(PDEV* pdev, uint32_t entryIndex, const char* name,
                              const CodePlace& where = CodePlace::current());
// Emits record `name` of entry `index`; the emission's result.
int JobCmd_EmitRecord(PDEV* pdev, uint32_t entryIndex, const char* name,
                      const CodePlace& where = CodePlace::current());

}  // namespace vx::render
