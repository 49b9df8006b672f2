/*
 * Fills the index paper defaults of the current context and copies them into unnamed per-page
 * lists. Ctx_InitUiDefaults needs the capability record and the default paper id already set in
 * the context, because it looks the tab paper up by that id. Paper_GetDefaultRecord then reads the
 * nine values it left, or a built-in set without a context or with a static one.
 */
#include "paper/index_paper.h"

#include <iterator>

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"

void Ctx_InitUiDefaults() {
  ModelContext* ctx = Ctx_Current();
  if (!ctx) return;
  const CmnDevCap* cap = ctx->devCap;
  static const char16_t kJapaneseFace[] = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";
  const char16_t* face = cap && cap->nCountry == 17 ? kJapaneseFace : u"Arial";
  // Zero-filled with one character to spare, so the face ends in a null and no tail of an earlier,
  // longer face survives the copy.
  char16_t field[kTabFontChars + 1] = {};
  for (size_t i = 0; i < kTabFontChars && face[i]; ++i) field[i] = face[i];
  memcpy(ctx->defaultPerPageEntry + offsetof(PerPageEntry, tabText) + offsetof(TabText, szFontName), field,
         sizeof field);
  if (!cap) return;
  for (const DevCapTabPaper* t = cap->pTabPaperPaperSize; t && t->h.dwSize && t->h.szKeyword[0];
       t = reinterpret_cast<const DevCapTabPaper*>(reinterpret_cast<const uint8_t*>(t) + t->h.dwSize)) {
    if (t->h.nValue != ctx->defaultPaper.paperId) continue;
    int32_t* v = ctx->defaultPaper.values;
    const int32_t id = t->h.nValue;
    v[0] = id;
    v[1] = t->sizes[0];
    v[2] = t->sizes[1];
    v[3] = t->sizes[2];
    v[4] = 5;
    // For id 1 the nine values end as {1, width, length, offset, 5, 15, 15, 5, position}.
    v[5] = id == 1 ? 15 : 34;
    v[6] = id == 1 ? 15 : 34;
    v[7] = id == 1 ? 5 : 10;
    v[8] = cap->nTabPaperTextPosDefault;
    return;
  }
}

int Paper_GetDefaultRecord(PerPageList* list, int n) {
  if (!list || list->name[0]) return 0;
  ModelContext* ctx = Ctx_Current();
  const auto* names = ctx ? static_cast<const OptionTextRecord*>(Ctx_List(ctx, BL_PerPageListNames)) : nullptr;
  for (const OptionTextRecord* r = names; r && r->head.size && r->head.keyword[0];
       r = reinterpret_cast<const OptionTextRecord*>(reinterpret_cast<const uint8_t*>(r) + r->head.size)) {
    // With no name for `n` the list stays unnamed, yet still gets the tab values.
    if (r->head.value != n) continue;
    memset(list->name, 0, sizeof list->name);
    // A name takes the whole room of a list name (16 characters), as a typed one does.
    for (size_t i = 0; i < kPerPageNameChars && i < std::size(r->text) && r->text[i]; ++i) list->name[i] = r->text[i];
    break;
  }
  static const int32_t kFallback[9] = {9, 2100, 2970, 2100, 5, 34, 34, 10, 0};
  const int32_t* values = ctx && !Ctx_IsStatic(ctx) ? ctx->defaultPaper.values : kFallback;
  LONG tab[9];
  for (int i = 0; i < 9; ++i) tab[i] = values[i];
  memcpy(&list->tab, tab, sizeof tab);
  return 1;
}
