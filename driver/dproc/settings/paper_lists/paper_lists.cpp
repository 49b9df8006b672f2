// The sheet's paper lists and the combined paper combo.
#include "paper_lists/paper_lists.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "paper/custom_size.h"
#include "units/units.h"
#include "user_helpers/user_helpers.h"

namespace {

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// Compares a fixed field that may lack a terminator with a terminated text, case included. A field
// filled to its last character counts as equal once all N characters agree, even when the other
// text goes on.
template <size_t N>
bool SameText(const WCHAR (&a)[N], const WCHAR* b) {
  size_t i = 0;
  for (; i < N && a[i] && b[i]; ++i)
    if (a[i] != b[i]) return false;
  return i == N || a[i] == b[i];
}

// Copies a text of at most `max` characters from a packed record.
template <size_t N>
void CopyText(WCHAR (&dst)[N], const void* src, size_t max) {
  // Characters are read through memcpy because a packed source may not be aligned for WCHAR. At
  // most N - 1 are taken, which leaves room for the terminator.
  WCHAR c = 0;
  size_t i = 0;
  for (; i + 1 < N && i < max; ++i) {
    memcpy(&c, static_cast<const BYTE*>(src) + i * sizeof(WCHAR), sizeof c);
    if (!c) break;
    dst[i] = c;
  }
  dst[i] = 0;
}

void SetKeyword(PaperListEntry& e, const char* keyword) {
  // Clearing the whole field first and copying one byte less than its size keeps the keyword
  // terminated and leaves no stale bytes behind it.
  memset(e.head.keyword, 0, sizeof e.head.keyword);
  strncpy(e.head.keyword, keyword, sizeof e.head.keyword - 1);
}

// Must run after `paperId` is set, since the head's value mirrors it. The nonzero size also marks
// the entry as live: walks over these lists stop at size 0.
void FinishHead(PaperListEntry& e) {
  e.head.size = sizeof(PaperListEntry);
  e.head.value = e.paperId;
  e.head.icon = kPaperListEntryFlags;
}

// Model papers end at the first empty keyword or zero id.
template <class F>
void ForEachTablePaper(const CmnDevCap* cap, F f) {
  if (!cap || !cap->pPaperSize) return;
  // This table is stepped by the fixed record type, whereas the output paper table is stepped by
  // each record's own size.
  for (const DevCapPaperSize* e = cap->pPaperSize; e->h.szKeyword[0] && e->h.nValue; ++e) f(*e);
}

// Leaves `width1000` and `height1000` at zero, as the model table holds its sizes in 0.1 mm only.
PaperListEntry FromTable(const DevCapPaperSize& t) {
  PaperListEntry e{};
  memcpy(&e.head, &t.h, sizeof e.head);
  CopyText(e.name, t.szDisplay, 48);
  e.paperId = t.h.nValue;
  e.width = t.nPaperWidth;
  e.height = t.nPaperLength;
  memcpy(e.margins, t.rcMargin, sizeof e.margins);
  // The copied head still carries the table record's size, so it is replaced by the size of the
  // entry it now belongs to.
  e.head.size = sizeof(PaperListEntry);
  return e;
}

// Stored sizes are in 0.001 mm. The 0.1 mm fields drop the remainder, so 210055 becomes 2100,
// while the `1000` fields keep the exact value.
PaperListEntry FromUserPaper(const CustomPaperEntry& s, const char* keyword) {
  PaperListEntry e{};
  CopyText(e.name, s.szPaperName, 36);
  e.paperId = s.nPaperId;
  const int32_t w = s.nWidth, l = s.nLength;
  e.width = w / 100;
  e.height = l / 100;
  e.width1000 = w;
  e.height1000 = l;
  e.margins[0] = s.nImageLeft / 100;
  e.margins[1] = s.nImageTop / 100;
  // Right and bottom are stored as positions and turned into distances from the far edge: a width
  // of 210000 with the image ending at 205000 gives a margin of 50. The 64-bit subtraction cannot
  // overflow.
  e.margins[2] = static_cast<int32_t>((int64_t{w} - s.nImageRight) / 100);
  e.margins[3] = static_cast<int32_t>((int64_t{l} - s.nImageBottom) / 100);
  e.extra = static_cast<uint16_t>(s.nUnit);
  SetKeyword(e, keyword);
  FinishHead(e);
  return e;
}

// Holds its own copy of the name, because the spooler's name pointers lead into a buffer that is
// gone once AcceptedForms returns.
struct AcceptedForm {
  int32_t id;
  std::u16string name;
  int32_t width, height;  // 0.001 mm
  int32_t inRange;
};

// The spooler's forms of a printer that a custom size allows, in the
// spooler's order (ids 0x1000 | k, k from 1).  A spooler failure gives none.
std::vector<AcceptedForm> AcceptedForms(HANDLE printer, const CustomPaperData* userPapers) {
  std::vector<AcceptedForm> out;
  if (!printer) return out;
  DWORD need = 0, count = 0;
  // The first call only asks for the size and is expected to fail with ERROR_INSUFFICIENT_BUFFER;
  // another error means no forms. A success without forms leaves `need` too small and ends at the
  // next test.
  if (!EnumFormsW(printer, 1, nullptr, 0, &need, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return out;
  if (need < sizeof(FORM_INFO_1W)) return out;
  std::vector<BYTE> buffer(need);
  if (!EnumFormsW(printer, 1, buffer.data(), need, &need, &count)) return out;
  // The buffer also holds the strings, so this is an upper limit that keeps the loop within the
  // bytes allocated.
  if (count > buffer.size() / sizeof(FORM_INFO_1W)) count = static_cast<DWORD>(buffer.size() / sizeof(FORM_INFO_1W));
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD k = 0; k < count; ++k) {
    int32_t inRange = 0;
    if (!Paper_CheckCustomSize(userPapers, &forms[k], &inRange)) continue;
    // The id follows the form's place in the spooler's list, not in `out`. If only the first and
    // third forms pass, they get 0x1001 and 0x1003, so a refused form leaves a gap instead of
    // shifting the ids after it.
    out.push_back({static_cast<int32_t>(0x1000 | (k + 1)), forms[k].pName ? forms[k].pName : u"",
                   forms[k].Size.cx, forms[k].Size.cy, inRange});
  }
  return out;
}

PaperListEntry FromForm(const AcceptedForm& f, const CmnDevCap* cap) {
  PaperListEntry e{};
  CopyText(e.name, f.name.c_str(), f.name.size());
  e.paperId = f.id;
  e.width = Unit_MulDivRound(f.width, 1, 100);
  e.height = Unit_MulDivRound(f.height, 1, 100);
  e.width1000 = f.width;
  e.height1000 = f.height;
  // Margins come from the model's capability record; the form's own imageable area is not used.
  Cap_GetMarginRect(e.margins, cap);
  SetKeyword(e, "OutServerPaper");
  // Carried along so that Paper_LoadServerFormList can pick the forms that also go into the output
  // list.
  e.inStandardRange = f.inRange;
  FinishHead(e);
  return e;
}

// LPTR zero-fills the block, so the extra entry at the end has size 0 and ends the list. An empty
// list is therefore still a real allocation, with count 0. The caller owns the block and frees it
// with LocalFree; when the allocation fails, `*out` is not touched.
int HandOut(const std::vector<PaperListEntry>& entries, PaperListEntry** out) {
  auto* list = static_cast<PaperListEntry*>(LocalAlloc(LPTR, (entries.size() + 1) * sizeof(PaperListEntry)));
  if (!list) return 0;
  if (!entries.empty()) memcpy(list, entries.data(), entries.size() * sizeof(PaperListEntry));
  *out = list;
  return static_cast<int>(entries.size());
}

// ---- The constraint items whose option lists a sheet replaces.
ConstraintItem* ItemOf(ModelContext* ctx, CstItemSlot slot, const char16_t* keyword) {
  ConstraintItem* items = ctx ? ctx->constraintItemTable : nullptr;
  if (!items) return nullptr;
  const int32_t cached = ctx->cachedItemPositions[slot];
  // A cached position outside the table falls back to a search by keyword, which ends at the item
  // with an empty keyword.
  if (cached >= 0 && cached < ctx->constraintItemCount) return &items[cached];
  for (ConstraintItem* i = items; i->szKeyword[0]; ++i)
    if (std::u16string_view(i->szKeyword) == keyword) return i;
  return nullptr;
}

// Only the pointers are stored, so the lists must live for as long as the items refer to them. An
// item the model lacks is skipped.
void Publish(OptionRecord* input, OptionRecord* output) {
  ModelContext* ctx = Ctx_Current();
  if (ConstraintItem* i = ItemOf(ctx, CstItem_PaperSize, u"PaperSize")) i->pOptions = input;
  if (ConstraintItem* i = ItemOf(ctx, CstItem_OutPaperSize, u"OutPaperSize")) i->pOptions = output;
}

void RestoreModelLists() {
  const CmnDevCap* cap = Cap();
  if (!cap) return;
  // These arrays belong to the capability record, so they are published here but never freed by
  // the sheet.
  Publish(reinterpret_cast<OptionRecord*>(cap->pPaperSize), reinterpret_cast<OptionRecord*>(cap->pOutPaperSize));
}


// The combined paper combo's entries: id and display name.
struct ComboPaper {
  int32_t id;
  std::u16string name;
};
// Builds the whole list anew on every call. An index therefore means the same paper in two calls
// only when the printer, its stored papers and forms, and `UseServerForm` are the same for both.
std::vector<ComboPaper> ComboPapers(const OEMDEV* priv, const DevOption* device, HANDLE printer) {
  std::vector<ComboPaper> out;
  ForEachTablePaper(Cap(), [&](const DevCapPaperSize& t) {
    const PaperListEntry e = FromTable(t);
    out.push_back({e.paperId, e.name});
  });
  if (!printer && priv) printer = priv->hPrinter;
  CustomPaperData user;
  // Also clears `user` when there is no printer, so the loop below sees an empty list and not an
  // uninitialised record.
  CustomPaper_Read(printer, &user);
  for (int i = 0; i < CustomPaper_Count(&user); ++i) {
    const PaperListEntry e = FromUserPaper(user.entries[i], "CustomPaper");
    out.push_back({e.paperId, e.name});
  }
  if (device && device->UseServerForm)
    for (const AcceptedForm& f : AcceptedForms(printer, &user)) out.push_back({f.id, f.name});
  return out;
}

}  // namespace

int CustomPaper_Read(HANDLE printer, CustomPaperData* data) {
  if (!data) return 0;
  memset(data, 0, sizeof *data);
  if (!printer) return 0;
  DWORD type = 0, need = 0;
  // The buffer is one record long, so a larger stored value fails with ERROR_MORE_DATA and is
  // treated like a missing one.
  const DWORD r = GetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomPaperData"), &type,
                                  reinterpret_cast<BYTE*>(data), sizeof *data, &need);
  if (r != ERROR_SUCCESS) {
    // A failed call may have left bytes in the buffer; clearing it again makes the failure read as
    // an empty list.
    memset(data, 0, sizeof *data);
    return 0;
  }
  // The stored count is held to 0..10 and to the entries the value really
  // holds; every name ends within its field.
  CustomPaper_Sanitize(data);
  // On success `need` is the number of bytes returned. A count of 5 over a value that ends after
  // two entries is cut to 2, so the zeroed entries behind them are not taken for papers.
  const DWORD held = need > sizeof data->nCount ? (need - sizeof data->nCount) / sizeof(CustomPaperEntry) : 0;
  if (static_cast<DWORD>(data->nCount) > held) data->nCount = static_cast<int16_t>(held);
  return 1;
}

