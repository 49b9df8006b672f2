/*
 * Fills, selects, reads and draws the combos for stamps, patterns and the copy-protect operation,
 * and checks the copy security password. Each filled item carries a pointer to its option record,
 * so selecting, reading and drawing go through the record and not through the item's text. The
 * choice itself is kept in the OEMDEV that belongs to the page context. Pattern names acquired
 * from the device are written into the records themselves, so a combo has to be filled after the
 * marking to show them.
 */
#include "composition/copy_protect.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <cstring>
#include <vector>

#include "availability/availability.h"
#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "features/builtin_list_ids.h"
#include "edit_limits/edit_limits.h"
#include "popup_launcher/popup_launcher.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"

namespace {
constexpr int kPasswordEdit = 3174;  // the password field of the Copy Security dialog
constexpr int kCopyProtectMode = 3175;
constexpr int kStampCombo = 2129, kPatternCombo = 2155;
constexpr int kOperationStrip = 11142, kOperationMask = 11143;
// Limit of an item's text without the terminator; the star of a registered entry counts towards
// it.
constexpr size_t kShownChars = 47;

template <typename Record>
Record *ListOf(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? reinterpret_cast<Record *>(Ctx_OptionList(ctx, list)) : nullptr;
}
// The next entry, null at the end of the list (or at a record too short to
// be of the list's kind).
template <typename Record>
Record *Next(Record *r) {
  // Records lie back to back and each gives its own length in bytes, so the step uses head.size;
  // stepping by sizeof(Record) would land inside a record that is longer than the struct.
  r = reinterpret_cast<Record *>(reinterpret_cast<std::conditional_t<std::is_const_v<Record>, const BYTE, BYTE> *>(r) +
                                 r->head.size);
  // The keyword is tested first because an empty one ends the list. The size test also stops the
  // walk at a record of size 0, which would otherwise be returned forever.
  return r->head.keyword[0] && r->head.size >= sizeof(Record) ? r : nullptr;
}
template <typename Record>
Record *First(BuiltinList list) {
  Record *r = ListOf<Record>(list);
  return r && r->head.keyword[0] && r->head.size >= sizeof(Record) ? r : nullptr;
}
bool IsSlot(const RegTextOptionRecord &r) { return r.slot == 1; }

// Up to `max` characters of a text that need not be terminated.
void CopyText(WCHAR *to, const char16_t *from, size_t fromChars, size_t max) {
  // The terminator is written after the last copied character, so the target needs room for max +
  // 1 characters.
  size_t i = 0;
  for (; i < max && i < fromChars && from[i]; ++i) to[i] = from[i];
  to[i] = 0;
}

}  // namespace

void WO_FillRegisteredCombo(HWND dialog, int id, BuiltinList list) {
  Dlg_ResetCombo(dialog, id);
  for (RegTextOptionRecord *r = First<RegTextOptionRecord>(list); r; r = Next(r)) {
    WCHAR text[kShownChars + 1] = {};
    if (IsSlot(*r) && r->registered == 1) {
      // A registered slot without a name gets no item, so combo positions can differ from list
      // positions; look entries up by item data, not by index.
      if (!r->text[0]) continue;
      text[0] = u'*';
      // One character fewer than the limit: the star plus 46 characters make 47, and the last
      // element of the buffer stays free for the terminator.
      CopyText(text + 1, r->text, std::size(r->text), kShownChars - 1);
    } else {
      CopyText(text, r->text, std::size(r->text), kShownChars);
    }
    const LRESULT at = Dlg_InsertComboString(dialog, id, -1, text);
    // Only the address is stored, so the option list must stay in place as long as the combo's
    // items are used.
    if (at >= 0) Dlg_SetComboItemData(dialog, id, static_cast<int>(at), reinterpret_cast<LPARAM>(r));
  }
}

