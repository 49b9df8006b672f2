// Resolution classes of overlay forms: a form recorded at one resolution
// prints only with a job whose resolution belongs to the same class.  1
// forms recorded at 1200 dpi, 2 at 600 dpi, 3 raster forms, 0 no class (an
// ordinary value in comparisons).  A class list is a short-lived object a
// caller builds, uses and frees within one message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "features/option_records.h"
#include "records/oemdev.h"

struct FormEntry;
struct DevCapResolution;

struct ResolutionClass {
  int32_t cls;
  const char* keyword;
};
struct ResolutionClassList {
  ResolutionClass* entries;  // ends with (0, null)
  size_t count;
  // The model's resolution list (entries of their own size, ending at an
  // empty keyword), for the model's order and display texts; may be null.
  OptionRecord* resolutions;
};
ResolutionClassList* Cst_InitResolutionClasses(ResolutionClassList* list, OptionRecord* resolutions);
// The same over the model's capability list of resolutions.
ResolutionClassList* Cst_InitResolutionClassesFor(ResolutionClassList* list, const DevCapResolution* resolutions);
void Cst_FreeResolutionClasses(ResolutionClassList* list);
// The class of a keyword (ASCII case ignored), -1 when the table lacks it.
int Cst_ResolutionClassOf(const ResolutionClassList* list, const char* keyword);

using ResKeywords = std::vector<const char*>;
bool ResClass_KeywordEquals(const ResolutionClass& pair, const char* keyword);
// The class of a keyword, 0 when the table lacks it.
int ResClass_OfKeyword(const ResolutionClassList* list, const char* keyword);
// The table's keywords of class `cls` (none for 0), and those of every
// other class but 0, in table order.
ResKeywords ResClass_KeywordsOfClass(const ResolutionClassList* list, int cls);
ResKeywords ResClass_KeywordsNotOfClass(const ResolutionClassList* list, int cls);
ResKeywords ResClass_KeywordsOfOtherClasses(const ResolutionClassList* list, const char* keyword);
// The keywords the model offers, in the order of the model's list (each as
// often as given); none without a model list.
ResKeywords ResClass_OrderByModel(const ResolutionClassList* list, ResKeywords keywords);
ResKeywords ResClass_ModelKeywordsOfClass(const ResolutionClassList* list, int cls);
ResKeywords ResClass_ModelKeywordsOfOtherClasses(const ResolutionClassList* list, const char* keyword);
// The model's display text of a keyword (null when it lacks the keyword).
const WCHAR* ResClass_GetDisplayText(const ResolutionClassList* list, const char* keyword);
bool ResClass_ModelOffers(const ResolutionClassList* list, const char* keyword);
// The class of a model resolution entry: its keyword's in the class table;
// a keyword the table lacks goes by the entry's dots per inch (1200 class 1,
// 600 class 2, any other 0).  Every class of a job, of a model's keyword
// list and of a resolution change follows it.
int ResClass_OfModelEntry(const ResolutionClassList* list, const DevCapResolution* entry);
int ResClass_OfResolutionValue(const ResolutionClassList* list, uint8_t value);
int ResClass_OfJob(const ResolutionClassList* list, const OEMDEV* settings);
bool Form_MatchesJobResolution(const ResolutionClassList* list, const OEMDEV* settings, const FormEntry* entry);
// ResClass_OfJob over a model's resolution list; -1 without settings.
int Form_JobResolutionClass(const DevCapResolution* resolutions, const OEMDEV* settings);
