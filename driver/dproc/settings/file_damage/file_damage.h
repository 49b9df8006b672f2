// Files of the driver that are there but cannot be read whole: a model
// database file whose block is damaged, a module that is no module.  The
// reader that finds one notes it; the step that needed the file stops, and
// the user is told which file it is.
#pragma once
#include <string>

#include "windows.h"

enum class DamageKind {
  kModelData,  // a model database file the driver cannot do without
  kModule,     // one of the driver's modules
  kRules,      // the settings rules: the driver goes on without them
  kFile,       // another file the driver cannot do without (its keys)
  kWithout,    // a file the driver goes on without (its version, a
               // device-communication library), as when it is missing
  kMissing,    // a file the driver cannot do without that is not there
};

// Notes that the driver's file `path` (a Windows path) is damaged.
void Damage_Note(LPCWSTR path, DamageKind kind);
// Forgets what was noted.
void Damage_Clear();
// Whether a file the driver cannot do without was noted since the last
// clear (damaged rules, or a file the driver goes on without, are not).
bool Damage_Stops();
// Tells the user what was noted since the last clear and not told yet, in
// one message box (owner `owner`, may be null); false when there was nothing
// to tell.
bool Damage_Tell(HWND owner);
// The text the user is told for one damaged file.
std::u16string Damage_Text(LPCWSTR path, DamageKind kind);

// Loads the driver's module at `path`.  A file that is there but cannot be
// loaded as a module is noted as damaged (as `kind`); a missing file is not.
HMODULE Damage_LoadModule(LPCWSTR path, DamageKind kind = DamageKind::kModule);
// The same for a step the user started on its own (a dialog, an escape, a
// page's captions): a module found damaged is told at once.
HMODULE Damage_LoadModuleTelling(LPCWSTR path, HWND owner, DamageKind kind = DamageKind::kModule);
// Checks the driver's module at `path` without running any of it (a load as
// a data file): false, noted as `kind`, for a file that is there but whose
// format is no module's (cut short, or no module at all); true otherwise.
bool Damage_CheckModule(LPCWSTR path, DamageKind kind);
