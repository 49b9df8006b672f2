// The request of the form-file naming dialog: the UI core fills it at the
// start of a job that creates an overlay form, the Form Management dialog
// when it imports a form, and both pass its address to GetFormFileName.  It
// crosses modules, so both sides use this one declaration, without padding
// (the pointers follow the 4-byte kind directly: 4-byte packing gives that
// and keeps the texts' own alignment).
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

#pragma pack(push, 4)
struct FormFileRequest {
  int32_t kind;              // 0: name a new form file (save dialog); else import one (open dialog)
  const WCHAR* vendorKey;    // first part of the user's printer key
  const WCHAR* printerName;  // selects the model; last part of the key
  const WCHAR* driverName;   // middle part of the key
  HWND owner;                // owner of the file dialog; may be null
  WCHAR szFilePath[260];     // in: the initial name (usually empty); out: the chosen path
  WCHAR szFormName[64];      // out (create): the "Form Name:" text, at most 31 characters
  int32_t bSharedFolder;     // 1: the forms live in szSharedFolder; 0 once the user creates one elsewhere
  WCHAR szSharedFolder[260];
};
#pragma pack(pop)
static_assert(sizeof(FormFileRequest) == 1208);
static_assert(alignof(FormFileRequest) == 4);
static_assert(offsetof(FormFileRequest, vendorKey) == 4);
static_assert(offsetof(FormFileRequest, printerName) == 12);
static_assert(offsetof(FormFileRequest, driverName) == 20);
static_assert(offsetof(FormFileRequest, owner) == 28);
static_assert(offsetof(FormFileRequest, szFilePath) == 36);
static_assert(offsetof(FormFileRequest, szFormName) == 556);
static_assert(offsetof(FormFileRequest, bSharedFolder) == 684);
static_assert(offsetof(FormFileRequest, szSharedFolder) == 688);
