// The texts of message and hint boxes: lines appended within a
// capacity and the model's newline escapes.
#pragma once
#include <cstddef>

#include "winnt.h"

// The units of a box's text and of one message line in it.
inline constexpr size_t kCstBoxTextUnits = 1024;
inline constexpr size_t kCstMessageLineUnits = 581;

// Units of `s` before its terminator, at most `max`.
size_t Text_Length(const WCHAR* s, size_t max);
// Appends `line` to `text`: copied into an empty text, else after CR LF;
// never beyond capacity - 1 units.
void Text_AppendLine(WCHAR* text, size_t capacity, const WCHAR* line);
// Backslash followed by "n" becomes a space and a line feed (length kept).
void Cmn_ExpandNewlineEscapes(WCHAR* text);
