// The host form list: the user's own form files and the shared folder's.
#include <crt16.h>
#include <fileapi.h>
#include <handleapi.h>
#include <stringapiset.h>
#include <sysinfoapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "overlay_forms/entry_chain.h"
#include "overlay_forms/form_store.h"
#include "overlay_forms/overlay_forms.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr size_t kFolderChars = 260;

// Entry and path share one block, with the path straight behind the structure, so one free of the
// entry releases both and `path` must not be freed by itself. The block is zeroed and has one
// character more than is copied, which ends the path.
FormEntry* NewEntry(const WCHAR* path, const uint8_t* header, uint32_t shared) {
  const size_t length = wcslen(path);
  void* block = std::calloc(1, sizeof(FormEntry) + (length + 1) * sizeof(WCHAR));
  if (!block) return nullptr;
  auto* e = new (block) FormEntry{};
  e->path = reinterpret_cast<WCHAR*>(static_cast<uint8_t*>(block) + sizeof(FormEntry));
  std::memcpy(e->path, path, length * sizeof(WCHAR));
  std::memcpy(e->header, header, kFormHeaderBytes);
  e->shared = shared;
  return e;
}

// Both ends are reset, so the chain can be filled again, as Form_ScanSharedFolder does.
void FreeChain(FormEntry*& first, FormEntry*& last) {
  for (FormEntry* e = first; e;) {
    FormEntry* next = e->next;
    std::free(e);
    e = next;
  }
  first = last = nullptr;
}

FormEntry* AddTo(FormList* list, const WCHAR* path, uint32_t shared) {
  if (!list || !path || !*path) return nullptr;
  uint8_t header[kFormHeaderBytes];
  // Only a file whose header can be read now gets an entry. A stored form whose file is gone thus
  // drops out of the list, and out of the store at the next Form_SaveList.
  if (!Form_ReadFileHeader(path, header)) return nullptr;
  FormEntry* e = NewEntry(path, header, shared);
  if (!e) return nullptr;
  if (shared) Chain_Append(list->firstShared, list->lastShared, e);
  else Chain_Append(list->firstLocal, list->lastLocal, e);
  return e;
}

// The folder path of the device options, terminated, with a trailing
// backslash; empty when the folder is not set.
std::u16string SharedFolder(const DevOption* devOption) {
  WCHAR folder[kFolderChars + 1] = {};
  std::memcpy(folder, devOption->szSharedFormFolder, sizeof devOption->szSharedFormFolder);
  std::u16string f = folder;
  if (!f.empty() && f.back() != u'\\') f.push_back(u'\\');
  return f;
}

}  // namespace

// `format` must take exactly one unsigned number. The result is ASCII and is cut at 31 characters;
// "Form%u" needs 14 at most.
std::u16string FormStore_Name(const char* format, unsigned n) {
  char ascii[32];
  std::snprintf(ascii, sizeof ascii, format, n);
  return std::u16string(ascii, ascii + std::strlen(ascii));
}

// `*out` is left untouched on failure. A value of another size counts as unreadable, but its type
// is not looked at.
bool FormStore_ReadDword(HKEY key, const WCHAR* name, DWORD* out) {
  DWORD type = 0, size = sizeof *out, v = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      size != sizeof v)
    return false;
  *out = v;
  return true;
}

bool FormStore_ReadText(HKEY key, const std::u16string& name, WCHAR* out, size_t chars) {
  std::memset(out, 0, chars * sizeof(WCHAR));
  // The last character is held back for the terminator. A longer value makes the query fail with
  // ERROR_MORE_DATA, so the text is refused, not cut.
  DWORD type = 0, size = static_cast<DWORD>((chars - 1) * sizeof(WCHAR));
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(out), &size) != ERROR_SUCCESS) {
    out[0] = 0;
    return false;
  }
  out[chars - 1] = 0;
  return true;
}

// When a write fails, the values before it stay written and nothing is deleted.
bool FormStore_Write(HKEY key, const std::vector<FormStoreValue>& values, DWORD oldCount, DWORD newCount) {
  for (const FormStoreValue& v : values) {
    const LONG r = v.isCount ? RegSetValueExW(key, v.name.c_str(), 0, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&v.count), sizeof v.count)
                             : RegSetValueExW(key, v.name.c_str(), 0, REG_SZ,
                                              reinterpret_cast<const BYTE*>(v.text.c_str()),
                                              static_cast<DWORD>((v.text.size() + 1) * sizeof(WCHAR)));
    if (r != ERROR_SUCCESS) return false;
  }
  // With oldCount 5 and newCount 3 this deletes Form4 and Form5. The test for 0 ends the loop when
  // n wraps round after the largest DWORD. A failed delete is ignored, as the new count no longer
  // reaches that value.
  for (DWORD n = newCount + 1; n <= oldCount && n != 0; ++n) RegDeleteValueW(key, FormStore_Name("Form%u", n).c_str());
  return true;
}

