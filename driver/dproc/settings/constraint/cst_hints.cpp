/*
 * Fills the hint icons' records with text and gives each icon its tooltip. Cst_RefreshHints calls
 * Cst_BuildHints, which walks three groups of rules and adds the message of each hint action whose
 * conditions hold, then ends in Cst_HintRules for the texts tied to fixed control ids. The
 * functions share the HintRecord array, which ends at a controlId of 0. Nothing here clears text,
 * shown or reserved, so new lines go after whatever a record already holds.
 */
#include "constraint/cst_hints.h"

#include <vector>

#include "commctrl.h"
#include "constraint/cst_confirm.h"
#include "constraint/cst_eval.h"
#include "constraint/cst_lookup.h"
#include "constraint/cst_records.h"
#include "devcap/devcap.h"
#include "host/host.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

constexpr size_t kHintTextUnits = 4096;
constexpr size_t kRememberedTexts = 20;

// An id of 0 or below is refused before GetDlgItem is asked, so an item without a control never
// counts as on the page.
bool OnPage(const CstPage* page, int id) { return page && page->window && id > 0 && GetDlgItem(page->window, id); }

struct HintText {
  LPCWSTR block;
  HintRecord* record;
  bool Set(DWORD n) const { return Ctx_TextEntry(block, n)[0] != 0; }
  void Append(DWORD n) {
    Text_AppendLine(record->text, kHintTextUnits, Ctx_TextEntry(block, n));
    record->shown = 1;
  }
  // Heading n under flag bit b, without its last two characters.
  void Heading(DWORD n, int32_t bit) {
    // The bit in reserved[0] keeps the heading from entering the same record twice. Cst_BuildHints
    // sets the same bit 0x1 for entry 1, so a heading it wrote is not repeated here.
    if (record->reserved[0] & bit) return;
    Text_AppendLine(record->text, kHintTextUnits, Ctx_TextEntry(block, n));
    size_t len = 0;
    while (len < kHintTextUnits && record->text[len]) ++len;
    // The cut is made at the end of the whole text: 10 units leave 8, and a text of fewer than 2
    // becomes empty.
    record->text[len >= 2 ? len - 2 : 0] = 0;
    record->reserved[0] |= bit;
  }
};

}  // namespace

int Cst_HintRules(const CstPage* page, HintRecord* hints) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 1;
  HGLOBAL handle = ctx->toolTipStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  const OEMDEV* dm = page->dm;
  const CstRunState& run = ctx->cstRun;
  const bool emf = cap->bCapEMFSpool && page->options && page->options->EMFSpool;
  for (HintRecord* h = hints; block && h && h->controlId; ++h) {
    if (!OnPage(page, h->controlId)) continue;
    HintText t{block, h};
    switch (h->controlId) {
      case 1113:  // Double Sides: a booklet made by the host sheet
        if (!run.uiCoreSheet && cap->bCapBookletPrint && (dm->nDuplex == 3 || dm->nDuplex == 4)) t.Append(154);
        break;
      case 2214:  // Per Page Setting through the 64-bit print host
        // The comma joins both calls under the one condition, so heading and message are added
        // together or not at all.
        if (run.uiCoreSheet && cap->bCapEMFSpool && !run.vistaOrLater && run.connection && Cmn_IsHostSplwow64() &&
            emf)
          t.Heading(1, 0x1), t.Append(304);
        break;
      case 2533:  // Create New Overlay with EMF spooling
        // Entry 304 must have text here, otherwise the heading would stand alone.
        if (!run.vistaOrLater && run.connection && run.uiCoreSheet && cap->bCapOverlay && emf && t.Set(304))
          t.Heading(1, 0x1), t.Append(304);
        break;
      default:
        break;
    }
  }
  if (block) GlobalUnlock(handle);
  return 1;
}