namespace {
// Selects the first item whose entry matches; none when no item does.
template <typename Record, typename Match>
void SelectFirst(HWND dialog, int id, Match match) {
  const int count = static_cast<int>(Dlg_GetComboCount(dialog, id));
  for (int i = 0; i < count; ++i) {
    const auto *r = reinterpret_cast<const Record *>(Dlg_GetComboItemData(dialog, id, i));
    // A failed query yields CB_ERR, which is -1 and not null, so it has to be ruled out before the
    // record is read.
    if (r && r != reinterpret_cast<const Record *>(CB_ERR) && match(*r)) {
      Dlg_SetComboCurSel(dialog, id, i);
      return;
    }
  }
  // With the selection cleared, the functions that read a choice back find no record, return 0 and
  // leave the stored value alone.
  Dlg_SetComboCurSel(dialog, id, -1);
}

template <typename Record>
const Record *Selected(HWND dialog, int id) {
  const LRESULT at = Dlg_GetComboCurSel(dialog, id);
  if (at < 0) return nullptr;
  const LRESULT data = Dlg_GetComboItemData(dialog, id, static_cast<int>(at));
  return data && data != CB_ERR ? reinterpret_cast<const Record *>(data) : nullptr;
}
}  // namespace

int WO_FillStampCombo(HWND dialog, const PageContext *) {
  WO_FillRegisteredCombo(dialog, kStampCombo, CopyProtect_StampList());
  return 0;
}

int WO_FillPatternCombo(HWND dialog, const PageContext *) {
  WO_FillRegisteredCombo(dialog, kPatternCombo, BL_CopyProtectPatternList);
  return 0;
}

// Compares the kind of entry as well as its value, since the two kinds are stored in separate
// fields. With nStampType 1 and nRecordStamp 3, a fixed entry of value 3 is passed over and the
// slot entry of value 3 is selected.
void WO_SelectStampItem(HWND dialog, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  const bool slot = oem->nStampType != 0;
  const int32_t value = slot ? oem->nRecordStamp : oem->nFixedStamp;
  SelectFirst<RegTextOptionRecord>(dialog, kStampCombo,
                                   [&](const RegTextOptionRecord &r) { return IsSlot(r) == slot && r.head.value == value; });
}

void WO_SelectPatternItem(HWND dialog, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  SelectFirst<RegTextOptionRecord>(
      dialog, kPatternCombo, [&](const RegTextOptionRecord &r) { return IsSlot(r) && r.head.value == oem->nBackPattern; });
}

// Writes only the field of the chosen kind and sets nStampType to match; the other field keeps its
// former value. Returns 0, with nothing changed, when no entry is selected.
int WO_GetStampItem(HWND dialog, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const RegTextOptionRecord *r = Selected<RegTextOptionRecord>(dialog, kStampCombo);
  if (!oem || !r) return 0;
  if (IsSlot(*r)) {
    oem->nRecordStamp = static_cast<BYTE>(r->head.value);
    oem->nStampType = 1;
  } else {
    oem->nFixedStamp = static_cast<BYTE>(r->head.value);
    oem->nStampType = 0;
  }
  return 1;
}

int WO_GetPatternItem(HWND dialog, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const RegTextOptionRecord *r = Selected<RegTextOptionRecord>(dialog, kPatternCombo);
  if (!oem || !r) return 0;
  // An entry that is not a slot leaves nBackPattern as it was, yet the call still returns 1.
  if (IsSlot(*r)) oem->nBackPattern = static_cast<BYTE>(r->head.value);
  return 1;
}

int WO_FillCopyProtectCombo(HWND dialog, const PageContext *, int comboId) {
  Dlg_ResetCombo(dialog, comboId);
  for (OptionTextRecord *r = First<OptionTextRecord>(BL_CopyProtect_op); r; r = Next(r)) {
    WCHAR text[sizeof(r->text) / sizeof(WCHAR) + 1] = {};
    CopyText(text, r->text, std::size(r->text), std::size(r->text));
    const LRESULT at = Dlg_InsertComboString(dialog, comboId, -1, text);
    if (at < 0) continue;
    Dlg_SetComboItemData(dialog, comboId, static_cast<int>(at), reinterpret_cast<LPARAM>(r));
    // The height applies to the item just inserted, so it is set again for each one.
    SendDlgItemMessageW(dialog, comboId, CB_SETITEMHEIGHT, static_cast<WPARAM>(at), 32);
  }
  return 0;
}

void WO_SelectCopyProtectItem(HWND dialog, const PageContext *context, int comboId) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  SelectFirst<OptionTextRecord>(dialog, comboId,
                                [&](const OptionTextRecord &r) { return r.head.value == oem->nCSE_CopyProtectOp; });
}

