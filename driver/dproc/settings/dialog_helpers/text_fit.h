// Shortening a text that is too wide for its room: as many leading
// characters as fit, followed by "...".
#pragma once
#include <windows.h>

// Shortens `text` (`length` characters, `width` pixels wide in `dc`) in
// place so that it and "..." fit `available` pixels; the buffer must hold
// length + 4 characters.  Too narrow a room leaves "..." alone; a text whose
// work copy can't be had is left as it was.
void Text_FitWithEllipsis(HDC dc, WCHAR *text, int length, int width, int available);
