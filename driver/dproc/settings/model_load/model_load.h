// Loading and unloading a model in the UI module: the first selection of a
// model loads the resource modules, binds the web-service client and the
// device-dependent module, allocates the text blocks and work buffers, reads
// the model database and the constraint data and marks the context loaded;
// the teardown gives all of it back.
//
// Process-wide modules (the image and dialog resource modules, the
// web-service client, the device-dependent module) are held per loaded model
// and released when the last model that holds them lets go, so a failed load
// or the teardown of one model never unbinds what other models still use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "context/model_context.h"
#include "device_module/device_module.h"

// Installs the load and teardown below as the module's model loader.
void ModelLoad_Install();

// The module's model load (steps after the shared frame of Ctx_LoadModel) and
// its teardown on the current context.
int32_t ModelLoad_Load(ModelContext* ctx);
int32_t Ctx_UnloadModel();

// The web-service client of the device layer (above this library): each
// loaded model takes one hold on its binding and its teardown gives it back.
// The UI module fills both before ModelLoad_Install.
struct ModelLoadServices {
  void (*holdWebClient)(ModelContext* ctx);
  void (*dropWebClient)(ModelContext* ctx);
};
void ModelLoad_SetServices(const ModelLoadServices& services);
const ModelLoadServices& ModelLoad_Services();