// On success the caller owns the key in `*out` and must close it; on the argument errors `*out` is
// null or was never given.
LONG Form_OpenKey(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, bool create, HKEY* out) {
  if (!out) return ERROR_INVALID_PARAMETER;
  *out = nullptr;
  if (!vendor || !printer || !driver) return ERROR_INVALID_PARAMETER;
  while (*printer == u'\\') ++printer;
  // Tested after the leading backslashes are gone, so a printer name made of nothing else is
  // refused too.
  if (!*vendor || !*printer || !*driver) return ERROR_INVALID_PARAMETER;
  // A network printer "\\srv\Laser" ends up under ...\driver\srv\Laser: the backslash inside the
  // name stays and acts as a key separator.
  const std::u16string path = std::u16string(u"Software\\") + vendor + u"\\" + driver + u"\\" + printer;
  return static_cast<LONG>(Reg_OpenUserKey(nullptr, create ? TRUE : FALSE, path.c_str(), out));
}

// Version and size must agree: either size under the other version number is refused.
bool Form_HeaderSizeFits(unsigned version, unsigned size) {
  return (version == 1 && size == kFormHeaderV1Bytes) || (version == 2 && size == kFormHeaderBytes);
}

// `header` must have room for kFormHeaderBytes whatever the file's version. It may be partly
// filled when 0 is returned, so use it only after a 1.
int Form_ReadFileHeader(const WCHAR* path, uint8_t* header) {
  if (!path || !header || !*path) return 0;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int ok = 0;
  DWORD got = 0;
  // Just the part common to both versions is read at first. ReadFile also succeeds at the end of a
  // short file, hence the test of `got`.
  if (ReadFile(file, header, kFormHeaderV1Bytes, &got, nullptr) && got == kFormHeaderV1Bytes &&
      std::memcmp(header, "VFM1", 4) == 0) {
    // Clears the part that a version 1 file doesn't supply, so readers of the later fields find
    // zeros there.
    std::memset(header + kFormHeaderV1Bytes, 0, kFormHeaderBytes - kFormHeaderV1Bytes);
    // The two fields are stored low byte first: the bytes 02 00 give version 2.
    const unsigned version = header[4] | (header[5] << 8), size = header[6] | (header[7] << 8);
    if (!Form_HeaderSizeFits(version, size)) {
      ok = 0;
    } else if (version == 1) {
      ok = 1;
    } else if (version == 2) {
      const DWORD rest = kFormHeaderBytes - kFormHeaderV1Bytes;
      ok = ReadFile(file, header + kFormHeaderV1Bytes, rest, &got, nullptr) && got == rest ? 1 : 0;
    }
  }
  CloseHandle(file);
  return ok;
}

// Fills a version 2 header of kFormHeaderBytes bytes. Fields not set below stay zero, and the name
// is cut to 63 characters so that a zero follows it in either name field.
void Form_BuildFileHeader(const WCHAR* name, const OEMDEV& settings, uint8_t* h) {
  std::memset(h, 0, kFormHeaderBytes);
  std::memcpy(h, "VFM1", 4);
  const uint16_t version = 2, size = kFormHeaderBytes;
  std::memcpy(h + 4, &version, 2);
  std::memcpy(h + 6, &size, 2);
  int n = 0;
  while (name && n < 63 && name[n]) ++n;
  BOOL lossy = FALSE;
  char* ansi = reinterpret_cast<char*>(h + 16);
  const int converted = n ? WideCharToMultiByte(CP_ACP, 0, name, n, ansi, 63, nullptr, &lossy) : 0;
  // The conversion also fails when a double-byte code page needs more than 63 bytes.
  // Form_HeaderFormName turns to the UTF-16 field only when the 8-bit one is empty, so a partial
  // result must be wiped.
  if (n && (converted <= 0 || lossy)) {
    // No 8-bit form without a replacement character: the UTF-16 field only.
    std::memset(ansi, 0, 64);
    std::memcpy(h + 96, name, static_cast<size_t>(n) * sizeof(WCHAR));
  }
  const int32_t width = settings.sizOutPaper.cx, length = settings.sizOutPaper.cy;
  std::memcpy(h + 80, &width, 4);
  std::memcpy(h + 84, &length, 4);
  // Colour mode 1 is kept and all others become 2; orientation 2 is kept and all others become 1.
  const uint16_t colour = settings.nColorMode == 1 ? 1 : 2, orientation = settings.nOrientation == 2 ? 2 : 1;
  const uint16_t dpi = static_cast<uint16_t>(settings.nResoH);
  std::memcpy(h + 88, &colour, 2);
  std::memcpy(h + 90, &orientation, 2);
  std::memcpy(h + 92, &dpi, 2);
}

