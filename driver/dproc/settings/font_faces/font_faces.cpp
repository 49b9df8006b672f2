/*
 * Finds a TrueType face by enumerating the device's fonts with a callback that stops at the first
 * match, first with the italic flag required and then, if nothing matched, without it.
 */
#include "font_faces/font_faces.h"

#include <cstring>

namespace {

struct Search {
  const WCHAR* face;
  BYTE italic;
  bool matchItalic;
  bool found;
  LOGFONTW lf;
};

bool SameFace(const WCHAR* a, const WCHAR* b) {
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  // Names that agree in all LF_FACESIZE characters are equal even without a terminator.
  return true;
}

int CALLBACK Font_EnumProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (!(type & TRUETYPE_FONTTYPE) || !SameFace(lf->lfFaceName, s->face)) return 1;
  if (s->matchItalic && (lf->lfItalic != 0) != (s->italic != 0)) return 1;
  s->lf = *lf;
  s->found = true;
  // Zero ends the enumeration, so the first match is kept.
  return 0;
}

}  // namespace

int Font_FindFace(HDC dc, void*, const WCHAR* face, BYTE italic, LOGFONTW* out) {
  if (!dc || !face || !out) return 0;
  WCHAR wanted[LF_FACESIZE] = {};
  for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) wanted[i] = face[i];
  Search s{wanted, italic, true, false, {}};
  LOGFONTW want{};
  want.lfCharSet = DEFAULT_CHARSET;
  std::memcpy(want.lfFaceName, wanted, sizeof wanted);
  EnumFontFamiliesExW(dc, &want, Font_EnumProc, reinterpret_cast<LPARAM>(&s), 0);
  if (!s.found) {
    s.matchItalic = false;
    EnumFontFamiliesExW(dc, &want, Font_EnumProc, reinterpret_cast<LPARAM>(&s), 0);
  }
  if (!s.found) return 0;
  *out = s.lf;
  // The second pass may have found a font of the other style, so the flag is set to the one asked
  // for.
  out->lfItalic = italic ? 1 : 0;
  out->lfWidth = 0;
  out->lfWeight = 0;
  return 1;
}
