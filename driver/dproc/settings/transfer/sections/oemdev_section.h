// The "OEMDEV" section of a settings document: every carried field of the
// driver-private DEVMODE part as one key=value line named after the field,
// in the order of the key table (records/oemdev_keys).
//
// The model switches that gate keys (colour adjustment of type 2, the
// copy-protect kind, the tray-link switches and the automatic tray) are those
// of the calling thread's current model context.
//
// The account keys szQVUserKey and szQVSectionKey hold secrets: they are
// never written into a document, and never read into their clear fields.  A
// document made before that still imports them, enciphered into the user and
// department passwords (SetIO_ImportLegacyAccountKeys, transfer/sections/credentials).
#pragma once
#include <vector>
#include <winnt.h>

#include "model_defaults/model_defaults.h"
#include "records/oemdev.h"
#include "transfer/document/settings_doc.h"

// Name of the section.
inline constexpr WCHAR kOemDevSection[] = u"OEMDEV";

// Writes (direction nonzero) the private part into the section, or reads
// (direction 0) the section into it.  `fullFile` 1 for a complete settings
// file (nOutputMethod is carried), 0 otherwise (bPassthruOff is carried).
// `restore` and `fixed` (may be null) are consulted only when reading.
// 1 when every key succeeded; 0 when any failed, with the last failing key's
// error as the thread's last error; the other keys are handled all the same.
// Writing leaves the private part unchanged.
int SetIO_OEMDEV(int direction, SettingsDoc* doc, int fullFile, OEMDEV* dev, const RestoreItems* restore,
                 const FixSettingRecord* fixed);

// Reads the section with full-file switch 0; document, private part and
// restore items must be given (else ERROR_INVALID_PARAMETER and 0).
int SetIO_ReadOEMDEV(SettingsDoc* doc, OEMDEV* dev, const RestoreItems* restore, const FixSettingRecord* fixed);
// Writes the section with full-file switch 0.
int SetIO_WriteOEMDEV(SettingsDoc* doc, const OEMDEV* dev);

// A value of the section as a document or a private part holds it, with the
// range it missed: `min` > `max` where a list of the model offers no such
// value.  A value a dialog's own check refuses (a text, or a number a check
// of several fields refuses) carries the message the dialog answers it
// with (its entry in the model's texts, with `min` and `max` for its
// numbers); `value` is then not named.
struct OemDevValue {
  char key[64];
  LONG value;
  LONG min, max;
  int message;
};

// The first integer key that a read with these switches would take whose
// value in the document does not fit its field (a value never wraps: -1 is
// no unsigned number, 70000 no 16-bit one); `out` gets the key, the value as
// the document holds it and the field's range.  False when every value fits.
// A row count of the substitute-font table beyond its rows counts as such a
// value, with the rows as its range.
bool SetIO_FindOEMDEVOverflow(SettingsDoc* doc, int fullFile, const RestoreItems* restore, OemDevValue* out);

// The first text key that a read with these switches would take whose text
// in the document does not fit its field (more characters, or for a field
// of the ANSI code page more bytes, than the field holds before its
// terminator): `out` gets the key and, as `max`, what the field holds.
// False when every text fits.
bool SetIO_FindOEMDEVLongText(SettingsDoc* doc, int fullFile, const RestoreItems* restore, OemDevValue* out);

// Every integer key that a read with these switches took whose value in
// `dev`, read from `doc`, is not the one the document holds (the reader
// works some fields out: the output size that follows the paper, the media
// type of the chosen tray), in key order: each with the document's value
// and, as both ends of its range, the value `dev` holds.
std::vector<OemDevValue> SetIO_FindOEMDEVAdjusted(SettingsDoc* doc, int fullFile, const RestoreItems* restore,
                                                   const OEMDEV* dev);

// The key of the field at byte `offset` of the private part (an element of
// an array key formatted with its index) and its value in `dev`; false
// when no key carries that byte.
bool SetIO_OEMDEVKeyAt(const OEMDEV* dev, size_t offset, OemDevValue* out);

// Writes into the section the keys whose fields differ between
// `before` and `after`, with their values in `after`; the other lines stay
// as they are.  1 when every write succeeded.
int SetIO_WriteChangedOEMDEV(SettingsDoc* doc, const OEMDEV* before, const OEMDEV* after);

// Whether the key (a formatted key, e.g. "PTInfoEach[3].szKey") names a field
// that holds a secret and is therefore never written.
bool SetIO_IsSecretKey(const char* key);
