// The capability record of one model: the feature switches of node
// "FeatureSetting", the option lists of every feature with their display
// texts, numeric ranges and device information, as the model's block of
// VORDEX_D.QMD describes them.  Every page, the constraint engine and the
// default builders read it; the model context owns one per loaded model.
//
// The record and each list live on the process heap (CtxHeap, zero-filled and
// counted).  A list is an array of count + 1 entries that ends at the first
// entry with an empty keyword; a missing node leaves its pointer null.
#pragma once
#include "devcap/devcap_common.h"
#include "devcap/devcap_record.h"
#include "devcap/feature_switches.h"

// The environment of the calling thread's current model context.
DevCapEnv DevCap_ContextEnv();

// ---- Building and freeing.
// Allocates and fills the record from the open model database; null only when
// the record itself cannot be allocated.
CmnDevCap* Load_CmnDevCap(QmdFile* file);
CmnDevCap* Load_CmnDevCapEx(QmdFile* file, const DevCapEnv& env);
// Frees every list and the record; 0 for null, else 1.
int Delete_CmnDevCap(CmnDevCap* cap);
// Whether the model's device-information cache can be on for some machine,
// read from the open file without building the record: 0 only when its
// "DeviceInfoCache" switch is off or no machine of it has a "Cache" list;
// 1 otherwise, and when the file cannot be read.
int DevCap_DeviceInfoCacheMayBeOn(QmdFile* file);

// 1 when the staple or punch list has an option of value `value`.
int Finish_HasOption(const DevCapFinishOption* list, int32_t value);
// The variant of a staple or punch option (found by its value in `list`)
// for binding code 15, 16 or 17: {valid flag, warning message, new value,
// change message}; null when the option or the code is not there.
const BindingFinishEntry* Finish_BindingVariant(const DevCapFinishOption* list, int32_t value, int code);
// The variant of a hole position (found by its value in the model's
// "HolePunch" list) for binding code 15, 16 or 17 on every model: the
// option's own where the model loader gave it one; on a model that binds on
// any of four edges, its row of the context's punch position table, for the
// job punches along the edge it binds on there too. A row of the table is
// copied into `room`, which the caller keeps while it reads the answer.
const BindingFinishEntry* Finish_PunchVariant(const CmnDevCap* cap, int32_t value, int code,
                                              BindingFinishEntry* room);

// Copies the twelve position values of each staple and punch position row
// into the "Staple" and "HolePunch" entries of the same keyword (with case).
void Qmd_FillStaplePunchEntries(CmnDevCap* cap, const FinishPositionRecord* staples,
                                const FinishPositionRecord* punches);
