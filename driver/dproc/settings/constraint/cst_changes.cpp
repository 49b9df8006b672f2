/*
 * Works out which other settings have to follow when a control changes, what the user is told
 * about it, and carries the changes out. Cst_NoticeRules builds the notice text together with a
 * list of changes, while Cst_AutoChangeRules builds a list without text. Both lists end with a
 * zeroed record, are walked by Cst_ApplyChangeList and are released with Cst_FreeChangeList.
 * Writing goes through Cst_WriteItemValue, which can also log old and new values for a caller
 * without a window. The rules read the device capabilities and run state from the shared model
 * context, so that has to be set up first.
 */
#include "constraint/cst_changes.h"

#include <cstring>

#include "constraint/cst_checks.h"
#include "constraint/cst_confirm.h"
#include "constraint/cst_items.h"
#include "constraint/cst_lookup.h"
#include "constraint/cst_paper.h"
#include "devcap/devcap.h"
#include "host/host.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

// Room for every record the rules can add, plus the closing record.
constexpr size_t kNoticeRecords = 16;
// The automatic rules add at most five records in one run, so this leaves ample room for them and
// the closing record.
constexpr size_t kAutoRecords = 12;

// Fills an array of fixed size. A record is dropped silently when its item is missing, has no
// bound field or would take the last slot, and hasChanges is set only when a record really went
// in.
struct ListBuilder {
  ChangeRecord* list;
  size_t count;
  size_t capacity;
  int* hasChanges;
  // Adds a record for control `c` when its item exists and is bound.
  void Add(uint32_t c, int32_t value) {
    ConstraintItem* items = Cst_Items();
    AddItem(c, items ? Cst_FindItemIndexByControlId(items, c) : -1, value);
  }
  void AddItem(uint32_t c, int32_t item, int32_t value) {
    ConstraintItem* items = Cst_Items();
    if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return;
    // The last slot is never filled: with a capacity of 16 the fifteenth record is the last
    // accepted, and the sixteenth stays zero to end the walk in Cst_ApplyChangeList.
    if (!list || item < 0 || !items[item].pValue || count + 1 >= capacity) return;
    list[count++] = {c, items[item].pValue, items[item].nValueType, value, item};
    *hasChanges = 1;
  }
};

// LPTR zeroes the memory. The lists depend on this, since no closing record is written explicitly.
ChangeRecord* AllocList(size_t records) {
  return static_cast<ChangeRecord*>(LocalAlloc(LPTR, records * sizeof(ChangeRecord)));
}

// Entry `n` of the change notices, appended to the run's change text.
struct NoticeText {
  LPCWSTR block;
  WCHAR* text;
  size_t capacity;
  bool Empty() const { return !text || !text[0]; }
  // With ifSet an empty entry is skipped, so a text missing from the block adds no blank line.
  void Append(DWORD n, bool ifSet = false) {
    if (!text) return;
    LPCWSTR e = Ctx_TextEntry(block, n);
    if (ifSet && !e[0]) return;
    Text_AppendLine(text, capacity, e);
  }
  // The first notice of a box is preceded by the heading; "shortened" drops
  // the heading's last two characters.
  void Lead(bool shortened) {
    if (!Empty() || !text) return;
    Append(1);
    if (shortened) {
      size_t n = 0;
      while (n < capacity && text[n]) ++n;
      // The text was empty before the heading went in, so the cut can touch nothing but the
      // heading. A heading shorter than two characters leaves an empty text.
      text[n >= 2 ? n - 2 : 0] = 0;
    }
  }
};

bool PosterWithManualZoom(const OEMDEV* dm, const CmnDevCap* cap) {
  return dm->bNup && dm->nNup >= 7 && dm->nNup <= 9 && cap->bCapPoster && dm->bScaleAuto == 0;
}

bool CopyProtectColour(const OEMDEV* dm, const CmnDevCap* cap, uint16_t c) {
  return (c == 1060 || c == 1061 || c == 1833) && cap->nCapCopyProtect == 256 &&
         (dm->nColorMode == 1 || dm->nColorMode == 2) && dm->nCPE_CP_Color != 1;
}

bool LongPaperOutput(const OEMDEV* dm, const CmnDevCap* cap) {
  return cap->bCapUseLargeCustomPaper && Cst_IsLongCustomPaper(cap, dm) &&
         (dm->nOutPaperSize == 357 || dm->nOutPaperSize == 358);
}

const ConstraintItem* ItemAt(int32_t item) {
  ConstraintItem* items = Cst_Items();
  if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return nullptr;
  return &items[item];
}

