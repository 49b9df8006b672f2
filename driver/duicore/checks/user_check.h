// The user's data at document start: the stored identities and job options
// handed to the graphics module, the secure-print popup when the job must be
// held at the device without its id or password, and the user-box popup
// when the job goes to a box whose name or number is not valid.
#pragma once
#include <cstdint>
#include <string>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

// The user-setting record of the job's user (kUserSettingRecordBytes):
// the job's identity with the user's stored data over it.  Answers 1 when
// the identity is one of an external authentication server.
int Udc_BuildUserSettingRecord(HANDLE printer, const char16_t* vendor, const OEMDEV& dev, const DevOption& devOption,
                               uint8_t* rec);
// Whether the model's limit for the recipient's user name (at most 80
// characters) admits `name`; an empty name is never refused.
bool Udc_RecipientNameFits(const char16_t* name);
// Sends the user-setting record of the job's user, a name beyond the model's
// limit cleared; 1.
int Udc_CheckRecipientAndUserSettings(HANDLE printer, HDC dc);
// 1 popup confirmed, 2 cancelled (or no popup), 5 nothing asked (or no
// settings module), -1 no record copy.
int Udc_SecurityPopupAtStartDoc(HANDLE printer, HDC dc);
int Udc_NeedsSecurityPopup(HANDLE printer, const DevOption* devOption, const OEMDEV* dev);
// As above for the user box.
int Udc_BoxCheckAtStartDoc(HANDLE printer, HDC dc, void* com);
// 1 when the box name and number fit the model's limits (`dev`'s texts are
// terminated in place).
int Udc_CheckBoxFields(OEMDEV* dev, HANDLE printer, HMODULE procModule);

// The box typed for the job being started, kept until its first page.
bool Udc_StoreBoxTmp(const std::u16string& userKey, bool number, const char16_t* text);
