// The user's own settings of a printer kept in the registry below the
// printer's user key: sign-in identity, department, secure print, output
// method and box, and the copy password, each group in a subkey of its own
// (\Authentication, \AccountTrack, \SecurePrint, \OutputMethod, \BoxFileName,
// \BoxNumber, \PassCopy), and the user kind of the middle-server sign-in
// ("Middle Server Setting").  Passwords are stored as the private part holds
// them: enciphered, with exactly their cipher length.
//
// Loading and saving a printer's store are serialised across processes by a
// named mutex of the user and printer, so a load never sees half a save.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/by_feature/user_setting.h"
#include "windows.h"


// Whether a secure-print job lacks what the device asks for: 1 when the
// job has no secure-print ID, or, where the printer takes an ID and a
// password (DevOption SecurePrintModeChoice 1), when its password deciphers
// to nothing.  An ID-only job with its ID is complete.  Both the print-start
// check and the job's secure-print popup ask this.
int SecurePrint_EntryIncomplete(HANDLE printer, const DevOption* devOption, const OEMDEV* dev);

// A cleared user-setting record: all zero but the server setting 1 and the
// output method of the model's default private part.
void UserStore_InitRecord(uint8_t* record);

// Loads the stored values into the private part.  `external` is set when the
// device signs in through an external server, `loginName` when the model
// takes the Windows logon name for a missing user name (then *loginUsed
// tells whether it did).  Every mapped field is overwritten; a value the
// store lacks leaves the cleared record's content.  1 only when every group
// was read completely.
int UserStore_Load(HANDLE printer, const WCHAR* vendor, OEMDEV* dev, int external, int loginName, int* loginUsed,
                   const CmnDevCap* cap, const DevOption* devOption, const DeviceOptionEntry* table);
// The same over the private part's own values: what the store does not
// hold keeps what the private part had (a job's settings at print time).
int UserStore_LoadOver(HANDLE printer, const WCHAR* vendor, OEMDEV* dev, int external, int loginName,
                       int* loginUsed, const CmnDevCap* cap, const DevOption* devOption,
                       const DeviceOptionEntry* table);
// Saves the private part's user settings for the printer; `singleSignOn`
// also stores the single-sign-on state.  1 when every group was written; a
// group whose key cannot be opened is skipped and makes the answer 0.
int UserStore_Save(HANDLE printer, const WCHAR* vendor, const OEMDEV* dev, const DevOption* unused, int singleSignOn);

// ---- The groups, read into and written from a user-setting record.  A
// reader answers 1 when each of its values was there and fitted its field;
// a missing or oversized value leaves the field as it was.
int UserStore_ReadAuthentication(HANDLE printer, const WCHAR* vendor, uint8_t* record, int external, int loginName,
                                 int* loginUsed, int singleSignOn);
int UserStore_WriteAuthentication(HANDLE printer, const WCHAR* vendor, const uint8_t* record, int singleSignOn);
int UserStore_ReadAccountTrack(HANDLE printer, const WCHAR* vendor, uint8_t* record);
int UserStore_WriteAccountTrack(HANDLE printer, const WCHAR* vendor, const uint8_t* record);
int UserStore_ReadSecurePrint(HANDLE printer, const WCHAR* vendor, uint8_t* record);
int UserStore_WriteSecurePrint(HANDLE printer, const WCHAR* vendor, const uint8_t* record);
int UserStore_ReadOutputMethodBox(HANDLE printer, const WCHAR* vendor, uint8_t* record);
int UserStore_WriteOutputMethodBox(HANDLE printer, const WCHAR* vendor, const uint8_t* record);
// As UserStore_ReadOutputMethodBox, then output method 3 when secure print
// is fixed for the printer.
int UserStore_ReadOutputMethodFixed(HANDLE printer, const WCHAR* vendor, uint8_t* record, const CmnDevCap* cap,
                                    const DevOption* devOption, const DeviceOptionEntry* table);
int UserStore_ReadPassCopy(HANDLE printer, const WCHAR* vendor, uint8_t* record);
int UserStore_WritePassCopy(HANDLE printer, const WCHAR* vendor, const uint8_t* record);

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
// The authentication mode code ("AuthType", one byte used).
int UserStore_ReadAuthType(HANDLE printer, const WCHAR* vendor, BYTE* code);
int UserStore_WriteAuthType(HANDLE printer, const WCHAR* vendor, BYTE code);
// The Basics page's box list: the count (a negative one reads as a failure)
// and entry `index` ("BoxListData<index>", at most 259 characters).
int UserStore_ReadBoxListNum(HANDLE printer, const WCHAR* vendor, int16_t* count);
int UserStore_WriteBoxListNum(HANDLE printer, const WCHAR* vendor, int16_t count);
int UserStore_ReadBoxListData(HANDLE printer, const WCHAR* vendor, int index, WCHAR* text, DWORD capacity);
int UserStore_WriteBoxListData(HANDLE printer, const WCHAR* vendor, int index, const WCHAR* text);

// ---- Single sign-on values of \Authentication.  The security context id
// keeps all 32 bits; the MIC token (37 bytes) is stored enciphered and comes
// back deciphered.  The host name is a byte text of at most `size` bytes.
int MidSrv_ReadSecurityContextId(HANDLE printer, const WCHAR* vendor, DWORD* id);
int MidSrv_WriteSecurityContextId(HANDLE printer, const WCHAR* vendor, DWORD id);
constexpr DWORD kMicTokenBytes = 37;
int MidSrv_ReadMICToken(HANDLE printer, const WCHAR* vendor, BYTE* token, DWORD size);
int MidSrv_WriteMICToken(HANDLE printer, const WCHAR* vendor, const BYTE* token, DWORD size);
// Removes the sign-on id and token once a job carries them.
int MidSrv_DeleteSignOnTokens(HANDLE printer, const WCHAR* vendor);
int MidSrv_ReadSSOHostName(HANDLE printer, const WCHAR* vendor, char* host, DWORD size);
int MidSrv_WriteSSOHostName(HANDLE printer, const WCHAR* vendor, const char* host, DWORD size);
