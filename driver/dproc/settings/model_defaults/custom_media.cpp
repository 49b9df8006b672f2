/*
 * Writes the custom media names of a DevOption into the current context, both into the device
 * capability's media types and into the working list shown beside it. Each named slot yields two
 * values, the second with a suffix: slot 3 gives 1003 and 1023. Slots without a name leave the
 * existing texts alone.
 */
#include "model_defaults/custom_media.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"

namespace {

template <typename F>
void ForEachMediaType(const CmnDevCap* cap, F f) {
  // Records vary in length, so the step is each record's own dwSize; a size of zero ends the walk,
  // which would otherwise never advance.
  for (DevCapMediaType* m = cap ? cap->pMediaType2 : nullptr; m && m->h.szKeyword[0] && m->h.dwSize;
       m = reinterpret_cast<DevCapMediaType*>(reinterpret_cast<BYTE*>(m) + m->h.dwSize))
    if (!f(*m)) return;
}

// `name`, then `suffix`, into `out` of `cch` characters.
void Compose(WCHAR* out, size_t cch, const WCHAR* name, const WCHAR* suffix) {
  size_t n = 0;
  for (const WCHAR* p = name; *p && n + 1 < cch; ++p) out[n++] = *p;
  // The suffix gets only the room the name leaves: with 32 characters, a name of 31 or more drops
  // it entirely.
  for (const WCHAR* p = suffix; p && *p && n + 1 < cch; ++p) out[n++] = *p;
  out[n] = 0;
}

}  // namespace

void Prc_ApplyCustomMediaNames(const DevOption* options) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx || !options) return;
  auto* lists = static_cast<MediaTypeLists*>(ctx->mediaWork);
  for (int n = 1; n <= kCustomMediaSlots; ++n) {
    WCHAR name[129] = {};
    memcpy(name, options->CustomMedia[n - 1].szName, sizeof options->CustomMedia[n - 1].szName);
    if (!name[0]) continue;
    for (int side = 0; side < 2; ++side) {
      const LONG value = (side ? 1020 : 1000) + n;
      const WCHAR* suffix = side ? ctx->secondNameSuffix : nullptr;
      ForEachMediaType(ctx->devCap, [&](DevCapMediaType& m) {
        if (m.h.nValue != value) return true;
        Compose(m.szDisplay, 32, name, suffix);
        return false;
      });
      for (MediaTypeListItem* it = lists ? lists->types : nullptr; it && it->keyword[0]; ++it)
        if (it->value == value) {
          Compose(it->text, 48, name, suffix);
          break;
        }
    }
  }
}
