// VORDEX_E, the settings API module: its attach and detach, the model load of
// its own instance table (a context without the dialog-only tables) and the
// name it tells sibling modules.
#pragma once
#include <cstddef>
#include <cstdint>

#include "context/model_context.h"
#include "windows.h"

// Process attach: the context variant without dialogs, the model load below
// and the module's instance table.
void Dapi_Attach(HINSTANCE instance);
// Process detach: every open context is closed first, then the table goes.
void Dapi_Detach();

// The model load after the shared frame: the model database with the device
// module and font module from this module's own folder, then the constraint
// data, items and records.  1 when the model is usable.
int32_t Dapi_LoadModel(ModelContext* ctx);
// Its teardown on the current context.
int32_t Dapi_UnloadModel();

// The body of the export CopyDriverName: the calling thread's model name,
// at most min(count, 64) characters, always ending in a zero within count.
char16_t* Dapi_CopyDriverName(char16_t* buffer, size_t count);
