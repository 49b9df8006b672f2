/*
 * Sorts print resolutions into the classes that decide whether an overlay form may go with a job,
 * and picks the keywords of a class that a model offers. Initialising a list copies the fixed
 * table of classes and keywords and keeps a borrowed pointer to the model's own resolution
 * entries. The queries take classes from the table, and order, display texts and resolutions the
 * table does not name from the model. A job's class comes from matching its resolution byte to a
 * model entry and classing that entry. Freeing a list releases the table copy and leaves the
 * model's entries alone.
 */
#include "overlay_forms/resolution_classes.h"

#include <cstdlib>
#include <cstring>

#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "overlay_forms/overlay_forms.h"

namespace {

// The class table.  "1200dpi_3" stands once: a second entry would list that
// resolution twice to users.
const ResolutionClass kClasses[] = {
    {1, "1200dpi_3"},   {1, "1200dpi_2"},   {1, "1200dpi_1"},   {1, "1200dpi_8bit"}, {1, "1200dpi_1bit"},
    {2, "600dpi_8bit"}, {2, "600dpi_4bit"}, {2, "600dpi_1bit"}, {0, "300dpi"},       {0, "200dpi"},
    {3, "1200dpi_Raster"},
};

// Walks the model's resolution entries: keyword at 4, value at 36, display
// text at 48, each entry as long as its size says; ends at an empty
// keyword or a size too small to hold an entry.
template <typename Fn>
void ForEachModelEntry(const ResolutionClassList* list, Fn fn) {
  const auto* p = reinterpret_cast<const uint8_t*>(list ? list->resolutions : nullptr);
  // The cap of 256 entries ends the walk even when the list has no end mark.
  for (int guard = 0; p && guard < 256; ++guard) {
    const auto* e = reinterpret_cast<const DevCapResolution*>(p);
    // The size is also the step to the next entry, so a size of 0 would keep the walk on the same
    // one.
    if (e->h.dwSize < sizeof(DevCapResolution) || !e->h.szKeyword[0]) return;
    // One byte more than the field, so a keyword that fills its 32 bytes still ends in a zero.
    char keyword[33] = {};
    std::memcpy(keyword, e->h.szKeyword, 32);
    if (fn(*e, keyword)) return;
    p += e->h.dwSize;
  }
}

}  // namespace

ResolutionClassList* Cst_InitResolutionClasses(ResolutionClassList* list, OptionRecord* resolutions) {
  if (!list) return nullptr;
  list->entries = nullptr;
  list->count = 0;
  list->resolutions = resolutions;
  constexpr size_t n = sizeof kClasses / sizeof kClasses[0];
  // Twelve zeroed records for eleven pairs: the spare one is the end mark, which the count leaves
  // out.
  list->entries = static_cast<ResolutionClass*>(calloc(n + 1, sizeof(ResolutionClass)));
  if (!list->entries) return nullptr;
  std::memcpy(list->entries, kClasses, sizeof kClasses);
  list->count = n;
  return list;
}

ResolutionClassList* Cst_InitResolutionClassesFor(ResolutionClassList* list, const DevCapResolution* resolutions) {
  return Cst_InitResolutionClasses(list, reinterpret_cast<OptionRecord*>(const_cast<DevCapResolution*>(resolutions)));
}

void Cst_FreeResolutionClasses(ResolutionClassList* list) {
  if (!list) return;
  free(list->entries);
  list->entries = nullptr;
  list->count = 0;
}

// 0 is a real class here ("300dpi" has it), so a keyword that is not found needs -1.
int Cst_ResolutionClassOf(const ResolutionClassList* list, const char* keyword) {
  if (!list || !keyword) return -1;
  for (size_t i = 0; i < list->count; ++i)
    if (ResClass_KeywordEquals(list->entries[i], keyword)) return list->entries[i].cls;
  return -1;
}

bool ResClass_KeywordEquals(const ResolutionClass& pair, const char* keyword) {
  return pair.keyword && keyword && Keyword_EqualsNoCase(pair.keyword, keyword);
}

int ResClass_OfKeyword(const ResolutionClassList* list, const char* keyword) {
  const int cls = Cst_ResolutionClassOf(list, keyword);
  return cls < 0 ? 0 : cls;
}

// The pointers go to the table's string literals and stay valid after the list is freed.
ResKeywords ResClass_KeywordsOfClass(const ResolutionClassList* list, int cls) {
  ResKeywords out;
  for (size_t i = 0; list && cls && i < list->count; ++i)
    if (list->entries[i].cls == cls) out.push_back(list->entries[i].keyword);
  return out;
}

