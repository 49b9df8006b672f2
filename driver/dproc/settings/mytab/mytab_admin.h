// The administrator's My Tab settings (the four My Tab bytes of the
// device-option record) and what they make of the model's My Tab modes.
// The modes are worked out per sheet from the model's own values, so that
// one printer's settings never change another's.
#pragma once
#include <cstdint>

#include "records/devoption.h"
#include "sheet/sheet.h"

struct CmnDevCap;

// Who sees My Tab and who may edit it: 0 an administrator of the printer,
// 1 another user, 2 a client connection.  Open modes: 0 no My Tab, 1 with
// the other pages, 2 alone; edit: 0 the arrangement cannot be edited.
struct MyTabModes {
  uint8_t open[3];
  uint8_t edit[3];
};

// The model's own modes.
MyTabModes MyTab_ModelModes(const CmnDevCap* cap);
// The rule, on `modes` (the model's, from MyTab_ModelModes): only for a model
// with My Tab management, and only with a record.  The open modes the model
// shows "with the other pages" follow "show My Tab"; a shared arrangement
// makes the user and client modes follow it whatever the model says, and
// lets only an administrator edit, when editing is allowed; otherwise every
// class may edit exactly when editing is allowed.
void MyTab_ApplyAdminSetting(MyTabModes* modes, int32_t management, const DevOption* dev);
// The modes for a sheet of the model with `dev`.
MyTabModes MyTab_EffectiveModes(const CmnDevCap* cap, const DevOption* dev);

// With the sheet's record showing My Tab: mode 1 (the Settings page) sets
// the record's guide byte from the user's "MyTabInfo" when the arrangement
// is not shared and answers null; mode 0 answers the shared arrangement of
// the printer (a block to free with MyTab_FreeList), else null.
int32_t* MyTab_LoadAdminSetting(const PageContext* context, int mode, DWORD* size);
// With the sheet's record showing My Tab: mode 1 stores the user's guide
// flag when the arrangement is not shared; both modes copy the user's
// arrangement (else the model's default) into the printer's data when it is
// shared.  False when a store failed (a user who may not change the
// printer's data leaves its copy as it was).
bool MyTab_SaveAdminSetting(const PageContext* context, int mode);

// The model's default arrangement: the left keys, -1, the right keys, 0
// (size in bytes into `*size`); {-1, 0} for a model without the node; a
// zeroed list when the model places no key; null when the model database
// cannot be read.  Free with MyTab_FreeList.
int32_t* MyTab_LoadDefaultArrangement(DWORD* size);
