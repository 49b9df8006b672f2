// The overlay form lists a property sheet keeps in its work area: the host
// form files the user registered and those of the shared form folder (models
// whose forms live on the computer), or the device overlays the user
// registered (models whose forms live on the device).  The pages fill and
// edit them; the constraint engine walks them and reads the form headers.
#pragma once
#include <cstdint>

#include <windef.h>
#include <winreg.h>

constexpr size_t kFormHeaderBytes = 224;

// One host form: its path and a copy of its file header (bytes 8 to 11 of
// the copy, zero in every form file, hold whether the form fits the job's
// resolution while the lists are shown).
struct FormEntry {
  WCHAR* path;
  uint8_t header[kFormHeaderBytes];
  FormEntry* previous;
  FormEntry* next;
  uint32_t shared;  // 1: a form of the shared folder
};

struct FormList {
  HKEY key;
  FormEntry* firstLocal;
  FormEntry* lastLocal;
  FormEntry* firstShared;
  FormEntry* lastShared;
};

// One device overlay the user registered.
struct DevOvlEntry {
  char name[41];
  char comment[64];
  uint32_t onDevice;
  uint32_t registered;
  DevOvlEntry* previous;
  DevOvlEntry* next;
  int32_t location;
};

struct DevOvlList {
  HKEY key;
  DevOvlEntry* first;
  DevOvlEntry* last;
};

// The first entry of the user's own forms, of the shared folder's forms and
// of the device overlays; null for an empty or missing list.
FormEntry* Form_FirstEntry(const FormList* list);
FormEntry* Form_FirstSharedEntry(const FormList* list);
DevOvlEntry* DevOvl_FirstEntry(const DevOvlList* list);

// The resolution class of a form: 1 made at 1,200 dpi, 2 at 600 dpi, 0 at
// another resolution; 3 for a raster form (kind 'A'); 0 for anything else.
int Form_GetResolutionClass(const FormEntry* entry);
// The entry of the current row of a form list box of a dialog (its item
// data); null for no such list, no selection, or item data 0 or -1.
FormEntry* Form_CurrentListEntry(HWND dialog, int listId);
// Whether the form fits the job's resolution, as the page that lists it
// marked it.
uint32_t Form_IsUsable(const FormEntry* entry);
void Form_SetUsable(FormEntry* entry, uint32_t usable);
