// The combined paper list of a printer and the lookups of installed options.
#include <cstring>

#include "dd_internal.h"
#include "devmode_rules/paper_rules.h"
#include "paper_lists/paper_lists.h"
#include "records/bounds.h"

namespace {

// Copies at most `max` characters and never more than 63, so the last of the 64 zeroed places
// always ends the name. The bound also allows a source field that is full and has no terminator.
void CopyName(char16_t (&dst)[64], const char16_t* src, size_t max) {
  memset(dst, 0, sizeof dst);
  size_t n = 0;
  while (n < max && n < 63 && src[n]) ++n;
  memcpy(dst, src, n * sizeof(char16_t));
}

}  // namespace

// A null printer or a failed read gives an empty list, so callers can loop over the result without
// a test. The id passes through uint16_t to land in 0 to 65535 and never turn negative.
std::vector<CustomPaper> DD_ReadCustomPapers(HANDLE printer) {
  std::vector<CustomPaper> out;
  CustomPaperData data;
  if (!printer || !CustomPaper_Read(printer, &data)) return out;
  for (int i = 0; i < CustomPaper_Count(&data); ++i) {
    const CustomPaperEntry& entry = data.entries[i];
    CustomPaper p{};
    memcpy(p.name, entry.szPaperName, sizeof entry.szPaperName);
    p.name[36] = 0;
    p.width = entry.nWidth;
    p.length = entry.nLength;
    p.id = static_cast<uint16_t>(entry.nPaperId);
    out.push_back(p);
  }
  return out;
}

// The position k of an entry in the model's option table is also the index of its selection in
// `opt`, so the table's order must match the stored choices. An empty keyword ends the table.
const char* DD_SelectedOptionKeyword(const DevOption* opt, const char* keyword, bool* found) {
  if (found) *found = false;
  const ModelContext* ctx = Ctx_Current();
  auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  if (!table || !keyword) return nullptr;
  for (size_t k = 0; table[k].head.keyword[0]; ++k) {
    // The extra zeroed byte ends a keyword that fills all 32.
    char name[33] = {};
    memcpy(name, table[k].head.keyword, 32);
    if (!DevCap_Equal(name, keyword)) continue;
    if (found) *found = true;
    // Without `opt` the choice is -1: *found is then true while the result is null.
    const long choice = opt ? DevOption_Choice(*opt, k) : -1;
    const OptionRecord* list = table[k].list;
    if (choice < 0 || !list) return nullptr;
    // Step through the value list by its record size up to the selected one.
    const BYTE* p = reinterpret_cast<const BYTE*>(list);
    for (long i = 0;; ++i) {
      const auto* r = reinterpret_cast<const OptionRecord*>(p);
      // An empty keyword ends the list, so a choice past the end gives null. The size test keeps a
      // record of size 0 from looping forever.
      if (!r->keyword[0] || r->size < sizeof(OptionRecord)) return nullptr;
      if (i == choice) return r->keyword;
      p += r->size;
    }
  }
  return nullptr;
}

// Model papers come first, then custom papers, then forms. IndexBySize relies on this order, as it
// searches only the first model_count_ entries.
PaperList::PaperList(const OEMDEV* priv, const DevDMode* dev, HANDLE printer) {
  const ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!printer && priv) printer = priv->hPrinter;
  if (cap && cap->pPaperSize) {
    for (const DevCapPaperSize* e = cap->pPaperSize; e->h.szKeyword[0] && e->h.nValue; ++e) {
      DDPaperEntry p{};
      p.id = e->h.nValue;
      CopyName(p.name, e->szDisplay, 48);
      p.width = e->nPaperWidth;
      p.length = e->nPaperLength;
      // The user-defined paper has its size in the private DEVMODE part, which replaces the one in
      // the model's table.
      if (p.id == kPaperUserSize && priv) {
        p.width = priv->sizInUserDefPaperMM.cx;
        p.length = priv->sizInUserDefPaperMM.cy;
      }
      for (int i = 0; i < 4; ++i) p.margins[i] = e->rcMargin[i];
      p.model = true;
      entries_.push_back(p);
    }
  }
  model_count_ = entries_.size();
  const std::vector<CustomPaper> custom = DD_ReadCustomPapers(printer);
  for (const CustomPaper& c : custom) {
    DDPaperEntry p{};
    p.id = c.id;
    CopyName(p.name, c.name, 36);
    // Rounds 0.001 mm to the nearest 0.1 mm: 279449 gives 2794 and 279450 gives 2795.
    p.width = (c.width + 50) / 100;
    p.length = (c.length + 50) / 100;
    for (int i = 0; i < 4; ++i) p.margins[i] = cap ? cap->rcUserPaperMargin[i] : 0;
    entries_.push_back(p);
  }
  if (!printer || !dev || !dev->devOption.UseServerForm || !cap) return;

  DWORD need = 0, count = 0;
  // This call only asks for the buffer size; its failure is expected and `need` stays 0 when there
  // are no forms.
  EnumFormsW(printer, 1, nullptr, 0, &need, &count);
  if (need < sizeof(FORM_INFO_1W)) return;
  std::vector<BYTE> buf(need);
  if (!EnumFormsW(printer, 1, buf.data(), need, &need, &count)) return;
  count = std::min<DWORD>(count, need / sizeof(FORM_INFO_1W));
  // The forms a custom size allows, as the property pages offer them.
  CustomPaperData user;
  CustomPaper_Read(printer, &user);
  for (DWORD i = 0; i < count; ++i) {
    const auto* f = reinterpret_cast<const FORM_INFO_1W*>(buf.data()) + i;
    if (!Paper_CheckCustomSize(&user, f, nullptr)) continue;
    DDPaperEntry p{};
    // The number is the form's place in the spooler's list, counted before refused forms are
    // dropped: if the second is refused, the third still gets 3.
    p.id = static_cast<int32_t>(i + 1) | kPaperFormBit;
    CopyName(p.name, f->pName ? f->pName : u"", 63);
    p.width = static_cast<int32_t>((f->Size.cx + 50) / 100);
    p.length = static_cast<int32_t>((f->Size.cy + 50) / 100);
    for (int m = 0; m < 4; ++m) p.margins[m] = cap->rcUserPaperMargin[m];
    entries_.push_back(p);
  }
}

// With duplicate ids the earliest entry wins, so a model paper goes before a custom one.
long PaperList::IndexOf(int32_t id) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].id == id) return static_cast<long>(i);
  return -1;
}

// The user-defined paper is skipped, since its size is whatever was last entered. 2102 x 2968
// matches a paper of 2100 x 2970, 2104 x 2970 does not.
long PaperList::IndexBySize(int32_t width, int32_t length) const {
  for (size_t i = 0; i < model_count_; ++i) {
    const DDPaperEntry& e = entries_[i];
    if (e.id == kPaperUserSize) continue;
    if (std::abs(e.length - length) <= 3 && std::abs(e.width - width) <= 3) return static_cast<long>(i);
  }
  return -1;
}
