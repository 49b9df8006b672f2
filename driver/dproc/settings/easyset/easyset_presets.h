// The model's preset favourites: settings files beside the driver named in
// the model database (node "EasySet", names and comments in
// "EasySetName_<keyword>"), stored once per printer as its built-in shared
// favourites, the default one also as the printer's first private settings
// ("EasySetFirstOEMDev"); "SetEasySetPreset" = 1 marks the printer as done.
#pragma once
#include <winnt.h>

#include <vector>

#include "qmd/qmd_file.h"
#include "records/oemdev.h"
#include "transfer/easyset_record.h"

struct EasySetPresetEntry {
  char keyword[260];
  WCHAR name[32];
  WCHAR comment[256];
};
using EasySetPresetTable = std::vector<EasySetPresetEntry>;

// 1 when the printer data "SetEasySetPreset" reads non-zero.
int EasySetPreset_IsDone(HANDLE printer);
// One entry per item of "EasySet", its name and comment from the model data.
EasySetPresetTable EasySetPreset_LoadTable(QmdFile* file);
void EasySetPreset_ReadNameComment(QmdFile* file, const char* keyword, EasySetPresetEntry* entry);
// A comment of the model data with its escapes turned into text: "\n" into
// CR LF (while two characters of room remain, else the comment ends), "\r"
// dropped, "\\" one backslash, a backslash before any other character
// dropped; at most 255 characters and the terminator.
void EasySetPreset_TranslateComment(const WCHAR* in, WCHAR (&out)[256]);
// A file name the model data may name: a plain name in the driver folder
// (no folder part, drive, or dot name).
bool EasySetPreset_IsPlainFileName(const WCHAR* name);
// The favourite of a preset file for `printer`: the file's settings over the
// printer's own defaults; null on failure.
EasySetRecord* EasySetPreset_BuildRecord(HANDLE printer, const WCHAR* path, const EasySetPresetTable& table,
                                         const char* keyword);
void EasySetPreset_LocaliseWatermark(OEMDEV* dev);
void EasySetPreset_LocaliseFontSubst(OEMDEV* dev);
// Stores the record's settings over the printer's own defaults (the model's,
// in black and white where it prints no colour) as "EasySetFirstOEMDev".
int EasySetPreset_StoreFirstOEMDev(HANDLE printer, const EasySetRecord* record);
// The work of the exports for the current model: stores the presets of the
// database `qmdPath`, whose files lie in the folder `driverDir`.  A run
// replaces only the built-in shared favourites: those an administrator saved
// in between stay.  1 on success or when done before.
int EasySetPreset_Store(HANDLE printer, const WCHAR* qmdPath, const WCHAR* driverDir);

// The exports: the handle variant finds the database and the preset files
// beside this module; the named one opens the printer with full access.
int SetEasySetPresetByHandle_Impl(HANDLE printer);
int SetEasySetPreset_Impl(const WCHAR* printerName);