// `size` counts characters with the terminator, and a longer name is cut to size - 1.
void Form_HeaderFormName(const uint8_t* header, WCHAR* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!header) return;
  WCHAR name[65] = {};
  const char* ansi = reinterpret_cast<const char*>(header + 16);
  const int ansiLength = static_cast<int>(strnlen(ansi, 64));
  if (ansiLength > 0) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, ansiLength, name, 64);
    // The conversion gets a length and so writes no terminator. A result that fills all 64
    // characters loses its last one.
    name[n > 0 && n < 64 ? n : 63] = 0;
  } else {
    std::memcpy(name, header + 96, 63 * sizeof(WCHAR));
    name[63] = 0;
  }
  int n = 0;
  for (; n < size - 1 && name[n]; ++n) out[n] = name[n];
  out[n] = 0;
}

// Matches files directly in the folder, not in its subfolders, and only while the shared folder is
// switched on. With the folder "\\srv\forms", the path "\\srv\forms\a.vfm" gives "\\srv\forms\" on
// both sides; case is ignored.
int Form_IsInSharedFolder(const DevOption* devOption, const WCHAR* path) {
  if (!devOption || !path || devOption->Overlay_Shared != 1) return 0;
  const std::u16string folder = SharedFolder(devOption);
  if (folder.empty()) return 0;
  // The directory part as the path splitter gives it: no drive letter, up to
  // and with the last separator.
  const WCHAR* start = path[0] && path[1] == u':' ? path + 2 : path;
  const WCHAR* end = nullptr;
  for (const WCHAR* p = start; *p; ++p)
    if (*p == u'\\' || *p == u'/') end = p + 1;
  if (!end) return 0;
  const std::u16string dir(start, end);
  return _wcsicmp(dir.c_str(), folder.c_str()) == 0 ? 1 : 0;
}

// Loads the user's own forms only; the shared chain stays empty until Form_ScanSharedFolder or
// Form_AddSharedEntry fills it. Form_CloseList releases the key and all entries.
FormList* Form_OpenList(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const DevOption* devOption) {
  auto* list = static_cast<FormList*>(std::calloc(1, sizeof(FormList)));
  if (!list) return nullptr;
  if (Form_OpenKey(vendor, printer, driver, true, &list->key) != ERROR_SUCCESS) {
    std::free(list);
    return nullptr;
  }
  DWORD shared = 0, count = 0;
  if (!FormStore_ReadDword(list->key, u"SharedFormCount", &shared)) shared = 0;
  if (FormStore_ReadDword(list->key, u"FormCount", &count)) {
    std::vector<WCHAR> path(kFormPathChars);
    // FormCount covers both parts and the shared ones come first: with SharedFormCount 2 and
    // FormCount 5, Form3 to Form5 are read.
    for (DWORD pos = shared; pos < count; ++pos) {
      if (!FormStore_ReadText(list->key, FormStore_Name("Form%u", pos + 1), path.data(), path.size())) continue;
      // Such a form would come up again in the scan of the shared folder, so it is not kept as one
      // of the user's own.
      if (Form_IsInSharedFolder(devOption, path.data())) continue;
      Form_AddEntry(list, path.data());
    }
  }
  return list;
}

int Form_CloseList(FormList* list) {
  if (!list) return 1;
  FreeChain(list->firstLocal, list->lastLocal);
  FreeChain(list->firstShared, list->lastShared);
  if (list->key) RegCloseKey(list->key);
  std::free(list);
  return 1;
}

FormEntry* Form_FirstEntry(const FormList* list) { return list ? list->firstLocal : nullptr; }
FormEntry* Form_FirstSharedEntry(const FormList* list) { return list ? list->firstShared : nullptr; }

FormEntry* Form_AddEntry(FormList* list, const WCHAR* path) { return AddTo(list, path, 0); }
FormEntry* Form_AddSharedEntry(FormList* list, const WCHAR* path) { return AddTo(list, path, 1); }

// For entries of the local chain only: unlinking a shared entry here could put wrong ends into the
// local chain.
int Form_RemoveEntry(FormList* list, FormEntry* entry) {
  if (!list || !entry) return 0;
  Chain_Unlink(list->firstLocal, list->lastLocal, entry);
  std::free(entry);
  return 1;
}

void Form_ClearSharedList(FormList* list) {
  if (list) FreeChain(list->firstShared, list->lastShared);
}

