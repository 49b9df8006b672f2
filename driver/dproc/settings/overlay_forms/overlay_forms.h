// The overlay form lists of a printer: the host form files the user
// registered and those of the shared form folder (models whose forms live on
// the computer), or the device overlays the user registered (models whose
// forms live on the device).  Both are kept in the values of the user's
// printer key "Software\<vendor>\<driver>\<printer>"; the property sheet,
// VORDEX_C's form creation, the settings transfer and the print-start check
// all go through the operations below.  A list holds its key open from open
// to close; changes stay in memory until the list is saved.
#pragma once
#include <cstdint>
#include <string>

#include <windef.h>
#include <winreg.h>

#include "records/devoption.h"
#include "records/oemdev.h"

constexpr size_t kFormHeaderBytes = 224;
constexpr size_t kFormHeaderV1Bytes = 96;
constexpr size_t kFormPathChars = 520;      // a "Form%d" value read back, terminator included
constexpr size_t kDevOvlNameChars = 40;     // a device overlay's name, without terminator
constexpr size_t kDevOvlFieldChars = 259;   // one field of a device registration

// One host form: its path and a copy of its file header (bytes 96 to 223
// zero for a version 1 file; bytes 8 to 11, zero in every form file, hold
// whether the form fits the job's resolution while the lists are shown).
struct FormEntry {
  WCHAR* path;  // the text behind the fixed fields of the same allocation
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

// One device overlay: registered by the user, reported by the device, or
// both.
struct DevOvlEntry {
  char name[41];
  char comment[64];
  uint32_t onDevice;
  uint32_t registered;
  DevOvlEntry* previous;
  DevOvlEntry* next;
  int32_t location;  // value of a keyword of the model's "OvlForm_Location" list
};

struct DevOvlList {
  HKEY key;
  DevOvlEntry* first;
  DevOvlEntry* last;
};

// ---- The user's printer key.
// Opens (with `create`, creating it for reading and writing; else reading
// only) "Software\<vendor>\<driver>\<printer>" with the printer's leading
// backslashes skipped, in the same per-user hive as the user's other
// settings.  A Windows error code; 87 for a missing or empty name.
LONG Form_OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, bool create, HKEY* out);

// ---- Host forms.
// A form file's version and header size agree: 96 bytes for version 1, 224
// for version 2.
bool Form_HeaderSizeFits(unsigned version, unsigned size);
// 1 when `path` is a form file ("VFM1", version 1 or 2 with its header
// size, whole header present); its header then in `header` (224 bytes).
int Form_ReadFileHeader(const WCHAR* path, uint8_t* header);
// The header of a new form file (version 2, 224 bytes): the name in the
// 8-bit field when it converts to the system code page without loss, else
// only in the UTF-16 field (at most 63 characters either way), and the
// output paper, colour, orientation and resolution of the job's settings.
void Form_BuildFileHeader(const WCHAR* name, const OEMDEV& settings, uint8_t* header);
// The form name a header carries: its 8-bit name (system code page) when that
// is not empty, else its UTF-16 name; each read within its field, at most 63
// characters.  Empty when the header has neither.
void Form_HeaderFormName(const uint8_t* header, WCHAR* out, int size);
// Opens the key and loads the user's own forms; shared-folder forms are not
// loaded from the store but scanned from the folder.  Null without memory or
// key.
FormList* Form_OpenList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const DevOption* devOption);
// Writes shared then local forms as Form1.., the two counts, and deletes
// the values beyond the new count.  1 on success; a failed write leaves the
// numbering it had (a position never comes to mean another form).
int Form_SaveList(FormList* list);
int Form_CloseList(FormList* list);
// The first entry of the user's own forms, of the shared folder's forms and
// of the device overlays; null for an empty or missing list.  The next entry
// is the entry's `next`.
FormEntry* Form_FirstEntry(const FormList* list);
FormEntry* Form_FirstSharedEntry(const FormList* list);
// Appends a form file to the user's own or the shared list; null when the
// file is missing or not a form file.
FormEntry* Form_AddEntry(FormList* list, const WCHAR* path);
FormEntry* Form_AddSharedEntry(FormList* list, const WCHAR* path);
int Form_RemoveEntry(FormList* list, FormEntry* entry);
void Form_ClearSharedList(FormList* list);
// Rescans the shared folder's "*.VFM" files (not those the user also has in
// the own list); the number of shared entries made.
int Form_ScanSharedFolder(FormList* list, const WCHAR* folder);
// Writes the shared forms and "SharedFormCount"; their number, 0 on failure.
int Form_SaveSharedEntries(FormList* list);
// 1 when the shared folder is on and `path` lies directly in it (a network
// folder: the comparison leaves drive letters out).
int Form_IsInSharedFolder(const DevOption* devOption, const WCHAR* path);
// The folder proposed for the next new form file; the Windows drive root
// when none is stored.
void Form_GetInitialDir(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, WCHAR* buffer,
                        DWORD capacity);