int CustomPaper_Write(HANDLE printer, const CustomPaperData* data) {
  if (!printer || !data) return 0;
  // The spooler call takes a non-const pointer, so it is given a copy and not the caller's
  // constant record.
  CustomPaperData copy;
  memcpy(&copy, data, sizeof copy);
  return SetPrinterDataW(printer, const_cast<LPWSTR>(u"CustomPaperData"), REG_BINARY, reinterpret_cast<BYTE*>(&copy),
                         sizeof copy) == ERROR_SUCCESS
             ? 1
             : 0;
}

int Paper_CheckCustomSize(const CustomPaperData* userPapers, const FORM_INFO_1W* form, int32_t* inRange) {
  // Set first, so that each refusal below leaves 0 behind.
  if (inRange) *inRange = 0;
  const CmnDevCap* cap = Cap();
  if (!form || !cap) return 0;
  const int64_t w = form->Size.cx, l = form->Size.cy;
  // Form sizes are in 0.001 mm and the ranges in 0.1 mm, hence the scale of 100.
  const CustomSizeClasses c = Paper_CustomSizeClasses(cap, w, l, 100);
  bool exact = false;
  if (!c.standard)
    ForEachTablePaper(cap, [&](const DevCapPaperSize& t) {
      if (int64_t{t.nPaperWidth} * 100 == w && int64_t{t.nPaperLength} * 100 == l) exact = true;
    });
  // Tested before the ranges, so a form wider than long is refused here even when it matches a
  // model paper exactly.
  if (cap->bCapPaper_L_LargerThan_W && w > l) return 0;
  if (!c.standard && !c.longLength && !c.large && !exact) return 0;
  const WCHAR* name = form->pName ? form->pName : u"";
  bool clash = false;
  ForEachTablePaper(cap, [&](const DevCapPaperSize& t) {
    // The name is copied out of the packed record before it is compared as a WCHAR array.
    WCHAR display[48];
    memcpy(display, t.szDisplay, sizeof display);
    clash = clash || SameText(display, name);
  });
  for (int i = 0; i < CustomPaper_Count(userPapers); ++i) {
    WCHAR slot[36];
    memcpy(slot, userPapers->entries[i].szPaperName, sizeof slot);
    clash = clash || SameText(slot, name);
  }
  if (clash) return 0;
  // A form let in only by the large range or by an exact match is accepted with 0 here. It then
  // shows in the input list but is kept out of the output list.
  if (inRange) *inRange = c.standard || c.longLength ? 1 : 0;
  return 1;
}

