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
  DWORD job = 0;      // the spooler's job of the document, once printed
  std::string error;  // what went wrong, for people
  bool cancelled = false;  // the printer or its driver cancelled the job (or made none)
};

// Prints the PDF in `data` as one document on printer DC `dc`.  A document
// that cannot be read, a page that fails or asks for more drawing work than
// a page may take, or a cancel ends the job with AbortDoc, so no part of it
// reaches the printer.
// `onPage`, when given, hears of every page sent (its number and the count).
// `output`, when given, is the file (a Windows path) the job goes to instead
// of the printer's port.
Result PrintPdf(HDC dc, const void* data, size_t size, const std::u16string& docName,
                const std::function<void(int page, int pages)>& onPage = {}, const std::u16string& output = {});

// Cancels printing from any thread or a signal handler: the page being drawn
// stops and the document is aborted.  It stays cancelled for the process.
void CancelPrinting();
bool PrintingCancelled();

// An error code of the system as people read it: "error N" and the
// system's text of it where there is one.
std::string ErrorText(DWORD error);

// Draws up to `maxPages` pages on `dc` without a document around them (for
// fuzzing the page loop on any DC).
Result DrawPages(HDC dc, const void* data, size_t size, int maxPages);

}  // namespace vx::pdf
