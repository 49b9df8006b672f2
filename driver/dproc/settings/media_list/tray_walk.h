// The model's input trays as the paper setting dialogs count them: every
// "InTray" entry except those of the automatic tray, in list order; row n
// and settings slot n belong to the n-th of them.
#pragma once
#include "devcap/devcap.h"

namespace media {

// The value of the automatic tray ("InTrayAuto"); -1 when the model has none.
LONG AutoTrayValue(const CmnDevCap *cap);
// The n-th tray that is not the automatic tray, or null.
const DevCapInTray *PhysicalTray(const CmnDevCap *cap, int n);
// Walks the entries of an option list of any entry size.
template <class Visit>
void ForEachEntry(const void *list, Visit visit) {
  for (auto *h = static_cast<const DevCapHeader *>(list); h && h->dwSize && h->szKeyword[0];
       h = reinterpret_cast<const DevCapHeader *>(reinterpret_cast<const BYTE *>(h) + h->dwSize))
    if (!visit(h)) return;
}
inline const WCHAR *DisplayOf(const DevCapHeader *h) {
  return reinterpret_cast<const WCHAR *>(reinterpret_cast<const BYTE *>(h) + sizeof *h);
}

}  // namespace media
