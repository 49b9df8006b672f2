// Enciphered parameter values and the job's device option choices.
#pragma once
#include <cstdint>

#include "records/devoption.h"
#include "windows.h"

namespace vx::render {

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

// ---- Device options and model switches.
// 1 when the device option `feature` of the job selects `option` (case ignored).
int Opt_IsSelected(const DevOption* devOption, const char* feature, const char* option);
const char* Opt_SelectedKeyword(const DevOption* devOption, const char* feature);

}  // namespace vx::render
