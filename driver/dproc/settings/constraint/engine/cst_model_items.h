// The model's constraint items as a module without the sheet's own load
// holds them: its rules, read beside the module, and the item table built
// from them, for the checks and fits that read the model's settings and
// lists.
#pragma once
#include "windows.h"

struct ModelContext;

// Reads the rules of `ctx`'s model from the file beside `module` and builds
// its item table, with the binding edge's list the model starts with; false
// when the table cannot be built.
bool Cst_LoadModelItems(ModelContext* ctx, HMODULE module);
// Gives back what Cst_LoadModelItems made.
void Cst_FreeModelItems(ModelContext* ctx);