int Paper_LoadCustomList(const WCHAR* printerName, const CustomPaperData* userPapers, int formsAllowed,
                         PaperListEntry** out) {
  if (!out) return 0;
  *out = nullptr;
  const CmnDevCap* cap = Cap();
  std::vector<PaperListEntry> entries;
  ForEachTablePaper(cap, [&](const DevCapPaperSize& t) { entries.push_back(FromTable(t)); });
  for (int i = 0; i < CustomPaper_Count(userPapers); ++i)
    entries.push_back(FromUserPaper(userPapers->entries[i], "CustomPaper"));
  HANDLE printer = nullptr;
  // Opens a handle of its own for the form enumeration and closes it right after. When the printer
  // cannot be opened, the list simply ends with the user-defined papers.
  if (formsAllowed && printerName && OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) {
    for (const AcceptedForm& f : AcceptedForms(printer, userPapers)) entries.push_back(FromForm(f, cap));
    ClosePrinter(printer);
  }
  return HandOut(entries, out);
}

int Paper_LoadServerFormList(const void*, const CustomPaperData* userPapers, int, const PaperListEntry* inputList,
                             PaperListEntry** out) {
  if (!out) return 0;
  *out = nullptr;
  const CmnDevCap* cap = Cap();
  std::vector<PaperListEntry> entries;
  // Records are stepped by their own size, so a size of 0 has to end the walk; it would otherwise
  // stay on the same record.
  for (const DevCapOutPaperSize* t = cap ? cap->pOutPaperSize : nullptr; t && t->h.szKeyword[0] && t->h.dwSize;
       t = reinterpret_cast<const DevCapOutPaperSize*>(reinterpret_cast<const BYTE*>(t) + t->h.dwSize)) {
    PaperListEntry e{};
    memcpy(&e.head, &t->h, sizeof e.head);
    CopyText(e.name, t->szDisplay, 48);
    e.paperId = t->h.nValue;
    e.head.size = sizeof(PaperListEntry);
    entries.push_back(e);
  }
  for (int i = 0; i < CustomPaper_Count(userPapers); ++i)
    entries.push_back(FromUserPaper(userPapers->entries[i], "OutCustomPaper"));
  // Relies on the zero entry that ends the input list. Of its entries, only those with the form
  // bit 0x1000 and a size in the standard or long-length range are taken over.
  for (const PaperListEntry* e = inputList; e && e->head.size; ++e)
    if ((e->paperId & 0x1000) && e->inStandardRange == 1) entries.push_back(*e);
  return HandOut(entries, out);
}

