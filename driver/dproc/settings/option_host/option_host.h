// The bridge to an outside option-item host: when the pages run inside a core
// printer driver's property sheet, the core driver shows its own option items
// for the standard settings and installable options.  These routines find
// those items, set them and let the core driver take the change, report an
// apply to the host, mirror the installed device options, store the free
// memory value, and reset poster and booklet settings the host can't carry.
// Every routine that takes a page does nothing for a sheet of the UI core.
#pragma once
#include <cstddef>
#include <cstdint>

#include <compstui.h>
#include <printoem.h>

#include "records/devoption.h"
#include "sheet/sheet.h"

// A name (OPTITEM pName, OPTPARAM pData) is a resource id when bits 16-31 of
// its value are 0.
bool Host_IsResourceName(const WCHAR *name);
// Two names are equal when both are texts equal with case, or both resource
// ids with equal low 16 bits.
bool Host_NamesEqual(const WCHAR *a, const WCHAR *b);

// ---- Item search.
OPTITEM *Host_FindItemByPubId(OPTITEM *items, DWORD count, int id);
OPTITEM *Host_FindItemByName(OPTITEM *items, DWORD count, const WCHAR *name);
void Host_SelectParamByData(OPTITEM *item, const WCHAR *key);

// ---- Item setters: change the item, let the core driver take it, hide it.
void Sheet_SetHostItemSel(const PageContext *page, int id, LONG sel);
void Sheet_SetHostItemSelByValue(const PageContext *page, int id, const WCHAR *key);
void Sheet_SetHostItemSelById(const PageContext *page, const WCHAR *name, LONG sel);
void Sheet_SetHostItemLast(const PageContext *page, int id);
void Sheet_SetHostItemChecked(const PageContext *page, int id, int checked);

// The apply block handed to the host as the callback's user data.
struct HostApplyBlock {
  ULONG_PTR hostValue1;
  ULONG_PTR zero;
  OEMUIPSPARAM *psParam;
  ULONG_PTR hostValue2;
  DevOption *devOption;  // printer host only
  void *userNameArea;    // printer host only
};
static_assert(sizeof(HostApplyBlock) == 48);

void Sheet_NotifyHostItem(const PageContext *page, WORD reason);
void Host_MirrorInstalledOptions(const PageContext *page, const DevOption *devOption);
void Host_StoreFreeMem(const PageContext *page);
OEMDEV *Host_GetPrivateDevMode(const OptionHostContext *host);
int32_t Host_AllowsPosterAndBooklet(const OptionHostContext *host);
// Whether a page's sheet lets the user choose posters and booklets: always
// on the UI core's sheets, as the host's item says on a host's, never
// without a sheet.
int32_t Sheet_AllowsPosterAndBooklet(const PageContext *page);
int32_t Host_FixPosterNup(const OptionHostContext *host);
int32_t Host_FixBooklet(const OptionHostContext *host);

// Hands the job's paper size, orientation, media type and paper source to
// the host's option items (by the model's display texts); nothing for a
// sheet of the UI core.
void Host_SyncOptionItems(const PageContext *page);
// The host's pages-per-sheet item (16) from `bNup`/`nNup`: the N-up
// option's text id, or the one-page text without N-up; nothing for a sheet
// of the UI core.
void Host_SyncNupItem(const PageContext *page);
// The host's duplex item (7) and the public duplex field from the print
// sides; nothing while the spreadsheet program's job control is on for the
// Other page.  The item is left alone on a sheet of the UI core.
void Host_SyncDuplexItem(const PageContext *page);

// The free-memory item's selection for a memory option value (0 to 9); -1
// for a value the table does not cover.
LONG Host_FreeMemForValue(LONG value);