// Selects the first item with the value and leaves the selection alone when there is none. Item
// data is either the value itself or a pointer to an OptionRecord, and byItemData tells which. A
// wrong flag would treat a plain number as an address.
void SelectCombo(const CstPage* page, uint32_t c, int32_t value, bool byItemData) {
  HWND combo = page && page->window ? GetDlgItem(page->window, static_cast<int>(c)) : nullptr;
  if (!combo) return;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const bool match = byItemData ? data == value
                                  : data && data != -1 && reinterpret_cast<const OptionRecord*>(data)->value == value;
    if (match) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

// The entries vary in length, so each one's dwSize gives the distance to the next and array
// indexing would not work. An empty keyword or a zero size ends the list; the size test also keeps
// the walk from standing still.
const DevCapFinishOption* FindFinish(const DevCapFinishOption* list, uint8_t value) {
  for (const DevCapFinishOption* e = list; e && e->h.szKeyword[0] && e->h.dwSize;
       e = reinterpret_cast<const DevCapFinishOption*>(reinterpret_cast<const uint8_t*>(e) + e->h.dwSize))
    if (e->h.nValue == value) return e;
  return nullptr;
}

const BindingFinishEntry* Group(const DevCapFinishOption* list, uint8_t value, uint8_t code) {
  // Codes 15, 16 and 17 select the groups 0, 1 and 2, so code 16 reads binding[1]. Other codes
  // have no group, and callers then get 0, meaning no message.
  if (code < 15 || code > 17) return nullptr;
  const DevCapFinishOption* e = FindFinish(list, value);
  return e ? &e->binding[code - 15] : nullptr;
}

// bValid, nWarnMsg, nNewValue, nChgMsg.
int Warning(const DevCapFinishOption* list, uint8_t value, uint8_t code) {
  const BindingFinishEntry* g = Group(list, value, code);
  return g ? g->values[1] : 0;
}

// The result is the message number, and 0 means no change is needed. The new value is cleared
// first, so it is defined even when no entry or valid group is found.
int Change(const DevCapFinishOption* list, uint8_t value, uint8_t code, int* newValue) {
  if (newValue) *newValue = 0;
  const BindingFinishEntry* g = Group(list, value, code);
  if (!g || !g->values[0]) return 0;
  if (newValue) *newValue = g->values[2];
  return g->values[3];
}

}  // namespace

int Staple_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code) {
  return cap ? Warning(cap->pStaple, value, code) : 0;
}
int Punch_GetBindingWarning(const CmnDevCap* cap, uint8_t value, uint8_t code) {
  return cap ? Warning(cap->pHolePunch, value, code) : 0;
}
// The device-dependent module's availability checks answer 1 in this system.
int Staple_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue) {
  if (newValue) *newValue = 0;
  return cap ? Change(cap->pStaple, value, code, newValue) : 0;
}
int Punch_GetBindingChange(const CmnDevCap* cap, uint8_t value, uint8_t code, int* newValue) {
  if (newValue) *newValue = 0;
  return cap ? Change(cap->pHolePunch, value, code, newValue) : 0;
}

int Cst_BindingCode(const OEMDEV* dm) { return dm ? dm->nBinding : 0; }

int Cst_IsPunchInUse(const CstPage* page) { return page && page->dm && page->dm->bPunch ? 1 : 0; }

// Adds the warning for the control's present setting and returns 1 if there was one. Without a
// matching control or message number the text stays as it was.
int Cst_AppendFinishingWarning(const CstPage* page, uint16_t c, LPCWSTR block, WCHAR* text, size_t capacity) {
  const ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap || !block || !text) return 0;
  const OEMDEV* dm = page->dm;
  const uint8_t code = static_cast<uint8_t>(Cst_BindingCode(dm));
  int m = 0;
  if (c == 1047)
    m = Staple_GetBindingWarning(cap, dm->nStapleMode, code);
  else if (c == 1050)
    m = Punch_GetBindingWarning(cap, static_cast<uint8_t>(dm->nPunchNum), code);
  else if (c == 3104 && dm->nOverlay_Switch_op == 4)
    m = page->options && page->options->OverlayShared ? 149 : 148;
  if (m <= 0) return 0;
  // The heading goes in only while the text is empty, so several warnings can share one box.
  // Message 149 takes entry 2 as its heading, the others entry 1.
  if (!text[0]) Text_AppendLine(text, capacity, Ctx_TextEntry(block, m == 149 ? 2 : 1));
  Text_AppendLine(text, capacity, Ctx_TextEntry(block, static_cast<DWORD>(m)));
  return 1;
}

