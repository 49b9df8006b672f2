/*
 * Allocates, empties and releases settings images and the lists they own. Blocks come zero-filled
 * from one allocator and go back through its matching free. Clearing leaves the caller's dev and
 * fixed records alone and resets pointers and counts, so it can be repeated.
 */
#include "transfer/document/settings_image.h"

#include <errhandlingapi.h>
#include <winerror.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

void* SetImage_AllocArray(DWORD count, size_t size) {
  // Dividing avoids overflow in count * size, which could otherwise yield too small a block.
  if (size == 0 || count > SIZE_MAX / size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A zero count still allocates one entry, so null always means failure.
  void* p = calloc(count ? count : 1, size);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

void SetImage_Free(void* block) { free(block); }

SettingsImage* SetImage_New() {
  return static_cast<SettingsImage*>(SetImage_AllocArray(1, sizeof(SettingsImage)));
}

void SetImage_Clear(SettingsImage* image) {
  if (!image) return;
  for (PerPageList*& list : image->perPage) {
    if (!list) continue;
    SetImage_Free(list->entries);
    SetImage_Free(list);
    list = nullptr;
  }
  SetImage_Free(image->forms);
  image->forms = nullptr;
  image->formCount = 0;
  SetImage_Free(image->publicWmk);
  image->publicWmk = nullptr;
  image->publicCount = 0;
  SetImage_Free(image->privateWmk);
  image->privateWmk = nullptr;
  image->privateCount = 0;
  SetImage_Free(image->order);
  image->order = nullptr;
  image->orderCount = 0;
  for (int i = 0; i < 3; ++i) {
    SetImage_Free(image->profiles[i]);
    image->profiles[i] = nullptr;
    image->profileCounts[i] = 0;
  }
}

// Only for images from SetImage_New; one on the stack takes SetImage_Clear.
void SetImage_Delete(SettingsImage* image) {
  if (!image) return;
  SetImage_Clear(image);
  SetImage_Free(image);
}
