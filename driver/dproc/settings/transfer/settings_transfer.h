// The settings transfer interface of the UI module: a printer's settings
// written into a settings file, a settings file applied to a printer, and the
// result codes and their message texts.  Names and paths are ANSI texts of
// the system's active code page.
#pragma once
#include <winnt.h>

#include "transfer/document/settings_image.h"
#include "transfer/transfer_codes.h"

int ZUDEROV_SettingExport_Impl(const char* printerName, const char* path);
int ZUDEROV_SettingImport_Impl(const char* printerName, const char* path);
int ZUDEROV_DefaultSetting_Impl(const char* printerName, const char* path);

// The message text of a result code: the code's own text when one is
// loaded, else the fallback text, else an empty text.  After an import
// refused a value of its file, code 7 names that value; after one that
// took a value of its file as another (one the printer works out from the
// other settings), code 0 names it.  Texts stay valid
// for the life of the process.
const char* ZUDEROV_GetErrorMsg_Impl(int code);
// Sets the text of message key "ERMSG_00".."ERMSG_15" or "ERMSG_XX" (ASCII
// case ignored), or of the refused-value texts "ERMSG_07_RANGE" and
// "ERMSG_07_LIST" (%1 key, %2 value, %3 and %4 the range), "ERMSG_07_CHECK",
// "ERMSG_07_TEXT" and "ERMSG_07_LINES" (see XferRefusal) or the text of a
// value taken as another, "ERMSG_00_ADJUSTED" (%1 key, %2 the file's value,
// %3 the value taken), unless it already
// has one; the first model loaded supplies the texts.  0 for an unknown key.
int ZUDEROV_SetErrorMessage(const char* key, const char* text);
// Forgets every text (the next model load supplies them anew); a pointer
// handed out before stays readable.
void ZUDEROV_FreeErrorMessages();

// The value an import refused (null: none), which the message of code 7
// names until the next import; where the sheet's dialog has a message of
// its own for the value, `saying` (not empty) is that message instead; a
// value the file holds as a text is named by `valueText` (not empty).
struct OemDevValue;
void Xfer_NoteRefusedValue(const OemDevValue* value, const char* saying = nullptr, const char* valueText = nullptr,
                           XferRefusal kind = XferRefusal::Value);
// The value of its file a successful import took as another (null: none;
// `min` holds the value taken), which the message of code 0 names until
// the next import.
void Xfer_NoteAdjustedValue(const OemDevValue* value);

// Reads the texts of the model database node "DDFUM_ErrMsg" into the table
// (run by the model load; keys compared ignoring case).
struct QmdFile;
void Qmd_LoadErrorMessages(QmdFile* file);

// The compatibility test of a header read from a file: versionnum 1 (else
// 13), the printer's driver name (else 10), the user-interface language,
// ASCII case ignored (else 11).
int ZUDEROV_CheckSettingsHeader(const SettingsHeader* header, const WCHAR* driverName);
