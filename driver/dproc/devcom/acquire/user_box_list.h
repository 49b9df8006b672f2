// The device's list of user boxes for the user-setting dialog: one session,
// the user's login (with the single-sign-on token when single sign-on is in
// use) and the list read page by page.
#pragma once
#include <cstdint>

#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "user_boxes/user_boxes.h"
#include "windows.h"

inline constexpr int kUserBoxPage = 100;
inline constexpr size_t kUserBoxRequestStartAt = 24;

// Appends one page of the device's answer (42,804 bytes: i16 count, then
// the entries from offset 4) to `list`, which holds `*count` of at most
// `capacity` entries.  The count is taken as 0..100 and never past the room
// left.  Answers the number of entries the page claims within 0..100 (the
// caller asks again for a full page).
int DevCom_AppendUserBoxPage(const uint8_t* answer, size_t answerSize, UserBoxRecord* list, LONG* count,
                             LONG capacity);

// 1 when the list was read to its end (a page of fewer than 100 boxes, or
// 1,000 boxes); else 0 after message 441.  The entries read before a
// failure stay.  `request` is the 28-byte list request (its start index
// advanced here), or null for one of this call.
int DevCom_AcquireUserBoxList(HWND dialog, HANDLE printer, RlvaComObject* com, DevOption* opt, OEMDEV* dev,
                              PageWorkArea* work, void* request, UserBoxRecord* list, LONG* count);
// The user-setting dialog's form of it (the sheet's communication object,
// or one of this call).
int DevCom_UserBoxAcquisition(HWND dialog, HANDLE printer, void* extra, DevOption* opt, OEMDEV* dev,
                              PageWorkArea* work, void* records, LONG* count);
