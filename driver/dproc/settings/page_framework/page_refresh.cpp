// The common refresh of a page after a change that affects other settings,
// and the settings a page switches off when the user interface runs in the
// spooler's bridge process for 32-bit applications.
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "constraint/rules/cst_confirm.h"
#include "host/host.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "transfer/easyset_record.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// All entries are null until Page_SetServices runs, and callers test each before use.
// Page_Services hands out this same object, so a later replacement shows through references
// already held.
PageServices g_services{};

// Clears the conflict marks of an option list that ends at an empty keyword.
void ClearMarks(DevCapFinishOption *list) {
  if (!list) return;
  auto *bytes = reinterpret_cast<BYTE *>(list);
  for (;;) {
    auto *head = reinterpret_cast<DevCapHeader *>(bytes);
    if (!head->szKeyword[0]) return;
    head->dwReserved = 0;
    // A record that states less than the structure's size still advances by that size; a stated
    // size of 0 would otherwise repeat the same record forever.
    bytes += head->dwSize >= sizeof(DevCapFinishOption) ? head->dwSize : sizeof(DevCapFinishOption);
  }
}

unsigned RunWholePage(HWND page, HWND tip) { return Page_DoConstraints(0, page, tip, 0, -1, nullptr); }

}  // namespace

void Page_SetServices(const PageServices &services) { g_services = services; }
const PageServices &Page_Services() { return g_services; }

int Page_RefreshAfterChange(HWND page, const PageContext *context, WORD pageId, int showHint, int rerunConstraints,
                            uint32_t fixups) {
  const PageServices &sv = g_services;
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // Returns before anything is touched while My Tab reactivates or forwards, since it then updates
  // its hosted pages itself.
  if (const MyTabBlock *block = Page_GetMyTabBlock(page, context))
    if (block->dwFlags & (kMyTabReactivating | kMyTabForwarding)) return 1;

  // Marks are cleared before the constraint run, so that those of the earlier settings do not
  // outlast the change.
  if (ModelContext *model = Ctx_Current(); model && model->devCap) {
    ClearMarks(model->devCap->pStaple);
    ClearMarks(model->devCap->pHolePunch);
  }
  if (sv.recreateStopIconTooltips) sv.recreateStopIconTooltips(page);
  HWND tip = Page_ConstraintToolWnd(page);
  RunWholePage(page, tip);
  if (showHint && sv.dispHintControl) sv.dispHintControl(page, pageId);

  OEMDEV *oemdev = Sheet_GetPrivateDevMode(context);
  HWND sheet = GetParent(page);
  auto changed = [&] { SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); };
  // Handles bits 0x01 to 0x20; a mask of 0x05 calls entries 0 and 2. The order matters because a
  // later fix-up works on settings an earlier one may have changed.
  for (int bit = 0; bit < 6; ++bit) {
    if (!(fixups & (1u << bit)) || !sv.fixups[bit] || !sv.fixups[bit](context)) continue;
    changed();
    if (sv.easySetMarkModified) sv.easySetMarkModified(page, oemdev);
  }
  // Staple and punch changes mark the EasySet modified only when its first
  // group takes them; asked once for both.
  const bool markFinishing = EasySet_FirstGroupFlag(work);
  const bool staple = (fixups & 0x40) && sv.fixups[6] && sv.fixups[6](context);
  if (staple) changed();
  if (staple && markFinishing && sv.easySetMarkModified) sv.easySetMarkModified(page, oemdev);
  // This fix-up takes the private section itself rather than the context, hence the extra null
  // test.
  const bool punch = (fixups & 0x80) && oemdev && sv.fixPunchNum && sv.fixPunchNum(oemdev);
  if (punch) changed();
  if (punch && markFinishing && sv.easySetMarkModified) sv.easySetMarkModified(page, oemdev);

  // The fix-ups may have changed settings since the first run. The position masks and the hint
  // panel follow, so they reflect the final state; the hint is refilled here even when showHint is
  // 0.
  if (rerunConstraints) RunWholePage(page, tip);
  if (sv.updatePositionMasks) sv.updatePositionMasks(page, context, 0);
  if (rerunConstraints && sv.dispHintControl) sv.dispHintControl(page, pageId);
  return 1;
}

// ---- The bridge process for 32-bit applications.