int Page_LoadPaperLists(HWND, UINT, WPARAM, const PageContext* page) {
  PageWorkArea* work = Sheet_GetWorkArea(page);
  // Makes repeated WM_INITDIALOG messages harmless: the pages of a sheet share one work area, and
  // the first to arrive builds the lists.
  if (!work || work->customListsBuilt) return 0;
  auto* user = reinterpret_cast<CustomPaperData*>(work->abCustomPaperData);
  HANDLE printer = Sheet_GetPrinterHandle(page);
  // The code below tests the handle against null only, so the other invalid value is folded into
  // it.
  if (printer == INVALID_HANDLE_VALUE) printer = nullptr;
  if (Sheet_IsUICoreSheet(page)) CustomPaper_Read(printer, user);
  else memset(user, 0, sizeof *user);
  const DevOption* options = Sheet_GetDeviceOptions(page);
  const int formsAllowed = Sheet_GetStateWord(page) == 0 && options && options->UseServerForm;
  WCHAR name[260] = {};
  if (printer) Cmn_GetPrinterName(printer, name, 260);
  // The list pointers sit unaligned in the packed work area: each list comes
  // back through a pointer of its own.
  if (!work->customPapers) {
    // Built before the output list, which takes its forms from this one. A list already present is
    // kept, so it is not leaked by a second build.
    PaperListEntry* papers = nullptr;
    work->customPaperCount = Paper_LoadCustomList(name, user, formsAllowed, &papers);
    work->customPapers = papers;
  }
  if (!work->serverForms) {
    PaperListEntry* forms = nullptr;
    work->serverFormCount = Paper_LoadServerFormList(nullptr, user, 0, work->customPapers, &forms);
    work->serverForms = forms;
  }
  // The constraint items now point into the work area's lists, which stay owned by the sheet until
  // Page_FreePaperLists.
  Publish(reinterpret_cast<OptionRecord*>(work->customPapers), reinterpret_cast<OptionRecord*>(work->serverForms));
  work->customListsBuilt = 1;
  return 1;
}