int Form_ScanSharedFolder(FormList* list, const WCHAR* folder) {
  if (!list || !folder || !*folder) return 0;
  // The old shared entries are freed before the folder is searched, so pointers to them are dead
  // even if nothing is found.
  Form_ClearSharedList(list);
  std::u16string base = folder;
  if (base.size() > 1 && base.back() != u'\\') base.push_back(u'\\');
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((base + u"*.VFM").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int made = 0;
  do {
    // `continue` jumps to the loop condition, so the search still moves on to the next file.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    found.cFileName[MAX_PATH - 1] = 0;
    const std::u16string path = base + found.cFileName;
    bool own = false;
    // A file the user already has in the own list is not listed a second time as shared.
    for (FormEntry* e = list->firstLocal; e && !own; e = e->next) own = _wcsicmp(e->path, path.c_str()) == 0;
    if (!own && Form_AddSharedEntry(list, path.c_str())) ++made;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return made;
}

// Returns the number of shared forms stored. A 0 may mean a failure, nothing to store, or an empty
// list that was written.
int Form_SaveSharedEntries(FormList* list) {
  if (!list || !list->key) return 0;
  // No shared forms where none were stored: nothing to store (a missing
  // count reads as none).
  DWORD stored = 0;
  if (!list->firstShared && !FormStore_ReadDword(list->key, u"SharedFormCount", &stored)) return 0;
  std::vector<FormStoreValue> values;
  DWORD n = 0;
  for (FormEntry* e = list->firstShared; e; e = e->next) values.push_back({FormStore_Name("Form%u", ++n), e->path, 0, false});
  values.push_back({u"SharedFormCount", {}, n, true});
  // Only the shared part: the user's forms behind it are left as they stand.
  return FormStore_Write(list->key, values, 0, 0) ? static_cast<int>(n) : 0;
}

// Shared and own forms get one running numbering: two shared and three own forms become Form1 to
// Form5, with SharedFormCount 2 and FormCount 5. If seven were stored before, Form6 and Form7 are
// deleted.
int Form_SaveList(FormList* list) {
  if (!list || !list->key) return 0;
  DWORD old = 0;
  const bool counted = FormStore_ReadDword(list->key, u"FormCount", &old);
  if (!counted) old = 0;
  // An empty list where no list was stored is what the store says already.
  DWORD shared = 0;
  // If either count is stored, the empty list is written all the same, so that the old counts
  // become 0.
  if (!counted && !list->firstShared && !list->firstLocal &&
      !FormStore_ReadDword(list->key, u"SharedFormCount", &shared))
    return 1;
  // Every value is made before the first is written, so the numbering is
  // that of the whole list whatever write fails.
  std::vector<FormStoreValue> values;
  DWORD n = 0;
  for (FormEntry* e = list->firstShared; e; e = e->next) values.push_back({FormStore_Name("Form%u", ++n), e->path, 0, false});
  shared = n;
  for (FormEntry* e = list->firstLocal; e; e = e->next) values.push_back({FormStore_Name("Form%u", ++n), e->path, 0, false});
  values.push_back({u"SharedFormCount", {}, shared, true});
  values.push_back({u"FormCount", {}, n, true});
  return FormStore_Write(list->key, values, old, n) ? 1 : 0;
}

void Form_GetInitialDir(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, WCHAR* buffer,
                        DWORD capacity) {
  if (!buffer || capacity == 0) return;
  std::memset(buffer, 0, capacity * sizeof(WCHAR));
  HKEY key = nullptr;
  bool got = false;
  // Opened without creating it, so that asking for the folder leaves no key behind.
  if (Form_OpenKey(vendor, printer, driver, false, &key) == ERROR_SUCCESS) {
    got = capacity > 1 && FormStore_ReadText(key, u"FormInitialDir", buffer, capacity) && buffer[0];
    RegCloseKey(key);
  }
  if (got) return;
  WCHAR windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // A failed read may have left characters in the buffer, so it is cleared again before the
  // fallback.
  std::memset(buffer, 0, capacity * sizeof(WCHAR));
  // The fallback is the root of the Windows drive: "C:\Windows" gives "C:\". A smaller buffer gets
  // fewer characters but still ends with a zero.
  for (DWORD i = 0; i < 3 && i + 1 < capacity && windows[i]; ++i) buffer[i] = windows[i];
}

// An empty folder is stored as it is, and Form_GetInitialDir then treats it as not set. The result
// of the write is not reported.
void Form_SetInitialDir(const WCHAR* vendor, const WCHAR* printer, const WCHAR* driver, const WCHAR* folder) {
  if (!folder) return;
  HKEY key = nullptr;
  if (Form_OpenKey(vendor, printer, driver, true, &key) != ERROR_SUCCESS) return;
  RegSetValueExW(key, u"FormInitialDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                 static_cast<DWORD>((wcslen(folder) + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}
