// Finding an installed TrueType face on a device context.
#pragma once
#include <windows.h>

// 1 and the face's LOGFONTW (lfItalic as asked, lfWidth and lfWeight 0) when
// the device has a TrueType font of exactly that face name (case counts);
// a font whose italic flag matches is preferred.  0 otherwise.
int Font_FindFace(HDC dc, void* unused, const WCHAR* face, BYTE italic, LOGFONTW* out);
