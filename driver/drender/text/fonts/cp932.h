// Code page 932 as the printer's Japanese fonts know it: which UTF-16 code
// units they can show, and their Shift-JIS codes.  The data is generated at
// build time from the C library's code-page tables, so it does not depend on
// what the running system has installed.
#pragma once
#include <cstdint>

namespace vx::render {

// 1 when the character is in the device fonts' repertoire, else 0.
int Txt_IsCharInDeviceRepertoire(uint16_t ch);  // for code units below 0x8000
int Txt_IsCharInDeviceRepertoireHigh(uint16_t ch);

// The Shift-JIS code of a character of code page 932: a single byte (below
// 0x100) or lead * 256 + trail; 0 when the code page has no such character
// (U+0000 answers 0 as well).
uint16_t Txt_UnicodeToShiftJis(uint16_t ch);

}  // namespace vx::render