void Cst_WriteItemValue(const CstPage* page, int32_t item, void* field, int32_t value) {
  const ConstraintItem* it = ItemAt(item);
  if (!it || !field) return;
  if (page && page->apiChanges) {
    CstApiChangeList* changes = page->apiChanges;
    // The old value has to be read before the write below replaces it. Equal values are not
    // logged: 2 written over 2 adds no entry, though the write still takes place.
    const int32_t old = Cst_ReadBoundValue(field, item);
    if (old != value) {
      if (changes->entries && changes->count < changes->capacity) {
        CstApiChange& c = changes->entries[changes->count++];
        memcpy(c.keyword, it->szKeyword, sizeof c.keyword);
        c.type = it->nValueType;
        c.oldValue = old;
        c.newValue = value;
      } else {
        // A full or absent log does not stop the write. The flag tells the caller that the log is
        // incomplete.
        changes->overflow = 1;
      }
    }
  }
  Cst_WriteBoundValue(item, field, value);
}

void Cst_FreeChangeList(ChangeRecord** list) {
  if (list && *list) LocalFree(*list);
  // Clearing the caller's pointer makes a second call harmless.
  if (list) *list = nullptr;
}

// Runs in two passes: the conditions first collect text and count the changes, then the records
// are built from the same flags. The list pointer is written only when there is something to
// change and memory was found, so the caller must set it to null beforehand.
int Cst_NoticeRules(const CstPage* page, uint16_t c, ChangeRecord** list, WCHAR* text, size_t capacity, int show,
                    int* hasChanges) {
  int dummy = 0;
  if (!hasChanges) hasChanges = &dummy;
  *hasChanges = 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 0;
  const OEMDEV* dm = page->dm;
  HGLOBAL blockHandle = ctx->chgMessageStrBlock;
  auto* block = blockHandle ? static_cast<LPCWSTR>(GlobalLock(blockHandle)) : nullptr;
  NoticeText n{block, text, capacity};
  int answer = 0, count = 0;
  // Staple and punch positions the binding edge does not allow.
  const uint8_t code = static_cast<uint8_t>(Cst_BindingCode(dm));
  int stapleValue = -1, punchValue = -1;
  const bool bindingChange = c == 1046 || dm->nBinding == 14;
  const int32_t stapleItem = ctx->cachedItemPositions[CstItem_StapleOp];
  const int32_t punchItem = ctx->cachedItemPositions[CstItem_HolePunchOp];
  // An item that already has a pending value is left out, so these rules do not override it.
  if (bindingChange && ItemAt(stapleItem) && ItemAt(stapleItem)->nPendingValue == -1) {
    int v = 0;
    if (const int r = Staple_GetBindingChange(cap, dm->nStapleMode, code, &v)) {
      // The change is counted even when stapling is off. The position is then corrected through
      // the list without a notice, because text and answer depend on bStaple. The punch rule below
      // works the same way.
      stapleValue = v & 0xFF, ++count;
      if (dm->bStaple) n.Lead(false), n.Append(static_cast<DWORD>(r)), answer = 1;
    }
  }
  if (bindingChange && ItemAt(punchItem) && ItemAt(punchItem)->nPendingValue == -1) {
    int v = 0;
    if (const int r = Punch_GetBindingChange(cap, static_cast<uint8_t>(dm->nPunchNum), code, &v)) {
      punchValue = v & 0xFF, ++count;
      if (Cst_IsPunchInUse(page)) n.Lead(false), n.Append(static_cast<DWORD>(r)), answer = 1;
    }
  }
  // EMF spooling switched on for a connection: what it cannot do with the
  // host, the system and the copy protection.
  const CstRunState& run = ctx->cstRun;
  const bool spool = page->options && page->options->EMFSpool;
  const bool host64 = c == 2266 && Cmn_IsHostSplwow64();
  const bool overlay2 = cap->nCapOverlay_DlgType == 2;
  if (c == 2266 && run.uiCoreSheet && !run.vistaOrLater && run.connection && cap->bCapEMFSpool &&
      (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && spool && dm->bCopyProtect &&
      dm->nCSE_CopyProtectOp == 2)
    n.Lead(true), n.Append(168, true), ++count, answer = 1;
  if (host64 && run.connection && run.uiCoreSheet && run.vistaOrLater && spool)
    n.Lead(true), n.Append(overlay2 ? 164 : 153, true), ++count, answer = 1;
  if (host64 && run.connection && run.uiCoreSheet && !run.vistaOrLater && spool) {
    // Not counted: alone it makes no list and is asked even with notices off.
    static constexpr DWORD kOverlay2[] = {163, 164, 154}, kOther[] = {152, 153};
    n.Lead(true);
    if (overlay2)
      for (DWORD e : kOverlay2) n.Append(e, true);
    else
      for (DWORD e : kOther) n.Append(e, true);
    answer = 1;
  }
  if (c == 2266 && cap->bCapEMFSpool && spool && cap->bCapChkBlankRatio)
    n.Lead(true), n.Append(166, true), ++count, answer = 1;
  // This rule and the next resolve the same conflict from opposite sides: a change of 1227 or 1228
  // clears 1779, while a change of 1779 sets 1025 to 1. The control just changed keeps its value.
  const bool poster = (c == 1227 || c == 1228) && PosterWithManualZoom(dm, cap);
  if (poster) n.Lead(true), n.Append(73, true), ++count, answer = 1;
  const bool posterNup = c == 1779 && PosterWithManualZoom(dm, cap);
  if (posterNup) n.Lead(true), n.Append(74, true), ++count, answer = 1;
  const bool pages = c == 3168 && cap->nCapSoftOverlay_DlgType == 2 && dm->bEnable2p && dm->nOverlay != 2;
  if (pages) n.Lead(true), n.Append(165, true), ++count, answer = 1;
  const bool longPaper = c == 1000 && LongPaperOutput(dm, cap);
  if (longPaper) {
    n.Append(dm->nOutPaperSize == 357 ? 170 : 171);
    n.Append(172);
    ++count, answer = 1;
  }
  const bool colour = CopyProtectColour(dm, cap, c);
  if (colour) n.Append(1), n.Append(173), ++count, answer = 1;
  // A paper too long for 1200 dpi halftones at the job's resolution.
  int32_t raster = -1;
  if (c == 1000 && Cst_Is1200Bit(dm)) {
    raster = Cst_GetRasterResolutionValue(dm);
    const bool user = dm->nPaperSize == 256;
    const int32_t cx = user ? dm->sizInUserDefPaperMM.cx : dm->sizPaper.cx;
    const int32_t cy = user ? dm->sizInUserDefPaperMM.cy : dm->sizPaper.cy;
    // Negative sizes and resolutions become 0 before the conversion to unsigned. Otherwise -1
    // would turn into a huge length and set off the rule.
    const uint32_t w = Cst_DotsFromTenthMm(static_cast<uint32_t>(cx < 0 ? 0 : cx),
                                           static_cast<uint32_t>(dm->nResoH < 0 ? 0 : dm->nResoH));
    const uint32_t h = Cst_DotsFromTenthMm(static_cast<uint32_t>(cy < 0 ? 0 : cy),
                                           static_cast<uint32_t>(dm->nResoV < 0 ? 0 : dm->nResoV));
    // One side over 32767 dots, the largest signed 16-bit number, is enough: 33000 by 20000 keeps
    // the replacement resolution, 32767 by 20000 does not. A raster of -1 means no change, and the
    // record step below tests for it.
    if (raster == -1 || (w <= 32767 && h <= 32767)) {
      raster = -1;
    } else {
      if (ctx->cstRun.uiCoreSheet) n.Lead(true), n.Append(202), answer = 1;
      ++count;
    }
  }
  // The block must stay locked up to here, because the notices above read their entries straight
  // from it.
  if (blockHandle && block) GlobalUnlock(blockHandle);
  // The answer can be 1 with nothing counted, as in the host case above. It is returned here
  // without regard to show.
  if (count == 0) return answer;
  ChangeRecord* records = AllocList(kNoticeRecords);
  if (!records) return answer;
  if (list) *list = records;
  ListBuilder b{records, 0, kNoticeRecords, hasChanges};
  if (stapleValue >= 0) b.AddItem(1047, stapleItem, stapleValue);
  if (punchValue >= 0) b.AddItem(1050, punchItem, punchValue);
  if (poster) b.Add(1779, 0);
  if (posterNup) b.Add(1025, 1);
  if (pages) b.Add(1272, 2);
  if (longPaper) b.Add(1040, ctx->defaultOEMDEV.nPaperSize);
  if (colour) b.Add(2157, 1);
  if (raster != -1) b.Add(1013, raster);
  // A caller that passes no list still gets hasChanges, which is why the records are built before
  // being freed.
  if (!list) LocalFree(records);
  // With show at 0 the list stays valid and only the question is dropped, so the caller can apply
  // the changes silently.
  return show ? answer : 0;
}

// The return value is 0 on every path; results come back through the list and hasChanges. The list
// is handed over before the page is checked, so even a call without a page can leave an empty list
// that the caller must free.
int Cst_AutoChangeRules(const CstPage* page, uint16_t c, ChangeRecord** list, int* hasChanges) {
  int dummy = 0;
  if (!hasChanges) hasChanges = &dummy;
  *hasChanges = 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  ChangeRecord* records = AllocList(kAutoRecords);
  if (!records) return 0;
  if (list) *list = records;
  if (!page || !page->dm || !cap) {
    if (!list) LocalFree(records);
    return 0;
  }
  const OEMDEV* dm = page->dm;
  const CstRunState& run = ctx->cstRun;
  const bool emf = cap->bCapEMFSpool && page->options && page->options->EMFSpool;
  ListBuilder b{records, 0, kAutoRecords, hasChanges};
  if (!run.vistaOrLater && run.connection && Cmn_IsHostSplwow64() && run.uiCoreSheet && emf) b.Add(1159, 0);
  if (!run.vistaOrLater && run.connection && run.uiCoreSheet && emf) b.Add(1276, 0), b.Add(1205, 0);
  if (run.connection && run.uiCoreSheet && run.vistaOrLater && emf) b.Add(1205, 0);
  // Unlike the notice rule, this does not ask which control changed, so long paper output resets
  // 1040 after a change of any control.
  if (LongPaperOutput(dm, cap)) b.Add(1040, ctx->defaultOEMDEV.nPaperSize);
  if (CopyProtectColour(dm, cap, c)) b.Add(2157, 1);
  if (!list) LocalFree(records);
  return 0;
}

// Returns 1 when a record reached the combo branch, even if the window or a matching item was
// missing. Check boxes alone leave it 0, and so does a run that logs for apiChanges.
int Cst_ApplyChangeList(const CstPage* page, uint16_t, const ChangeRecord* list) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  int answer = 0;
  for (const ChangeRecord* r = list; r && r->nCtrlId; ++r) {
    const uint32_t c = r->nCtrlId;
    enum { kNone, kCombo, kItemData, kCheck } kind = kNone;
    switch (c) {
      case 1047: case 1050: case 3104: case 1025: case 1272: case 1040:
      case 1013: case 3119: case 3131: case 3125: case 3137:
        kind = kCombo;
        break;
      case 2157:
        // Only models with that copy-protect kind have the colour; the
        // record is skipped on the others and the walk goes on.
        kind = cap && cap->nCapCopyProtect == 256 ? kCombo : kNone;
        break;
      case 1081:
        // The items of this combo carry the value itself as item data, not a pointer to a record.
        kind = kItemData;
        break;
      case 2266: case 1159: case 1276: case 1205: case 2189: case 2190:
      case 2585: case 2597: case 1779: case 1871: case 1872:
        kind = kCheck;
        break;
      default:
        break;
    }
    // Controls not named in the switch are skipped before anything is written, so a new rule also
    // needs its control listed there.
    if (kind == kNone || !ItemAt(r->nItem)) continue;
    Cst_WriteItemValue(page, r->nItem, r->pField, r->nValue);
    if (page && page->apiChanges) continue;  // no window to move
    if (kind == kCheck) {
      if (page && page->window) CheckDlgButton(page->window, static_cast<int>(c), r->nValue ? BST_CHECKED : BST_UNCHECKED);
    } else {
      SelectCombo(page, c, r->nValue, kind == kItemData);
      answer = 1;
    }
  }
  return answer;
}

int PerPage_MapStapleCode(uint16_t code, uint8_t* value) {
  // The value is the position in this table counted from 1: 257 gives 1, 261 gives 3 and 267 gives
  // 9. Codes 259 and 260 are absent and give 0, so reordering the table would change the results.
  static constexpr uint16_t kCodes[] = {257, 258, 261, 262, 263, 264, 265, 266, 267};
  for (size_t i = 0; i < std::size(kCodes); ++i)
    if (kCodes[i] == code) {
      if (value) *value = static_cast<uint8_t>(i + 1);
      return 1;
    }
  if (value) *value = 0;
  return 0;
}

int Cst_IsBindingDependentControl(const CstPage*, uint16_t c) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // When the device has bCapBindingEdge set, no control counts as dependent, and the same holds
  // while no capabilities are loaded.
  if (!cap || cap->bCapBindingEdge) return 0;
  switch (c) {
    case 1000: case 1020: case 1023: case 1025: case 1040: case 1046: case 1296: case 1779:
      return 1;
    default:
      return 0;
  }
}
