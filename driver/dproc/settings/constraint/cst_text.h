// Texts of the constraint messages.
#pragma once
#include <cstddef>

#include "windows.h"

// The longest text of a message box, and of one message line.
inline constexpr size_t kCstBoxTextUnits = 1024;
inline constexpr size_t kCstMessageLineUnits = 581;

// Appends `line` to `text`: copied into an empty text, else after CR LF;
// never beyond capacity - 1 units.
void Text_AppendLine(WCHAR* text, size_t capacity, const WCHAR* line);
// Backslash followed by "n" becomes a space and a line feed (length kept).
void Cmn_ExpandNewlineEscapes(WCHAR* text);
