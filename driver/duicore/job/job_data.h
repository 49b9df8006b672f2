// The job's user data: written under the user's printer key at document
// start and handed back to the graphics module at the first page, so that it
// holds them when it writes the job header.
#pragma once
#include <cstdint>
#include <string>

#include "records/devoption.h"
#include "windows.h"

// The per-user printer key of a job, "Software\<vendor>\<driver>\<printer>"
// in the calling user's hive, opened or (with `create`) created; 0 or a
// Windows error.
LONG Udc_OpenUserKeyForJob(HANDLE printer, DWORD jobId, bool create, const std::u16string& path, HKEY* key);
// The key path of a printer's per-user data; empty when the names cannot be
// had.  With `resolvedOnly` a printer name that cannot be resolved gives no
// path; otherwise the name is used with its leading backslashes removed.
std::u16string Udc_UserKeyPath(HANDLE printer, bool resolvedOnly);

// The authentication record of a settings section (1,146 bytes).
void Udc_BuildAuthInfoRecord(const uint8_t* oemDev, uint8_t* record);

// Document start: the job's values under its key (the last registry status).
LONG Udc_SaveJobUserData(HANDLE printer, HDC dc);
// First page: the values back to the graphics module, then the job's values
// are deleted from the key; answers 1.
int Udc_RestoreJobUserData(HANDLE printer, HDC dc);

// Document start with middle-server support: the user's stored middle-server
// answers ("InterimUI") become the job's ("InterimUITmp").
void Udc_CopyInterimAnswers(HANDLE printer);

// The simple-authentication items of a middle-server record (4,472 bytes)
// when the model and the device option use them: the item for the user name
// takes `logonName`, the item for the password an empty text, each
// enciphered for the printer.
void Udc_FillSimpleAuthItems(uint8_t* record, HANDLE printer, const DevOption* devOption,
                             const std::u16string& logonName);
