// The directory of models of a container file, as a whole.
#pragma once
#include "qmd/qmd_file.h"

// Whether the end of the file cuts the directory of models short (inside an
// entry or a block, or an entry leads beyond it): models whose entries lay
// behind the cut are missing, and the open serves them from the leading
// block as it does a model the file never held.  FALSE for a file of one
// block and for a directory that ends with the file.
BOOL Qmd_DirectoryCutShort(QmdFile* file);