int Cst_BuildHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = ctx->cstRun.records;
  HGLOBAL handle = ctx->toolTipStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  size_t count = 0;
  for (HintRecord* h = hints; h && h->controlId; ++h) ++count;
  // One list of message numbers per hint record, kept for this call, so two rules naming the same
  // message add it once.
  std::vector<std::vector<int32_t>> remembered(count);
  for (const DWORD type : {CST_RULE_SET, CST_RULE_FORBID, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; block && items && records && r < group.first + group.count; ++r) {
      const ConstraintRecord& rule = records[r];
      for (int a = 0; rule.actions && a < rule.actionCount; ++a) {
        if (rule.actions[a].code != CST_ACT_HINT) continue;
        const int32_t target = Cst_GetTargetItem(items, printerSide, r);
        if (target < 0 || !OnPage(page, static_cast<int>(items[target].nCtrlId))) continue;
        // A set or per-page rule with a target option is evaluated without its last condition: 3
        // conditions give 2. Other rules pass 255 instead of a count.
        const int conditions = type != CST_RULE_FORBID && rule.target.option[0] ? rule.conditionCount - 1 : 255;
        int32_t holds = 0;
        if (Cst_EvaluateRecord(page, controlId, r, conditions, 0, nullptr, &holds) != CST_EVAL_DONE || !holds)
          continue;
        // Combo item tips of forbidden options have no cache in this build;
        // prohibition rules add nothing to the icons.
        if (type == CST_RULE_FORBID) continue;
        const int32_t number = static_cast<int32_t>(rule.actions[a].argument);
        for (size_t i = 0; i < count; ++i) {
          HintRecord& h = hints[i];
          // The text goes to the icon named by the target's nHintId, and only while that record is
          // already shown.
          if (h.controlId != items[target].nHintId || !h.shown) continue;
          std::vector<int32_t>& seen = remembered[i];
          bool known = false;
          for (int32_t s : seen) known |= s == number;
          if (known) continue;
          // Heading and message share this one line. At most 580 units are written, so the zero
          // fill always leaves a terminator.
          WCHAR line[kCstMessageLineUnits] = {};
          size_t n = 0;
          if (!(h.reserved[0] & 0x1)) {
            for (LPCWSTR e = Ctx_TextEntry(block, 1); *e && n < kCstMessageLineUnits - 1; ++e) line[n++] = *e;
            line[n] = 0;
            Cmn_ExpandNewlineEscapes(line);
            h.reserved[0] |= 0x1;
          }
          for (LPCWSTR e = Ctx_TextEntry(block, static_cast<DWORD>(number)); *e && n < kCstMessageLineUnits - 1; ++e)
            line[n++] = *e;
          Text_AppendLine(h.text, kHintTextUnits, line);
          // After 20 numbers a new text is still appended but no longer remembered.
          if (seen.size() < kRememberedTexts) seen.push_back(number);
        }
      }
    }
  }
  // Unlocked before the call below, which takes its own lock on the same block.
  if (block) GlobalUnlock(handle);
  return Cst_HintRules(page, hints);
}

void Cst_RefreshHints(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, HintRecord* hints) {
  Cst_BuildHints(page, controlId, printerSide, hints);
  for (HintRecord* h = hints; h && h->controlId; ++h) {
    HWND icon = page && page->window ? GetDlgItem(page->window, h->controlId) : nullptr;
    if (!icon) continue;
    // The icon shows while its record is shown and is hidden otherwise.
    ShowWindow(icon, h->shown ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(icon, nullptr, FALSE);
    if (!tooltip) continue;
    Cmn_ExpandNewlineEscapes(h->text);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = page->window;
    ti.uId = reinterpret_cast<UINT_PTR>(icon);
    // The old tool is removed before the shown test, so a hidden icon loses its tooltip and a
    // shown one is not registered twice.
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (!h->shown) continue;
    ti.lpszText = h->text;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  if (tooltip) {
    // A maximum width also makes the tooltip control honour the line breaks in the text. The
    // delays are in milliseconds: it stays up to 30 seconds and appears at once.
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  }
}
