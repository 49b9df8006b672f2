#pragma once

#include <mupdf/fitz.h>

#include <set>

namespace vx::pdf {

// What the font pre-pass remembers over a document: the objects it has
// seen, and the composite fonts it loaded without their Unicode map (their
// text carries glyphs only).
struct FontPrograms {
  std::set<int> seen;                  // numbers of the objects looked at
  std::set<fz_font*> glyphsOnly;       // each kept (fz_keep_font): the owner drops them
};

// Readies the fonts a page uses before the library reads the page, so that
// loading them costs what printing needs:
//  - a font whose program is stored with flate compression alone is loaded
//    now, from its program inflated in one call (the library would inflate
//    it a few bytes at a time); the stream then holds its stored bytes again;
//  - a composite font with an identity encoding, an embedded program and
//    no character collection of the library's own is loaded without its
//    Unicode map: a print draws glyphs, and mapping every code of a
//    two-byte encoding through that map is most of what loading such a font
//    costs.  The map stays in the document.
// Damaged or unusual fonts are left for the library to load its own way.
void PrepareFonts(fz_context* ctx, fz_page* page, FontPrograms* state);

}  // namespace vx::pdf
