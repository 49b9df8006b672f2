#pragma once

#include <mupdf/fitz.h>

namespace vx::pdf {

// The number of an object that the page refers to, directly or through the
// objects it reaches (its resources, fonts, images, forms and their
// streams' dictionaries), and that the document does not hold; 0 when it
// holds every one.  A document the library had to repair may have lost
// objects where it was damaged: a reference to one reads as nothing, and
// the page would print without it, unnoticed.
int MissingObjectOf(fz_context* ctx, fz_page* page);

}  // namespace vx::pdf