int WO_GetCopyProtectItem(HWND dialog, const PageContext *context, int comboId) {
  // A dialog without this combo counts as success and keeps the stored operation; 0 is left for a
  // combo with no usable selection.
  if (!Dlg_HasItem(dialog, comboId)) return 1;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OptionTextRecord *r = Selected<OptionTextRecord>(dialog, comboId);
  if (!oem || !r) return 0;
  oem->nCSE_CopyProtectOp = static_cast<BYTE>(r->head.value);
  return 1;
}

// Cells 0 to 3 are the plain pictures of values 1 to 4, and cells 4 to 7 the marked ones: value 3
// gives cell 2, or 6 when marked. A value out of range falls back to cell 0.
int WO_CopyProtectCell(int32_t value, uint32_t mark) {
  if (value < 1 || value > 4) return 0;
  return value - 1 + (mark ? 4 : 0);
}

void WO_DrawCopyProtectItem(HWND, const DRAWITEMSTRUCT *item) {
  if (!item) return;
  const bool focused = (item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem;
  // An item ID of -1 means there is no item to draw, so itemData is not read and only the focus
  // rectangle can be needed.
  if (item->itemID == static_cast<UINT>(-1)) {
    if (item->itemAction == ODA_FOCUS || focused) Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const auto *r = reinterpret_cast<const OptionTextRecord *>(item->itemData);
    if (r && item->itemData != static_cast<ULONG_PTR>(CB_ERR)) {
      WCHAR text[sizeof(r->text) / sizeof(WCHAR) + 1] = {};
      CopyText(text, r->text, std::size(r->text), std::size(r->text));
      Cmn_DrawBitmapItem(item, kOperationStrip, kOperationMask, WO_CopyProtectCell(r->head.value, r->head.mark), text);
    }
  }
  // Drawn last, because the background fill above would cover it.
  if (item->itemAction == ODA_FOCUS || focused) Dlg_DrawFocusRect(item, 0);
}

// Writes the reported names into the list's slot records. Records that no report names keep their
// text and their registered state, and a report whose number exceeds the count of slots has no
// effect.
void WO_MarkRegisteredPatterns(RegTextOptionRecord *list, const RegisteredPattern *reports, size_t count) {
  if (!list || !reports || !list->head.keyword[0] || list->head.size < sizeof *list) return;
  for (size_t k = 0; k < count; ++k) {
    int slot = 0;
    for (RegTextOptionRecord *r = list; r; r = Next(r)) {
      // Report numbers count slot records only, starting at 1. In a list of fixed, slot, slot,
      // number 2 means the third record; the order of the two tests keeps fixed records out of the
      // count.
      if (!IsSlot(*r) || ++slot != reports[k].number) continue;
      r->registered = 1;
      std::memset(r->text, 0, sizeof r->text);
      CopyText(reinterpret_cast<WCHAR *>(r->text), reports[k].name, std::size(reports[k].name), 31);
      break;
    }
  }
}

namespace {
// Null until WO_SetTintBlockAcquisition is called; until then an acquisition gives 0 and marks
// nothing.
WO_TintBlockAcquisition g_tintBlocks = nullptr;

// Acquires the device's patterns and marks both string lists with them,
// the copy-protect one and then the copy-security one (nothing when the
// acquisition fails); the acquisition's result, the number reported in
// `*reported`.
int AcquireAndMark(HWND owner, const PageContext *sheet, int ex, size_t *reported) {
  RegisteredPattern reports[8] = {};
  size_t n = 0;
  const int result = g_tintBlocks ? g_tintBlocks(owner, sheet, ex, reports, std::size(reports), &n) : 0;
  // A failed acquisition counts as no reports, and the count is capped at the array's 8 entries
  // whatever the callback stored in it.
  n = result ? std::min(n, std::size(reports)) : 0;
  if (n)
    for (BuiltinList list : {BL_CopyProtectStringList, BL_CSE_String_op})
      WO_MarkRegisteredPatterns(ListOf<RegTextOptionRecord>(list), reports, n);
  *reported = n;
  return result;
}
}  // namespace

void WO_SetTintBlockAcquisition(WO_TintBlockAcquisition acquire) { g_tintBlocks = acquire; }

// Returns the number of reports, whereas DevCom_AcquireTintBlocks returns the callback's own
// result; both mark the lists.
size_t WO_MarkDeviceTintBlocks(const PageContext *context, HWND owner, int ex) {
  size_t n = 0;
  AcquireAndMark(owner, context, ex, &n);
  return n;
}

int DevCom_AcquireTintBlocks(HWND owner, const PageContext *sheet, int ex) {
  size_t n = 0;
  return AcquireAndMark(owner, sheet, ex, &n);
}

int DevCom_AcquireTintBlocksForDlg(HWND owner, const PageContext *sheet, int ex) {
  return DevCom_AcquireTintBlocks(owner, sheet, ex);
}

// `stored` must have n readable bytes, not just storedLength, since the whole field is copied for
// decryption in place. The result is the plain length in bytes; on failure it is 0 and `out` is
// all zeros.
int WO_DecryptSecurityText(HANDLE printer, const BYTE *stored, int16_t storedLength, int n, BYTE *out) {
  if (!out || n <= 0) return 0;
  std::memset(out, 0, size_t(n));
  if (!stored || storedLength <= 0 || storedLength > n) return 0;
  // The text is stored as the editor writes it: a wide text enciphered as
  // the stored passwords are.
  std::vector<BYTE> work(stored, stored + n);
  const int32_t plain = Cipher_DecryptPasswordBinary(printer, work.data(), DWORD(storedLength), DWORD(n));
  if (plain > 0 && plain <= n) std::memcpy(out, work.data(), size_t(n));
  // The working copy holds the plain text, so it is wiped on success and failure alike before the
  // vector frees it.
  Cipher_Wipe(work.data(), work.size());
  return plain > 0 && plain <= n ? plain : 0;
}

// Here n is both the size of the stored field in bytes and the size of `out` in characters. The
// result counts characters, not bytes.
int WO_DecryptSecurityTextW(HANDLE printer, const BYTE *stored, int16_t storedLength, int n, WCHAR *out) {
  if (!out || n <= 0) return 0;
  std::memset(out, 0, size_t(n) * sizeof *out);
  std::vector<BYTE> plain(size_t(n), 0);
  const int length = WO_DecryptSecurityText(printer, stored, storedLength, n, plain.data());
  int chars = 0;
  // Joins two bytes into a character, low byte first: 41 00 42 00 (hex) gives "AB" and a result of
  // 2. An odd last byte is dropped, and the last element of `out` stays zero as terminator.
  for (int i = 0; i + 1 < length && chars + 1 < n; i += 2) {
    const WCHAR c = static_cast<WCHAR>(plain[size_t(i)] | plain[size_t(i) + 1] << 8);
    if (!c) break;
    out[chars++] = c;
  }
  Cipher_Wipe(plain.data(), plain.size());
  return chars;
}

int WO_CheckCopySecurityPassword(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  const WORD storedLength = oem->wCSE_PasswordLen;
  WCHAR password[sizeof oem->byCSE_Password] = {};
  const int length = WO_DecryptSecurityTextW(Sheet_GetPrinterHandle(context), oem->byCSE_Password,
                                             static_cast<int16_t>(storedLength), sizeof oem->byCSE_Password, password);
  // Only the length is needed from here on, so the plain password is wiped before the dialog can
  // open.
  Cipher_Wipe(password, sizeof password);
  const DWORD least = TBLimit_MinLength(TBLimit_Find(kPasswordEdit));
  if (static_cast<DWORD>(length) >= least) return 1;
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // The flag is set only while the dialog is open and is cleared whatever the answer, so a later
  // opening does not find it set.
  if (work) work->bCopySecurityRequest = 1;
  const int answer = CopySecurityEditDlg_Open(page, reinterpret_cast<LPARAM>(context));
  if (work) work->bCopySecurityRequest = 0;
  if (answer != 1) return 0;
  // Selects again from the OEMDEV, so the page's combo agrees with the operation stored there once
  // the dialog has closed.
  if (Dlg_HasItem(page, kCopyProtectMode)) WO_SelectCopyProtectItem(page, context, kCopyProtectMode);
  return 1;
}
