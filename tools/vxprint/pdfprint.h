// Printing PDF documents through GDI: each page is interpreted by the PDF
// library and its drawing device turns paths, text (with the document's own
// fonts), images and clips into GDI calls on a printer DC.  Areas where the
// page blends marks or fills with shadings are rendered by the library and
// sent as pictures (see picture_areas.h).
#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "windows.h"

namespace vx::pdf {

struct Result {
  bool ok = false;
  int pages = 0;      // pages sent to the printer
  std::string error;  // what went wrong, for people
};

// Prints the PDF in `data` as one document on printer DC `dc`.  A document
// that cannot be read, or a page that fails, ends the job with AbortDoc, so
// no part of it reaches the printer.
// `onPage`, when given, hears of every page sent (its number and the count).
Result PrintPdf(HDC dc, const void* data, size_t size, const std::u16string& docName,
                const std::function<void(int page, int pages)>& onPage = {});

// Draws up to `maxPages` pages on `dc` without a document around them (for
// fuzzing the page loop on any DC).
Result DrawPages(HDC dc, const void* data, size_t size, int maxPages);

}  // namespace vx::pdf