void Page_FreePaperLists(HWND window, const PageContext* given) {
  // The sheet of the page window; the one given when the window keeps none.
  const auto* page = window ? reinterpret_cast<const PageContext*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
  // The page kept by the window wins over `given`, so the lists freed are those of the sheet the
  // window belongs to.
  if (!page) page = given;
  if (PageWorkArea* work = page ? Sheet_GetWorkArea(page) : nullptr) {
    if (work->customPapers) LocalFree(work->customPapers);
    if (work->serverForms) LocalFree(work->serverForms);
    // Cleared pointers make a second WM_DESTROY free nothing, and the cleared flag lets a later
    // load build the lists again.
    work->customPapers = work->serverForms = nullptr;
    work->customPaperCount = work->serverFormCount = 0;
    work->customListsBuilt = 0;
  }
  // Runs even when no work area is found, so the items go back to the model's lists whenever a
  // capability record exists.
  RestoreModelLists();
}

int PageHook_PaperLists(HWND window, UINT message, WPARAM wParam, const PageContext* page) {
  if (message == WM_INITDIALOG) return Page_LoadPaperLists(window, message, wParam, page);
  if (message == WM_DESTROY) Page_FreePaperLists(window, page);
  return 0;
}

// The work area is packed: its fields are read by name (a pointer to member
// would read them as if aligned).
PaperListEntry* Page_GetCustomPaperList(const PageContext* page) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  return work ? work->customPapers : nullptr;
}
// Does not count the zero entry that ends the list.
int Page_GetCustomPaperCount(const PageContext* page) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  return work ? work->customPaperCount : 0;
}
PaperListEntry* Page_GetServerFormList(const PageContext* page) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  return work ? work->serverForms : nullptr;
}
int Page_GetServerFormCount(const PageContext* page) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  return work ? work->serverFormCount : 0;
}

