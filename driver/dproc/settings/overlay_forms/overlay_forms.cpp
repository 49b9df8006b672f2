/*
 * Reads and changes fields in the header bytes a form entry holds in memory, and keeps a
 * chosen-form slot for each work area. The slots sit in one static map keyed by the work area's
 * address: the first access makes a slot, Form_ClearChosen empties it and Form_ReleaseChosen drops
 * it. List box rows lead back to their entries through the item data.
 */
#include "overlay_forms/overlay_forms.h"

#include <map>

#include <cstring>

#include "winuser.h"

namespace {
constexpr size_t kUsableOffset = 8;
constexpr size_t kResolutionOffset = 92;
}  // namespace



int Form_GetResolutionClass(const FormEntry* entry) {
  if (!entry) return 0;
  const uint8_t* h = entry->header;
  if (memcmp(h, "VFM1", 4) == 0 || memcmp(h, "VFM2", 4) == 0) {
    // Low byte first: 58 02 (hex) is 600 and gives class 2.
    const unsigned dpi = h[kResolutionOffset] | (h[kResolutionOffset + 1] << 8);
    return dpi == 1200 ? 1 : dpi == 600 ? 2 : 0;
  }
  const uint32_t kind = h[0] | (h[1] << 8) | (h[2] << 16) | (uint32_t(h[3]) << 24);
  return kind == 65 ? 3 : 0;
}

uint32_t Form_IsUsable(const FormEntry* entry) {
  if (!entry) return 0;
  uint32_t v;
  memcpy(&v, entry->header + kUsableOffset, sizeof v);
  return v;
}

// Changes the entry's copy in memory; the form file is not written.
void Form_SetUsable(FormEntry* entry, uint32_t usable) {
  if (entry) memcpy(entry->header + kUsableOffset, &usable, sizeof usable);
}

static std::map<const void*, FormChosenSlot>& ChosenSlots() {
  static std::map<const void*, FormChosenSlot> slots;
  return slots;
}

// The reference holds until Form_ReleaseChosen erases the slot; adding other slots doesn't move
// it.
FormChosenSlot& Form_ChosenSlot(const void* workArea) { return ChosenSlots()[workArea]; }

void Form_ReleaseChosen(const void* workArea) { ChosenSlots().erase(workArea); }

void Form_ClearChosen(const void* workArea) {
  FormChosenSlot& slot = Form_ChosenSlot(workArea);
  slot.current = slot.second = nullptr;
}

FormEntry* Form_CurrentListEntry(HWND dialog, int listId) {
  HWND box = dialog ? GetDlgItem(dialog, listId) : nullptr;
  if (!box) return nullptr;
  const LRESULT sel = SendMessageW(box, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return nullptr;
  const LRESULT data = SendMessageW(box, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  // -1 is LB_ERR and 0 is a row without an entry.
  return data == 0 || data == -1 ? nullptr : reinterpret_cast<FormEntry*>(data);
}