namespace {

constexpr size_t kNoticeUnits = 581;
constexpr size_t kPerPageHeaderBytes = 82;
// Byte offsets into packed records: the count takes bytes 34 to 37 and the entry pointer starts at
// 38. Neither is suitably aligned, so they are read with memcpy.
constexpr size_t kPerPageCountAt = 34;
constexpr size_t kPerPageEntriesAt = 38;
constexpr size_t kEntryUseTabPaperAt = 82;
constexpr size_t kEntryTabTextAt = 86;
constexpr size_t kEntryTabTextBytes = 386;

// The entries of per-page list `number` (1 to 10) of the sheet; none for
// another number or a missing list.
struct PerPageEntries {
  BYTE *first = nullptr;
  uint32_t count = 0;
  BYTE *At(uint32_t i) const { return first + size_t(i) * kPerPageEntryBytes; }
};
PerPageEntries ListOf(PageWorkArea *work, int number) {
  PerPageEntries e;
  // List numbers start at 1: number 3 reads slot 2. A number outside 1 to 10 yields an empty list.
  if (!work || number < 1 || number > 10 || !work->apPerPageList[number - 1]) return e;
  const BYTE *header = static_cast<const BYTE *>(work->apPerPageList[number - 1]);
  static_assert(kPerPageEntriesAt + sizeof(void *) <= kPerPageHeaderBytes);
  std::memcpy(&e.count, header + kPerPageCountAt, sizeof e.count);
  std::memcpy(&e.first, header + kPerPageEntriesAt, sizeof e.first);
  // A count of 0 lets callers loop over the entries without testing the pointer.
  if (!e.first) e.count = 0;
  return e;
}

int32_t Int32At(const BYTE *p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

int Page_ResetForSplwow64(HWND page) {
  if (!Cmn_IsHostSplwow64()) return 0;
  auto *context = reinterpret_cast<PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  OEMDEV *o = Sheet_GetPrivateDevMode(context);
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  // With constraint messages switched off the settings stay as they are too, not just the notice.
  if (!o || !dev || !dev->DisplayConstMsg) return 0;
  ModelContext *model = Ctx_Current();
  HGLOBAL block = model ? model->chgMessageStrBlock : nullptr;
  // The block stays locked until the last entry has been read, since entry hands out pointers into
  // it. Without a block the entries are empty: settings are still reset, but no notice appears.
  auto *texts = block ? static_cast<LPCWSTR>(GlobalLock(block)) : nullptr;
  auto entry = [&](DWORD n) -> const WCHAR * { return texts ? Ctx_TextEntry(texts, n) : u""; };

  WCHAR notice[kNoticeUnits] = {};
  // Entry 2 heads the notice and goes in before the individual lines.
  Text_AppendLine(notice, kNoticeUnits, entry(2));
  bool fired = false;
  auto note = [&](DWORD n) {
    fired = true;
    Text_AppendLine(notice, kNoticeUnits, entry(n));
  };

  const bool connection = Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) != 0;
  const bool vista = Cmn_IsVistaOrLater() != 0;
  const bool core = Sheet_IsUICoreSheet(context) != 0;
  const bool emf = dev->EMFSpool != 0;
  const PerPageEntries list = ListOf(work, o->CoverMFP.nPerPageList);

  // On a connection, a watermark survives only when both vista and core hold; the overlay test
  // further down relies on that.
  if (connection && o->bWmk && !(vista && core)) {
    o->bWmk = 0;
    note(190);
  }
  if (connection && !vista && emf && o->CoverMFP.bUsePerPageSet) {
    o->CoverMFP.bUsePerPageSet = 0;
    note(199);
  }
  // True when exactly one of the two holds.
  if (connection && vista != core) {
    bool cleared = false;
    for (uint32_t i = 0; i < list.count; ++i) {
      BYTE *text = list.At(i) + kEntryTabTextAt;
      // The text is UTF-16, so it is empty only when both bytes of its first character are 0.
      if (text[0] == 0 && text[1] == 0) continue;
      std::memset(text, 0, kEntryTabTextBytes);
      cleared = true;
    }
    // The texts are cleared even when per-page settings are off, but the line is added only while
    // they are on. The step above may just have switched them off and added its own line.
    if (cleared && o->CoverMFP.bUsePerPageSet) note(191);
  }
  const CmnDevCap *cap = model ? model->devCap : nullptr;
  if (cap && cap->nCapCopyProtect == 256 && connection && !vista && core && o->bCopyProtect) {
    o->bCopyProtect = 0;
    note(193);
  }
  if (work && work->nExcelJobCtrl) {
    work->nExcelJobCtrl = 0;
    note(194);
  }
  // Unlike most steps here, this one and the one before it do not depend on the printer being a
  // connection.
  if (core && o->bPPTRmvWhiteBkg) {
    o->bPPTRmvWhiteBkg = 0;
    note(195);
  }
  if (connection && !vista && emf && o->nOverlay_Switch_op == 1) {
    o->bCreateForm = 0;
    o->nOverlay_Switch_op = 0;
    note(197);
  }
  // Read after the step above, which turns a value of 1 into 0, so that step and the overlay cases
  // below cannot both fire.
  const bool overlaySwitch = o->nOverlay_Switch_op == 2;
  // The overlay goes when spooling uses EMF or when a watermark was kept. Otherwise, if vista and
  // core agree, it goes only when some entry of the per-page list uses tab paper.
  if (connection && overlaySwitch && (emf || (vista && core && o->bWmk))) {
    o->bOverlay = 0;
    o->nOverlay_Switch_op = 0;
    note(198);
  } else if (connection && vista == core && overlaySwitch) {
    bool tabPaper = false;
    for (uint32_t i = 0; i < list.count && !tabPaper; ++i) tabPaper = Int32At(list.At(i) + kEntryUseTabPaperAt) != 0;
    if (tabPaper) {
      o->bOverlay = 0;
      o->nOverlay_Switch_op = 0;
      note(198);
    }
  }
  // The heading is tested while the block is still locked. An empty heading suppresses the notice
  // and gives 0, though the settings above remain reset.
  const bool show = fired && entry(2)[0] != 0;
  if (texts) GlobalUnlock(block);
  if (!show) return 0;
  Cmn_ShowChangeNotice(page, notice);
  return 1;
}
