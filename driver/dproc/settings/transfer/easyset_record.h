// EasySet favourites as records: a settings header followed by the UTF-16
// text of a settings document holding the favourite's settings.  The store
// keeps a record as its 792-byte header immediately followed by the text.
#pragma once
#include <winnt.h>

#include "combo_tips/combo_tips.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"
#include "transfer/document/settings_image.h"

struct EasySetRecord {
  // The EasySet store's own words, built as 0 and carried unchanged: 1 for
  // the default entry a sheet's list makes; 1 for a user's own favourite, 0
  // for one the printer shares.
  DWORD isDefaultEntry;
  int32_t isPersonal;
  SettingsHeader header;  // header.locked marks the default entry and the presets
  WCHAR* text;          // header.dataSize bytes inside this block, no terminator
  EasySetRecord* prev;  // the links of a sheet's list; built as null
  EasySetRecord* next;
  // The text follows.
};

// The favourites of one open property sheet, in display order (the work
// area's EasySet list), and the item tips of the EasySet combo showing them.
struct EasySetList {
  EasySetRecord* first;
  EasySetRecord* last;
  EasySetRecord* selected;
  ComboItemTip tips;
};
// 1 when the sheet's first favourite exists and its first group flag is
// set: that favourite carries the finishing settings, so a staple or punch
// fix-up makes it modified.
inline int EasySet_FirstGroupFlag(const PageWorkArea* work) {
  const EasySetList* list = work ? work->pEasySetList : nullptr;
  return list && list->first && list->first->header.restoreItems.item[0] ? 1 : 0;
}

// The favourites of a list the printer shares, and the user's own (0 for a
// null list).
inline int EasySet_Count(const EasySetList* list, bool personal) {
  int n = 0;
  for (const EasySetRecord* r = list ? list->first : nullptr; r; r = r->next) n += (r->isPersonal != 0) == personal;
  return n;
}
inline int EasySet_CountShared(const EasySetList* list) { return EasySet_Count(list, false); }
inline int EasySet_CountPersonal(const EasySetList* list) { return EasySet_Count(list, true); }

// A row of the Edit Easy Set dialog's list (its item data): the dialog's own
// copy of a favourite, and what it keeps beside it.
struct EasySetEditItem {
  EasySetRecord* record;
  int32_t wasCurrent;
  SettingsImage* image;
  OEMDEV dm;
};

// A new record: a copy of `prefix` (its links too) followed by `cb` bytes of
// text from `text`; null when memory is short.
EasySetRecord* EasySet_NewRecord(const EasySetRecord& prefix, const void* text, DWORD cb);
// Releases a record (null is allowed).
void EasySet_FreeBlob(EasySetRecord* record);

// The restore items a favourite is saved with: the process-wide choice of the
// EasySet option dialogs (all groups until one is made).
RestoreItems EasySet_GetRestoreChoice();
void EasySet_SetRestoreChoice(const RestoreItems& items);

// A favourite of the current settings: the header from the arguments and the
// printer's driver name (name cut to 31 characters, comment to 255), the
// private part `dev` and the lists a favourite carries.
//   Without a property sheet: the model's built-in watermarks and ten empty
//   per-page lists carrying the model's default tab paper.
//   With the property sheet of `sheet`: the per-page lists the sheet's work
//   area holds (a list it has not loaded comes from the user's store, else an
//   empty one as above), the user's overlay forms, and the printer's public
//   and the user's private watermarks and their display order.  A null
//   `printer` or `dev` is taken from the sheet.
// Null on failure.
EasySetRecord* EasySet_BuildBlob(const WCHAR* name, const WCHAR* comment, const RestoreItems& restore, WORD locked,
                                 WORD iconShown, WORD iconNumber, HANDLE printer, OEMDEV* dev,
                                 const PageContext* sheet = nullptr);
// The largest Easy Set file an import reads: far above what the fullest
// favourite the dialogs can make takes (ten per-page lists of 256 entries
// and fifty watermarks come to a few megabytes), so that a large file of
// anything else is refused at once instead of being parsed.
inline constexpr uint64_t kEasySetFileMaxBytes = uint64_t(16) << 20;

// A settings file as a favourite; a new name or comment (null: keep the
// file's) replaces the file's.  A file above kEasySetFileMaxBytes is none.  The header is taken as the file says: the
// store tests its compatibility.
EasySetRecord* EasySet_ImportFile(const WCHAR* path, const WCHAR* newName, const WCHAR* newComment);
// A record for a document (which stays the caller's).
EasySetRecord* EasySet_BlobFromDoc(SettingsDoc* doc);
// A new record whose text carries the record's header again (after an edit
// of name, comment or icon).  On success the old record is released; on
// failure null and the old record stays valid.
EasySetRecord* EasySet_RebuildBlob(EasySetRecord* record);

// Icons in the EasySet icon strip (bitmap 480 of the image resource module,
// 16-pixel icons along its longer side); 0 when it cannot be loaded.
int EasySet_GetIconCount();

// A new image read from a favourite (its lists and, into `dev`, its job
// settings, their colour fields made monochrome for a monochrome driver or a
// model without a colour choice).  `dev` is changed only when the whole
// favourite was read; on any failure the answer is null and `dev` is as it
// was.
SettingsImage* EasySet_BlobToImage(HANDLE printer, const EasySetRecord* record, OEMDEV* dev);
