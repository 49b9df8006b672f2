/*
 * Keeps one shared list of damaged or missing driver files and turns it into a single message for
 * the user. The load and check functions add entries through Damage_Note; Damage_Stops and
 * Damage_Tell read the same list later, until Damage_Clear empties it. One mutex guards the list.
 * Telling only marks an entry, so Damage_Stops still answers true after the user has seen the
 * message.
 */
#include "file_damage/file_damage.h"

#include <mutex>
#include <vector>

namespace {

struct Noted {
  std::u16string path;
  DamageKind kind;
  bool told = false;
};

struct Notes {
  std::mutex lock;
  std::vector<Noted> files;
};

Notes& TheNotes() {
  static Notes notes;
  return notes;
}

// Damaged rules, or a file the driver goes on without, stop nothing.
bool Stops(DamageKind kind) { return kind != DamageKind::kRules && kind != DamageKind::kWithout; }

}  // namespace

std::u16string Damage_Text(LPCWSTR path, DamageKind kind) {
  const std::u16string file = path && *path ? path : u"(unnamed)";
  switch (kind) {
    case DamageKind::kModule:
      return u"The printer driver's module " + file + u" is damaged and cannot be loaded. Reinstall the driver.";
    case DamageKind::kRules:
      return u"The settings rules of the printer driver could not be read: " + file +
             u" is damaged. Settings are not checked against each other until the driver is reinstalled.";
    case DamageKind::kFile:
      return u"The printer driver's file " + file + u" is damaged and cannot be read. Reinstall the driver.";
    case DamageKind::kWithout:
      return u"The printer driver's file " + file +
             u" is damaged and cannot be read; the driver goes on without it. Reinstall the driver.";
    case DamageKind::kMissing:
      return u"The printer driver's file " + file + u" is missing. Reinstall the driver.";
    // Shares the text after the switch, which also serves a value outside the enum.
    case DamageKind::kModelData: break;
  }
  return u"The printer driver's model data " + file + u" is damaged and cannot be read. Reinstall the driver.";
}

void Damage_Note(LPCWSTR path, DamageKind kind) {
  Notes& n = TheNotes();
  std::lock_guard<std::mutex> hold(n.lock);
  const std::u16string file = path ? path : u"";
  // A repeated note of the same path and kind is dropped and the first entry keeps its told mark,
  // so the user is not told twice. Paths are compared exactly, including case.
  for (const Noted& f : n.files)
    if (f.path == file && f.kind == kind) return;
  n.files.push_back({file, kind, false});
}

void Damage_Clear() {
  Notes& n = TheNotes();
  std::lock_guard<std::mutex> hold(n.lock);
  n.files.clear();
}

bool Damage_Stops() {
  Notes& n = TheNotes();
  std::lock_guard<std::mutex> hold(n.lock);
  for (const Noted& f : n.files)
    if (Stops(f.kind)) return true;
  return false;
}

bool Damage_Tell(HWND owner) {
  std::vector<Noted> files;
  {
    // What was told already is not told again.
    Notes& n = TheNotes();
    // The lock covers only the copying and marking. The box below waits for the user, and a
    // Damage_Note made meanwhile would otherwise block on the mutex.
    std::lock_guard<std::mutex> hold(n.lock);
    for (Noted& f : n.files)
      if (!f.told) {
        files.push_back(f);
        f.told = true;
      }
  }
  if (files.empty()) return false;
  std::u16string text;
  bool stops = false;
  for (const Noted& f : files) {
    text += (text.empty() ? u"" : u"\n") + Damage_Text(f.path.c_str(), f.kind);
    stops = stops || Stops(f.kind);
  }
  MessageBoxW(owner, text.c_str(), u"Printer driver", MB_OK | (stops ? MB_ICONERROR : MB_ICONWARNING));
  return true;
}

HMODULE Damage_LoadModule(LPCWSTR path, DamageKind kind) {
  if (!path) return nullptr;
  HMODULE module = LoadLibraryW(path);
  if (module) return module;
  // Kept because the calls below may overwrite it; the caller gets the reason LoadLibraryW gave.
  const DWORD error = GetLastError();
  if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) Damage_Note(path, kind);
  SetLastError(error);
  return nullptr;
}

HMODULE Damage_LoadModuleTelling(LPCWSTR path, HWND owner, DamageKind kind) {
  HMODULE module = Damage_LoadModule(path, kind);
  if (!module) {
    // Showing the message box can change the last error, so it is put back afterwards.
    const DWORD error = GetLastError();
    Damage_Tell(owner);
    SetLastError(error);
  }
  return module;
}

bool Damage_CheckModule(LPCWSTR path, DamageKind kind) {
  if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return true;
  HMODULE image = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (image) {
    // Only the answer is wanted, so the mapping is released at once.
    FreeLibrary(image);
    return true;
  }
  // Only a file whose format is no module's is damaged.
  if (GetLastError() != ERROR_BAD_EXE_FORMAT) return true;
  Damage_Note(path, kind);
  return false;
}
