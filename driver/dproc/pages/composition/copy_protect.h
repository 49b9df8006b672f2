// Copy protection as the Stamp/Composition page and the copy-protect and
// copy-security editors show it: the option lists in their combos, the
// stored copy-security password and the check that password copy has a
// usable one.
#pragma once
#include "windows.h"

#include <cstddef>
#include <cstdint>

#include "features/builtin_list_ids.h"
#include "features/option_records.h"

#include "sheet/sheet.h"

#pragma pack(push, 1)
// An entry of the copy-protect string and pattern lists: an option, or a
// place for a pattern the user registered on the device.
struct RegTextOptionRecord {
  OptionRecord head;
  char16_t text[48];   // the device's name once registered
  uint8_t slot;        // 1: a registration slot
  uint8_t registered;  // 1: the device reported a pattern for this slot
};
#pragma pack(pop)
static_assert(sizeof(RegTextOptionRecord) == 146 && offsetof(RegTextOptionRecord, slot) == 144);

// Password copy needs a password of the model's least length: 1 when the
// stored one has it, or when the Copy Security dialog then answers OK; 0
// when that dialog is cancelled.
int WO_CheckCopySecurityPassword(HWND page, const PageContext *context);

// ---- The stamp string (2129) and pattern (2155) combos.  A slot the device
// registered a pattern for shows "*name"; one without a name is left out.
int WO_FillStampCombo(HWND dialog, const PageContext *context);
// The same for combo `id` over the entries of `list`.
void WO_FillRegisteredCombo(HWND dialog, int id, BuiltinList list);
int WO_FillPatternCombo(HWND dialog, const PageContext *context);
// Select the stored stamp (a fixed one or a registration slot by the stamp
// type) or pattern slot; no selection when no item matches.
void WO_SelectStampItem(HWND dialog, const PageContext *context);
void WO_SelectPatternItem(HWND dialog, const PageContext *context);
// Store the selection: 0 when nothing is selected (nothing stored).  A fixed
// stamp keeps the stored slot and a slot keeps the stored fixed stamp; a
// pattern entry that is not a slot changes nothing.
int WO_GetStampItem(HWND dialog, const PageContext *context);
int WO_GetPatternItem(HWND dialog, const PageContext *context);

// ---- The copy-protect operation combo (3175 on the page and in the
// copy-security editor).  Get answers 1 without change when the dialog has
// no such combo, 0 when nothing is selected.
int WO_FillCopyProtectCombo(HWND dialog, const PageContext *context, int comboId);
void WO_SelectCopyProtectItem(HWND dialog, const PageContext *context, int comboId);
int WO_GetCopyProtectItem(HWND dialog, const PageContext *context, int comboId);
// The picture cell of an operation: value - 1 for 1..4, four further on for
// a marked entry, 0 for any other value.
int WO_CopyProtectCell(int32_t value, uint32_t mark);
void WO_DrawCopyProtectItem(HWND dialog, const DRAWITEMSTRUCT *item);

// ---- Patterns registered on the device.  A report names registration
// number n (1-based among the list's slots) and the device's name for it.
struct RegisteredPattern {
  int number;
  char16_t name[32];
};
// Marks the reported slots of a string or pattern list (name cut to 31).
// Earlier marks and names stay.
void WO_MarkRegisteredPatterns(RegTextOptionRecord *list, const RegisteredPattern *reports, size_t count);
// The device's tint-block list for a sheet (`ex` nonzero: the form that
// tells every failure): 1 with the reported patterns in `out` (at most
// `capacity`, their number in `count`), 0 when it could not be acquired.
// The module installs the device conversation; without it the answer is
// that of a printer without the service (0, nothing reported).
typedef int (*WO_TintBlockAcquisition)(HWND owner, const PageContext *sheet, int ex, RegisteredPattern *out,
                                       size_t capacity, size_t *count);
void WO_SetTintBlockAcquisition(WO_TintBlockAcquisition acquire);
// Acquires the device's tint-block patterns and marks the model's two
// string lists with them, the copy-protect one and the copy-security one
// (nothing is marked when the acquisition fails); answers the acquisition's
// result.  The copy-protect dialogs run it as they open (ex 0) and from
// their acquire button (ex 1, the ForDlg name), their window the owner of
// the wait and of any message.
int DevCom_AcquireTintBlocks(HWND owner, const PageContext *sheet, int ex);
int DevCom_AcquireTintBlocksForDlg(HWND owner, const PageContext *sheet, int ex);
// The same marking; how many patterns the device reported (0 when the
// acquisition failed or the module installed no device conversation).
size_t WO_MarkDeviceTintBlocks(const PageContext *context, HWND owner, int ex);

// ---- The stored copy-security text (a wide text, enciphered as the stored
// passwords are, in a field of `n` bytes) deciphered into `n` bytes (the
// byte form: the plain length in bytes) or into at most `n` - 1 wide
// characters, terminated (its length in characters).  A stored length
// outside 1..n, or one that does not decipher, gives zeros and 0.  The
// working copies are wiped.
int WO_DecryptSecurityText(HANDLE printer, const BYTE *stored, int16_t storedLength, int n, BYTE *out);
int WO_DecryptSecurityTextW(HANDLE printer, const BYTE *stored, int16_t storedLength, int n, WCHAR *out);
