// The process-wide table of model instances of one driver module: one slot
// per model in use, each owning one context block; a fallback slot whose
// context is the static context; a reentrant instance lock; and selection of
// the calling thread's current model by printer handle, printer name or
// driver name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "context/instance_slot.h"
#include "context/model_context.h"
#include "context/ui_type.h"


// ---- Module entry.
// Process attach and detach of the module; thread attach and detach do
// nothing.  Always 1.
int32_t Module_OnAttachDetach(HINSTANCE instance, DWORD reason, LPVOID reserved);

// ---- The table.
int32_t Inst_CreateTable();
void Inst_DestroyTable();
int32_t Inst_GrowTable();
// Capacity and count, for tests and diagnostics.
size_t Inst_Capacity();
size_t Inst_Count();
ModelInstanceSlot* Inst_FallbackSlot();

int32_t Inst_InitSlotW(ModelInstanceSlot* slot, const char16_t* name);
int32_t Inst_InitSlotA(ModelInstanceSlot* slot, const char* name);
ModelInstanceSlot* Inst_FindOrCreate(int32_t wide, const void* name);
// The printer's hardware id: the printer data "PnPData"/"HardwareID" (up to
// its first terminator, at most 63 characters), else the hardware id of its
// driver when that is shorter than 64 characters.  False when neither is had.
bool Inst_PrinterHardwareId(HANDLE printer, char16_t (&name)[64]);
ModelInstanceSlot* Inst_FindByPrinterHandle(HANDLE printer);
ModelInstanceSlot* Inst_FindByPrinterName(int32_t wide, const void* printerName);

// ---- Selection: 1 when a loaded model is the thread's current one after the
// call, else 0.
int32_t Inst_SelectByPrinterHandle(HANDLE printer);
int32_t Inst_SelectByPrinterName(int32_t wide, const void* printerName);
int32_t Inst_SelectByDriverName(int32_t wide, const void* name);

// ---- Model load.  The frame of the load is shared: make the context current
// (or adopt a sibling module's model when the fallback slot was selected),
// give it the module's teardown, and stop when it is loaded already or has no
// name.  The module's own routine does the rest and answers 1 when the model
// is usable.
struct ModelLoaderHooks {
  int32_t (*load)(ModelContext* ctx);  // loads the current context's model
  ModelTeardownFn unload;              // the teardown of the current context
};
void Inst_SetModelLoader(const ModelLoaderHooks& hooks);
int32_t Ctx_LoadModel(ModelContext* ctx);

// ---- Driver names between sibling modules.
// Copies the current context's instance name: min(capacity, 64) characters,
// zero-filled after the name.
void Ctx_CopyDriverName(char16_t* buffer, size_t capacity);
// Asks the already loaded sibling modules, in order, for their current driver
// name; 1 when one answered with a non-empty name.
int32_t Ctx_GetDriverNameFromSiblings(char16_t* buffer, size_t capacity);
// The sibling modules this module asks (file names, in order).  The default
// is VORDEX_C.DLL, VORDEX_X.DLL, VORDEX_W.DLL.
void Inst_SetSiblings(const char16_t* const* fileNames, size_t count);