void Form_SetInitialDir(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* folder);

// ---- The stored choice of a job (positions count Form1 as 0).
// The stored path of a position into `buffer` (kFormPathChars); 0 when it
// can't be read.
int Form_GetStoredEntryPath(const DevOption* devOption, HANDLE printer, int position, WCHAR* buffer);
// 1 when the stored form of a position is a readable form file.
int Form_CheckStoredEntry(const DevOption* devOption, HANDLE printer, int position);
// 1 when a position lies among the stored shared forms; -1 (no form) never
// does.
int Form_IsSharedIndex(HANDLE printer, int position);
// The print-start check of a job's forms: 1 lets the job print, 0 stops it
// (after the user said No to the question, or with a notice).
int CheckFormFile_Impl(HANDLE printer, const OEMDEV* dev, const DevOption* devOption);
// The UI module's export of that check, as the interface module calls it
// (with the job's DC, which the check does not read).
extern "C" int WINAPI CheckFormFile(HANDLE printer, HDC dc, void* oemDev, void* devOption);
// The same check under the current model (CheckFormFile_Impl selects the
// printer's model first).
int Form_CheckJobForms(HANDLE printer, const OEMDEV* dev, const DevOption* devOption);

// ---- Device overlays.
DevOvlList* DevOvl_OpenList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver);
// Writes the registered entries as "name,comment,location"; 1 on success.
int DevOvl_SaveList(DevOvlList* list);
int DevOvl_CloseList(DevOvlList* list);
DevOvlEntry* DevOvl_FirstEntry(const DevOvlList* list);
// A new entry (both flags 0, no comment); null when the list is missing or
// already has the name (cut to 40 characters, compared without case) at that
// location.
DevOvlEntry* DevOvl_AddEntry(DevOvlList* list, const char* name, int32_t location);
DevOvlEntry* DevOvl_FindEntry(const DevOvlList* list, const char* name, int32_t location);
int DevOvl_RemoveEntry(DevOvlList* list, DevOvlEntry* entry);
// Removes the entries that are on the device but not registered.
void DevOvl_RemoveDeviceOnly(DevOvlList* list);
// Copies the first comma-separated field of `text` (at most 259 characters)
// into `field` (260 characters); the field's length in `text`, so the next
// field starts behind it and its comma.
size_t DevOvl_SplitField(const WCHAR* text, WCHAR* field);
// A stored registration "name,comment,location" split into its parts: the
// name cut to 40 and the comment to 63 ANSI bytes; the location is the
// decimal value of the third field (0 when it is empty or not a number).
void DevOvl_ParseRegistration(const WCHAR* text, char (&name)[41], char (&comment)[64], int32_t* location);
// The stored text of a registration: "name,comment,location" in the system's
// ANSI code page, as UTF-16 (260 characters with the terminator).
void DevOvl_FormatRegistration(const char* name, const char* comment, int32_t location, WCHAR (&text)[261]);

// A registration as the pages and dialogs show it: its name and comment
// widened through the system's ANSI code page, and its list row "name
// (comment) location" or "name location" with the location's display text.
std::u16string DevOvl_EntryName(const DevOvlEntry* entry);
std::u16string DevOvl_EntryComment(const DevOvlEntry* entry);
std::u16string DevOvl_EntryRow(const DevOvlEntry* entry);

// ---- What the pages and dialogs read of a form.
// The resolution class of a form: 1 made at 1,200 dpi, 2 at 600 dpi, 0 at
// another resolution; 3 for a raster form (kind 'A'); 0 for anything else.
int Form_GetResolutionClass(const FormEntry* entry);
// The entry of the current row of a form list box of a dialog (its item
// data); null for no such list, no selection, or item data 0 or -1.
FormEntry* Form_CurrentListEntry(HWND dialog, int listId);

// The forms the overlay dialogs chose for a sheet (keyed by its page work
// area): the front form, the form of the other pages and whether the list
// changed.  An entry may outlive its form's place in the list; users take a
// kept form only while it is one of their list's rows.
struct FormChosenSlot {
  void* current = nullptr;
  void* second = nullptr;
  LONG changed = 0;
};
FormChosenSlot& Form_ChosenSlot(const void* workArea);
// Forgets the sheet's chosen forms (a new resolution class leaves none).
void Form_ClearChosen(const void* workArea);
// Drops the sheet's slot when its form list is closed: a later sheet whose
// work area takes the same address starts with no chosen forms.
void Form_ReleaseChosen(const void* workArea);
// Whether the form fits the job's resolution, as the page that lists it
// marked it.
uint32_t Form_IsUsable(const FormEntry* entry);
void Form_SetUsable(FormEntry* entry, uint32_t usable);
