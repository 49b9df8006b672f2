// UTF-16 helpers for the platform's own C++ code (not Windows API).
#pragma once
#include <string>
#include <string_view>

#include "../winnt.h"

namespace vx {

// Length of a NUL-terminated UTF-16 string (0 for null).
size_t WLen(const WCHAR* s);
// A view of a NUL-terminated UTF-16 string (empty for null).
std::u16string_view WView(const WCHAR* s);

// UTF-16 <-> UTF-8.  Unpaired surrogates and invalid bytes become U+FFFD.
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);

// ASCII-only case folding, so keyword compares do not depend on the locale.
char16_t FoldAscii(char16_t c);
std::u16string FoldAscii(std::u16string_view s);
bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// Text of the ANSI code page (CP_ACP) <-> UTF-16, for the ANSI forms of the
// calls; unmappable characters become "?".
std::u16string FromAnsi(std::string_view s);
std::string ToAnsi(std::u16string_view s);
// Copies `s` in the ANSI code page into `out` of `cap` bytes, terminated and
// cut short rather than split inside a double-byte character; answers the
// bytes copied (0 when cap is 0).
size_t CopyAnsiCut(std::u16string_view s, char* out, size_t cap);

}  // namespace vx
