/*
 * Finds the n-th tray by walking the model's list anew on each call: PhysicalTray skips the
 * entries sharing AutoTrayValue's answer and counts the rest from zero.
 */
#include "media_list/tray_walk.h"

#include <cstring>

namespace media {

LONG AutoTrayValue(const CmnDevCap *cap) {
  LONG value = -1;
  if (cap)
    ForEachEntry(cap->pInTray, [&](const DevCapHeader *h) {
      if (strncmp(h->szKeyword, "InTrayAuto", sizeof h->szKeyword) != 0) return true;
      value = h->nValue;
      return false;
    });
  return value;
}

const DevCapInTray *PhysicalTray(const CmnDevCap *cap, int n) {
  if (!cap || n < 0) return nullptr;
  const LONG automatic = AutoTrayValue(cap);
  const DevCapInTray *found = nullptr;
  int i = 0;
  ForEachEntry(cap->pInTray, [&](const DevCapHeader *h) {
    if (h->nValue == automatic) return true;
    // With n 1, the first counted entry moves i to 1 and the second is found.
    if (i++ == n) found = reinterpret_cast<const DevCapInTray *>(h);
    return !found;
  });
  return found;
}

}  // namespace media
