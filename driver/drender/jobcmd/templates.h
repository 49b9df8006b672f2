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

#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "windows.h"

namespace vx::render {

struct PDEV;
struct CommandRecord;
struct ColorSettingRecord;

constexpr uint32_t kTplTextSize = 1024;
constexpr uint32_t kTplCommandSize = 2048;
// Longest value from outside the model data that a command carries.
constexpr uint32_t kTplOutsideValueMax = 255;

// ---- Templates.
uint32_t Tpl_UnescapeCommandText(const char* text, char* out, uint32_t outSize);
int Tpl_EmitCommand(PDEV* pdev, const char* text);
int Tpl_ExpandParam(PDEV* pdev, const char* text, char* value, uint32_t size, uint32_t* valueLength,
                    uint8_t* cipherKind);
// Where emitted commands go: the header being assembled, else the job stream.
int JobCmd_Write(PDEV* pdev, const void* bytes, uint32_t length);

// ---- Lookups in a list's records.
uint32_t Tpl_FindCommandRecord(const CommandRecord* records, const char* name);
uint32_t Tpl_FindName64(const ColorSettingRecord* records, const char* name);
// The text of record `name` of entry `index` of the start-command list ("" when missing).
const char* JobCmd_RecordText(PDEV* pdev, uint32_t entryIndex, const char* name);
// Emits record `name` of entry `index`; the emission's result.
int JobCmd_EmitRecord(PDEV* pdev, uint32_t entryIndex, const char* name);

// ---- Parameter values.
// Shape of every value writer: 1 success, 0 failure (the command is left out).
using TplWriter = int (*)(PDEV* pdev, bool api, bool utf8, int cipher, char* out, uint32_t n);
// How a parameter's value is to be treated.
enum TplParamClass : uint8_t {
  kTplModel = 0,    // made by the driver or the model data
  kTplOutside = 1,  // from a document, a user, the registry or the device
  kTplSecret = 2,   // a password or token
};
struct TplParam {
  const char* name;
  TplWriter writer;
  TplParamClass kind;
};
// The parameter of that exact name, or null.
const TplParam* Tpl_FindParam(const char* name);

// Common value text writer of model-side texts: optional UTF-8 conversion of
// the ANSI text, cut to n, and every pair of backslashes becomes CR LF.
int Tpl_WriteValueText(const char* ansi, bool utf8, char* out, uint32_t n);
// The same for texts from outside: converted, neutralised, capped; no
// backslash rule.
int Tpl_WriteOutsideText(const char* ansi, bool utf8, char* out, uint32_t n);
int Tpl_WriteOutsideWide(const char16_t* text, size_t maxChars, bool utf8, char* out, uint32_t n);
// Replaces control bytes and double quotes and cuts to `cap` bytes (on a
// character boundary for UTF-8); answers the new length.
size_t Tpl_NeutraliseValue(char* text, size_t length, size_t cap, bool utf8);

// ---- Password parameter encryption.
// Enciphers the value in place with the model's cipher and the key chosen
// by the printer's machine code; the cipher length, 0 on failure.  A model
// without a cipher answers the plain length.
int Tpl_EncryptParamValue(HANDLE printer, const DevOption* devOption, const DeviceOptionEntry* options, uint8_t* value,
                          uint32_t n);
void Tpl_KeyIndexByModelCode(const DevOption* devOption, const DeviceOptionEntry* options, int32_t* keyId,
                             int32_t* subId);
void Tpl_KeyIndexByModelCode2(const DevOption* devOption, const DeviceOptionEntry* options, int32_t* keyId,
                              int32_t* subId);
// The model's cipher kind: 0 none, 1 AES (values as hexadecimal text), 2 DES (binary).
int Tpl_ModelCipherKind();

// The job's binding edge code (14: the paper's own edge).
int Tpl_BindingCode(PDEV* pdev);

// ---- Device options and model switches.
// 1 when the device option `feature` of the job selects `option` (case ignored).
int Opt_IsSelected(const DevOption* devOption, const char* feature, const char* option);
const char* Opt_SelectedKeyword(const DevOption* devOption, const char* feature);

}  // namespace vx::render