// For class 1 this gives the three 600 dpi keywords and "1200dpi_Raster".
ResKeywords ResClass_KeywordsNotOfClass(const ResolutionClassList* list, int cls) {
  ResKeywords out;
  for (size_t i = 0; list && cls && i < list->count; ++i)
    if (list->entries[i].cls != cls && list->entries[i].cls != 0) out.push_back(list->entries[i].keyword);
  return out;
}

ResKeywords ResClass_KeywordsOfOtherClasses(const ResolutionClassList* list, const char* keyword) {
  return ResClass_KeywordsNotOfClass(list, ResClass_OfKeyword(list, keyword));
}

ResKeywords ResClass_OrderByModel(const ResolutionClassList* list, ResKeywords keywords) {
  ResKeywords out;
  ForEachModelEntry(list, [&](const DevCapResolution&, const char* model) {
    for (const char* k : keywords)
      if (k && Keyword_EqualsNoCase(k, model)) out.push_back(k);
    return false;
  });
  return out;
}

ResKeywords ResClass_ModelKeywordsOfClass(const ResolutionClassList* list, int cls) {
  const ResKeywords named = ResClass_KeywordsOfClass(list, cls);
  ResKeywords out;
  if (cls == 0) return out;
  ForEachModelEntry(list, [&](const DevCapResolution& e, const char* model) {
    // An entry whose keyword the table lacks is classed by its dots per inch, so one at 600 joins
    // class 2. Its pointer goes into the model's list, which must outlive the result; a keyword
    // without a terminator is left out because callers get a C string.
    if (Cst_ResolutionClassOf(list, model) >= 0) {
      for (const char* k : named)
        if (k && Keyword_EqualsNoCase(k, model)) out.push_back(k);
    } else if (ResClass_OfModelEntry(list, &e) == cls && std::memchr(e.h.szKeyword, 0, sizeof e.h.szKeyword)) {
      // The model's own keyword, which the table does not name.
      out.push_back(e.h.szKeyword);
    }
    return false;
  });
  return out;
}

ResKeywords ResClass_ModelKeywordsOfOtherClasses(const ResolutionClassList* list, const char* keyword) {
  return ResClass_OrderByModel(list, ResClass_KeywordsOfOtherClasses(list, keyword));
}

const WCHAR* ResClass_GetDisplayText(const ResolutionClassList* list, const char* keyword) {
  const WCHAR* text = nullptr;
  ForEachModelEntry(list, [&](const DevCapResolution& e, const char* model) {
    if (!keyword || !Keyword_EqualsNoCase(keyword, model)) return false;
    text = e.szDisplay;
    return true;
  });
  return text;
}

bool ResClass_ModelOffers(const ResolutionClassList* list, const char* keyword) {
  return ResClass_GetDisplayText(list, keyword) != nullptr;
}

int ResClass_OfModelEntry(const ResolutionClassList* list, const DevCapResolution* entry) {
  if (!entry) return 0;
  char keyword[33] = {};
  std::memcpy(keyword, entry->h.szKeyword, 32);
  const int cls = Cst_ResolutionClassOf(list, keyword);
  if (cls >= 0) return cls;
  // A resolution the class table does not name goes by its dots per inch,
  // as a form does.
  return entry->wResolutionX == 1200 ? 1 : entry->wResolutionX == 600 ? 2 : 0;
}

// The first entry with this value decides; 0 also means that no entry has it.
int ResClass_OfResolutionValue(const ResolutionClassList* list, uint8_t value) {
  int cls = 0;
  ForEachModelEntry(list, [&](const DevCapResolution& e, const char*) {
    if (e.h.nValue != value) return false;
    cls = ResClass_OfModelEntry(list, &e);
    return true;
  });
  return cls;
}

int ResClass_OfJob(const ResolutionClassList* list, const OEMDEV* settings) {
  return settings ? ResClass_OfResolutionValue(list, settings->byResolution) : 0;
}

// Class 0 equals class 0, so a 300 dpi form matches a 200 dpi job.
bool Form_MatchesJobResolution(const ResolutionClassList* list, const OEMDEV* settings, const FormEntry* entry) {
  return Form_GetResolutionClass(entry) == ResClass_OfJob(list, settings);
}

// A failed allocation gives -1 too, which equals no class and so differs from a job of class 0.
int Form_JobResolutionClass(const DevCapResolution* resolutions, const OEMDEV* settings) {
  ResolutionClassList classes{};
  if (!settings || !Cst_InitResolutionClassesFor(&classes, resolutions)) return -1;
  const int cls = ResClass_OfJob(&classes, settings);
  Cst_FreeResolutionClasses(&classes);
  return cls;
}