int32_t Paper_GetIdAtIndex(const void*, const OEMDEV* priv, const DevOption* device, const void*, int index,
                           HANDLE printer) {
  const std::vector<ComboPaper> papers = ComboPapers(priv, device, printer);
  if (index >= 0 && static_cast<size_t>(index) < papers.size()) return papers[index].id;
  // An index outside the list yields the paper the settings already hold, or 0 without settings.
  return priv ? priv->nPaperSize : 0;
}

int Paper_GetIndexOfId(const void*, const OEMDEV* priv, const DevOption* device, const void*, int32_t paperId) {
  // Passes no printer, so the handle in the settings is used. The index found fits the two
  // functions taking a printer only if theirs is the same or null.
  const std::vector<ComboPaper> papers = ComboPapers(priv, device, nullptr);
  for (size_t i = 0; i < papers.size(); ++i)
    if (papers[i].id == paperId) return static_cast<int>(i);
  return -1;
}

void Paper_GetDisplayName(const void*, const OEMDEV* priv, const DevOption* device, const void*, int index,
                          WCHAR* dest, int capacity, HANDLE printer) {
  if (!dest || capacity <= 0) return;
  const std::vector<ComboPaper> papers = ComboPapers(priv, device, printer);
  // Leaves `dest` untouched for an index outside the list.
  if (index < 0 || static_cast<size_t>(index) >= papers.size()) return;
  const std::u16string& name = papers[index].name;
  // One place is kept for the terminator: with a capacity of 5, "Letter" becomes "Lett".
  const size_t n = std::min(name.size(), static_cast<size_t>(capacity - 1));
  memcpy(dest, name.data(), n * sizeof(WCHAR));
  dest[n] = 0;
}

int Paper_GetSizeScaled(const PageContext* page, const void*, const OEMDEV* priv, int32_t id, int output,
                        int32_t size[2]) {
  const PaperListEntry* list = output ? Page_GetServerFormList(page) : Page_GetCustomPaperList(page);
  if (!list || !list->head.size || !priv || !size) return 0;
  // Spooler forms carry the bit 0x1000 and ids 512 to 521 are also looked up in the sheet's list.
  // The result is 1 even for an id the list lacks, and `size` then keeps what the caller put
  // there.
  if ((id & 0x1000) || (id >= 512 && id <= 521)) {
    for (const PaperListEntry* e = list; e->head.size; ++e) {
      if (e->paperId != id) continue;
      // The 0.001 mm field is preferred as the more exact one; when it is zero the 0.1 mm field is
      // scaled up, so 2100 gives 210000.
      size[0] = e->width1000 ? e->width1000 : e->width * 100;
      size[1] = e->height1000 ? e->height1000 : e->height * 100;
      break;
    }
    return 1;
  }
  if (id == 256) {
    const OemSize32 in = output ? priv->sizOutUserDefPaperIN : priv->sizInUserDefPaperIN;
    const OemSize16 mm = output ? priv->sizOutUserDefPaperMM : priv->sizInUserDefPaperMM;
    const int32_t inch[2] = {Unit_InchToMm(in.cx), Unit_InchToMm(in.cy)};
    const int32_t mm10[2] = {mm.cx, mm.cy};
    // Width and length are decided separately. If the millimetre value agrees with the inch value
    // at 0.1 mm, the finer inch value is used: 2159 against 215900 gives 215900. If they differ
    // the millimetre value wins: 2100 gives 210000.
    for (int i = 0; i < 2; ++i) size[i] = mm10[i] != Unit_Div100Round(inch[i]) ? mm10[i] * 100 : inch[i];
    return 1;
  }
  // Remaining ids are looked up in the model's table for input and output alike; the sheet's list
  // only had to exist.
  const DevCapPaperSize* e = Paper_FindEntry(Cap(), id);
  if (!e) return 0;
  size[0] = e->nPaperWidth * 100;
  size[1] = e->nPaperLength * 100;
  return 1;
}
