// A favourite's settings meet the printer as it is now, wherever they come
// in (imported from a file, or chosen on the sheet after the printer's
// options or its model's lists changed): a list value the model does not
// offer (a favourite of another model, or of an older version) takes the
// model's own value, and what the installed options forbid is given up as
// when stored settings meet the options at the sheet's opening.
#pragma once
#include <string>

#include "records/oemdev.h"
#include "sheet/sheet.h"

// Fits `settings` (the sheet's, or a copy) to the printer of `page`;
// `window` is the page the rules may look at, or null.  Answers how many
// settings changed; `said` gets what to tell the user: the settings set to
// the model's own values, named by the model's labels, and the rules'
// notices (empty when nothing changed).
int EasySet_FitToPrinter(const PageContext* page, HWND window, OEMDEV* settings, std::u16string* said);
