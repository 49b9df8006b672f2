// The option rows and choices of the Configure page over a device-option
// table, and what a device acquisition answered, mapped into the record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

#include "devcom/link/device_items.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"

// ---- The option rows and choices, over a device-option table.
// The row text of entry `entry`: its name, a tab and its current choice
// (the name and the tab when no choice has the stored position).  False
// for an option of fewer than two choices, which gets no row.
bool CfgOpt_RowText(const DeviceOptionEntry &entry, const DevOption &options, int entry_index, WCHAR *out,
                    size_t capacity);
// The number of choices of an entry.
int CfgOpt_ChoiceCount(const DeviceOptionEntry &entry);
// The entry whose position equals `index`, or -1.
int CfgOpt_EntryOfIndex(const DeviceOptionEntry *table, LRESULT index);
// Stores choice `choiceIndex` (a choice's position value) for option
// `entry` and applies the input-tray rule for "OpInTray" options; false
// (nothing stored) when the option has no such choice.
bool CfgOpt_StoreChoice(const DeviceOptionEntry *table, DevOption &options, int entry, LRESULT choiceIndex);
// The input-tray rule: trays build on one another, so installing tray N
// installs every lower-numbered tray and removing it removes every higher one
// (a unit without a number counts as 0; a choice that neither installs
// ("Ena") nor removes ("Dis"), such as a unit's model, changes no other tray).
void CfgPage_CascadeInputTrays(const DeviceOptionEntry *table, DevOption &options, int entry);

// ---- What a device acquisition answered, mapped into the record.
// Option answers are in table order; each takes the first choice whose
// keyword equals the answer ignoring case.  1 when a choice changed.
int CfgPage_MapOptionAnswers(const DeviceOptionEntry *table, const MibOptionItem *answers, int count,
                             DevOption &options);
// Tray answers (at most the record's ten trays): each column's keyword, or
// the tray's default when empty, looked up in its media list ignoring case;
// `mediaDialogType` is the model's "Dlg_MediaType" (1 takes the weight, 3
// neither colour nor hole).
void CfgPage_MapTrayAnswers(const MediaTypeLists &lists, const DevOption &defaults, int mediaDialogType,
                            const TrayStatusItem *answers, int count, DevOption &options);
// "FactoryDefault" 1, "UserDefined" 2, "Unidentified" 3 (case ignored),
// anything else 0.
int DevCom_EncryptionModeFromText(const char *text);
