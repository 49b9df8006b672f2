// Where the driver's files lie: beside the module that reads them.
#pragma once
#include <cstddef>

#include "windows.h"

// The path of a file beside a module: its folder (drive and directory of the
// module's file name) followed by `fileName`; false when it does not fit.
bool Qmd_PathBesideModule(HMODULE module, const char16_t* fileName, char16_t* path, size_t capacity);
