// The user's own settings of a printer kept in the registry below the
// printer's user key: sign-in identity, department, secure print, output
// method and box, and the copy password, each group in a subkey of its own
// (\Authentication, \AccountTrack, \SecurePrint, \OutputMethod, \BoxFileName,
// \BoxNumber, \PassCopy), and the user kind of the middle-server sign-in
// ("Middle Server Setting").  Passwords are stored as the private part holds
// them: enciphered, with exactly their cipher length.
#pragma once
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

// Saves the private part's user settings for the printer; `singleSignOn`
// also stores the single-sign-on state.  1 when every group was written; a
// group whose key cannot be opened is skipped and makes the answer 0.
int UserStore_Save(HANDLE printer, const WCHAR* vendor, const OEMDEV* dev, const DevOption* unused, int singleSignOn);
// The output method alone ("OutputMethodValue", one byte): the reader
// copies at most `size` bytes and answers 1 when the value exists.
int UserStore_ReadOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE* out, DWORD size);
int UserStore_WriteOutputMethod(HANDLE printer, const WCHAR* vendor, BYTE method);
// The output method and the box's file name and number read back into the
// private part; a missing value is created (method 0, empty texts) and
// taken as such.  1 when every value was read or created.
int UserStore_ReloadOutputMethod(HANDLE printer, const WCHAR* vendor, OEMDEV* dev);
// Writes the user kind (0 public user, 1 recorded user) alone.
int UserStore_WriteUserType(HANDLE printer, const WCHAR* vendor, BYTE userType);
