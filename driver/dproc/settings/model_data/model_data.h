// The start-up loader of a model's block of VORDEX_D.QMD: it fills the
// calling thread's current model context with the model's capability record,
// device options, media lists, default settings, and overlays the built-in
// texts and option lists of the context with the model's own.  Also the small
// node readers it is made of, the lists it builds or derives, and the release
// of what it made.
//
// Every text read from the model database is cut to its destination's
// capacity (always terminated); an empty text never replaces a built-in one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "builtin_tables/builtin_tables.h"
#include "features/option_records.h"
#include "model_data/derived_lists.h"
#include "model_data/node_texts.h"
#include "model_data/version_texts.h"
#include "qmd/qmd_file.h"

struct CmnDevCap;
struct ModelContext;

// ---------------------------------------------------------------------------
// The loader and its release.

// The readers of texts that only the UI module shows (its tab tooltips and
// the settings-transfer error texts), handed the open file at their fixed
// point of the order.  The UI module's start-up fills them; the other
// modules show neither and leave them empty.
struct ModelDataServices {
  void (*loadTabTips)(QmdFile* file);
  void (*loadErrorMessages)(QmdFile* file);
};
void Qmd_SetModelDataServices(const ModelDataServices& services);
const ModelDataServices& Qmd_ModelDataServices();

// VORDEX_D.QMD beside `module` opened for the model of `ctx`, checked whole:
// a file that is there but damaged is noted (file_damage) and not opened.
// Null also when there is no context or no file.
QmdFile* Qmd_OpenModelFileWhole(HMODULE module, const ModelContext* ctx);

// Where a module's own load of a model parts from the settings module's.
struct ModelLoadRole {
  // The font module whose faces the model's font substitutions must name;
  // null: the default keeps its built-in substitutions.
  const WCHAR* fontModule = u"VORDEX_F.DLL";
  // The value "Enable_JALocale" of "Smoothing" is known.
  bool jaLocaleSmoothing = true;
};
// The roles of the device-dependent module, of the renderer and of the
// interface module.
inline constexpr ModelLoadRole kDeviceModuleLoad{u"VORDEX_F.DLL", false};
inline constexpr ModelLoadRole kRendererLoad{nullptr, false};
inline constexpr ModelLoadRole kInterfaceModuleLoad{nullptr, false};

// Loads the current context's model from VORDEX_D.QMD beside `module`.  The
// caller judges success by the context's devCap, deviceOptionTable and
// mediaWork.
void Qmd_LoadModelData(HMODULE module);
// The same from an open database (not closed by the call), in the module's
// role.
void Qmd_LoadModelDataFrom(QmdFile* file, HMODULE module, const ModelLoadRole& role = {});
// Releases what the loader made for the current context; harmless for a
// context loaded in part or not at all.
void Qmd_FreeModelData();
