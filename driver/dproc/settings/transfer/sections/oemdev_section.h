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
// department passwords (SetIO_ImportLegacyAccountKeys).
#pragma once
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

// The account keys of an older document, enciphered with the model's cipher
// into the user and department passwords of the private part (as a
// personal-info import stores them); a key the cipher cannot take is not
// stored at all.  Answers how many were stored.
int SetIO_ImportLegacyAccountKeys(SettingsDoc* doc, HANDLE printer, OEMDEV* dev);

// Whether the key (a formatted key, e.g. "PTInfoEach[3].szKey") names a field
// that holds a secret and is therefore never written.
bool SetIO_IsSecretKey(const char* key);
