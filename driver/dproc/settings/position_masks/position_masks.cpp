/*
 * Flags the finishing options whose staple or punch position conflicts with the binding edge in
 * effect. Finish_UpdatePositionMasks gets the binding code from the page's settings and chooses
 * the tables, the model context's own before the built-in ones. Finish_MarkPositions then walks an
 * option list and looks up each keyword in its table. Marks are only ORed in and nothing here
 * clears them, so they add up over calls.
 */
#include "position_masks/position_masks.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "page_header/page_header.h"
#include "records/devmode.h"

namespace {

// The tables the model context copies live in the built-in tables; they are
// built once on first use.
template <size_t (*Build)(void *)>
const FinishPositionRecord *Table() {
  static const FinishPositionRecord *table = [] {
    static FinishPositionRecord rows[32]{};
    static_assert(sizeof rows >= 10 * sizeof(FinishPositionRecord));
    // The call with null only asks for the size in bytes. Rows that would not fit leave the table
    // zeroed, and FindRow then finds nothing.
    if (Build(nullptr) <= sizeof rows) Build(rows);
    return rows;
  }();
  return table;
}

const FinishPositionRecord *FindRow(const FinishPositionRecord *table, const char *keyword) {
  for (const FinishPositionRecord *row = table; row && row->keyword[0]; ++row)
    if (std::strncmp(row->keyword, keyword, sizeof row->keyword) == 0) return row;
  return nullptr;
}

}  // namespace

const FinishPositionRecord *StaplePositionTable() { return Table<Builtin_StaplePositions>(); }
const FinishPositionRecord *PunchPositionTable() { return Table<Builtin_PunchPositions>(); }

void Finish_MarkPositions(DevCapFinishOption *list, const FinishPositionRecord *table, int bindingCode) {
  if (!list || !table || bindingCode < 15 || bindingCode > 17) return;
  const int group = bindingCode - 15;
  auto *bytes = reinterpret_cast<BYTE *>(list);
  for (;;) {
    auto *e = reinterpret_cast<DevCapFinishOption *>(bytes);
    if (!e->h.szKeyword[0]) return;
    // An entry may be longer than the struct, so the walk steps by its own size. A smaller value,
    // 0 included, is raised to the struct's size, or the loop would stay on one entry.
    bytes += e->h.dwSize >= sizeof *e ? e->h.dwSize : sizeof *e;
    char keyword[33] = {};
    std::memcpy(keyword, e->h.szKeyword, sizeof e->h.szKeyword);
    if (const FinishPositionRecord *row = FindRow(table, keyword))
      e->h.dwReserved |= static_cast<DWORD>(row->groups[group][0]);
  }
}

int Finish_UpdatePositionMasks(HWND page, const PageContext *context, int controlId) {
  ModelContext *model = Ctx_Current();
  CmnDevCap *cap = model ? model->devCap : nullptr;
  const OEMDEV *o = Sheet_GetPrivateDevMode(context);
  if (!cap || !o) return 1;
  const int binding = Paper_GetBindingCode(cap, o->nOrientation, o);
  if (cap->bCapBindingEdge == 1) return 1;
  const FinishPositionRecord *staples = model->staplePositions ? model->staplePositions : StaplePositionTable();
  const FinishPositionRecord *punches = model->punchPositions ? model->punchPositions : PunchPositionTable();
  if (controlId == 0 || controlId == 1026 || controlId == 1047) Finish_MarkPositions(cap->pStaple, staples, binding);
  if (controlId == 0 || controlId == 1029 || controlId == 1050) Finish_MarkPositions(cap->pHolePunch, punches, binding);
  Page_InvalidatePicture(page);
  return 1;
}
