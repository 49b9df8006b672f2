// The font module: which of the printer's resident PCL XL typefaces a model
// offers, read from the font resources this module carries and filtered by
// the model's enable list ("XLUserDeviceFont" of VORDEX_D.QMD beside it).
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "qmd/qmd_file.h"
#include "qmd/qmd_whole.h"
#include "vx/thread_slot.h"
#include "windows.h"

namespace {

#pragma pack(push, 1)
struct EnableRecord {
  CHAR face[32];
  DWORD enabled;
};
struct XLFontEntry {
  WORD ordinal;
  BYTE name[64];
  WORD attribute;
};
#pragma pack(pop)
static_assert(sizeof(EnableRecord) == 36);

// Which file, and which state of it, a list was built from: its volume and
// file id, its size, its last write and its last change (a rewrite in place
// that puts the size and the write time back still changes the latter).
struct FileState {
  FILE_ID_INFO id{};
  LONGLONG size = 0, written = 0, changed = 0;
  bool operator==(const FileState& o) const {
    return id.VolumeSerialNumber == o.id.VolumeSerialNumber &&
           std::memcmp(id.FileId.Identifier, o.id.FileId.Identifier, sizeof id.FileId.Identifier) == 0 &&
           size == o.size && written == o.written && changed == o.changed;
  }
};

bool StateOf(const WCHAR* path, FileState& state) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  const bool ok = GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) &&
                  GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) &&
                  GetFileInformationByHandleEx(h, FileIdInfo, &state.id, sizeof state.id);
  CloseHandle(h);
  state.size = standard.EndOfFile.QuadPart;
  state.written = basic.LastWriteTime.QuadPart;
  state.changed = basic.ChangeTime.QuadPart;
  return ok;
}

// The font state of one model.
struct Instance {
  std::u16string name;
  bool loaded = false;
  std::vector<EnableRecord> enable;
  bool enableLoaded = false;
  std::vector<XLFontEntry> entries;
  // The lists built so far, by resource type, and the state of the enable
  // file they were built from: a later initialisation takes a list as it is
  // while that file stays the same.
  std::map<int, std::vector<XLFontEntry>> built;
  FileState builtFrom{};
};

HMODULE g_module = nullptr;
std::mutex g_lock;
std::map<std::u16string, Instance>& Instances() {
  static std::map<std::u16string, Instance> table;
  return table;
}
Instance g_fallback;
// The calling thread's instance (null: the fallback).
vx::ThreadSlot& CurrentSlot() {
  static vx::ThreadSlot slot;
  return slot;
}

Instance& Current() {
  auto* inst = static_cast<Instance*>(CurrentSlot().Get());
  return inst ? *inst : g_fallback;
}

// The driver name a sibling module has selected; empty when it is not
// loaded or has none.
std::u16string SiblingName(const char16_t* module) {
  WCHAR buffer[65] = {};
  if (!Cmn_CallCopyDriverName(module, buffer, 64)) return {};
  buffer[64] = 0;
  return buffer;
}

void BindInstance() {
  std::u16string name;
  for (const char16_t* m : {u"VORDEX_X.DLL", u"VORDEX_U.DLL", u"VORDEX_D.DLL"}) {
    name = SiblingName(m);
    if (!name.empty()) break;
  }
  if (name.empty()) return;  // keep the thread's current instance
  std::lock_guard<std::mutex> g(g_lock);
  Instance& inst = Instances()[name.substr(0, 64)];
  inst.name = name.substr(0, 64);
  inst.loaded = true;
  CurrentSlot().Set(&inst);
}

// The enable file beside this module.
bool EnableFilePath(WCHAR (&path)[MAX_PATH]) {
  const DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  DWORD cut = n;
  while (cut > 0 && path[cut - 1] != u'\\' && path[cut - 1] != u'/') --cut;
  static const char16_t kFile[] = u"VORDEX_D.QMD";
  if (cut + sizeof kFile / 2 > MAX_PATH) return false;
  std::memcpy(path + cut, kFile, sizeof kFile);
  return true;
}

// The enable records of the model, when it has any.
bool LoadEnableList(Instance& inst) {
  if (inst.enableLoaded) return true;
  WCHAR path[MAX_PATH] = {};
  if (!EnableFilePath(path)) return false;
  // The model block of the instance this thread is bound to: asking the
  // siblings again could name another model, or none, and an unknown or
  // empty key serves the leading block of a container.
  // A file that cannot be read whole gives no records at all, not some.
  QmdFile* file = Qmd_OpenWhole(path, inst.name.c_str(), QmdShape::kNodes, nullptr);
  if (!file) return false;
  inst.enable.clear();
  const DWORD node = Qmd_FindNode(file, "XLUserDeviceFont");
  if (node) {
    Qmd_WalkEntries(file, node, [&](DWORD, DWORD at) {
      EnableRecord r{};
      if (Qmd_ReadBytes(file, at, sizeof r, &r)) {
        r.face[31] = 0;
        inst.enable.push_back(r);
      }
      return true;
    });
    inst.enableLoaded = true;
  }
  Qmd_Close(file);
  return true;
}

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

bool IsEnabled(const Instance& inst, const char* key) {
  if (!key) return false;
  for (const EnableRecord& r : inst.enable)
    if (EqualNoCase(r.face, key)) return r.enabled != 0;
  return true;
}

// Resource `id` of a numeric type: its bytes, or an empty view.
struct Blob {
  const BYTE* data = nullptr;
  DWORD size = 0;
};
Blob Resource(int type, int id) {
  HRSRC r = FindResourceW(g_module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!r) return {};
  HGLOBAL h = LoadResource(g_module, r);
  Blob b;
  b.data = static_cast<const BYTE*>(LockResource(h));
  b.size = b.data ? SizeofResource(g_module, r) : 0;
  return b;
}

DWORD U32(const Blob& b, DWORD at) {
  DWORD v = 0;
  if (at <= b.size && b.size - at >= 4) std::memcpy(&v, b.data + at, 4);
  return v;
}

// One typeface's entry from its first font; false when it is hidden or its
// data does not hold the names.
bool EntryOf(const Instance& inst, int type, int ordinal, const Blob& b, XLFontEntry& e) {
  e = XLFontEntry{};
  e.ordinal = static_cast<WORD>(ordinal);
  if (type == 258) {
    if (b.size < 43) return false;
    const DWORD face = U32(b, 39);
    if (face >= b.size) return false;
    const DWORD most = b.size - face;
    std::string name(reinterpret_cast<const char*>(b.data + face), strnlen(reinterpret_cast<const char*>(b.data + face), most));
    char key[32] = {};
    std::strncpy(key, name.c_str(), 31);
    if (!IsEnabled(inst, key)) return false;
    std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), 32));
    e.attribute = b.data[19];
    return true;
  }
  const DWORD ifi = U32(b, 8);
  const DWORD cjThis = U32(b, ifi);
  if (ifi >= b.size || cjThis < 48 || cjThis > b.size - ifi) return false;
  // The font's metrics record lies whole inside the resource.
  const BYTE* metrics = b.data + ifi;
  const BYTE charSet = metrics[44];
  DWORD family;
  std::memcpy(&family, metrics + 8, 4);
  std::u16string name;
  bool ascii = true;
  // (cjThis is at least 48: `cjThis - 1` cannot wrap, and a family offset
  // near the top of the range stops the walk instead of wrapping past it.)
  for (DWORD at = family; at < cjThis - 1; at += 2) {
    char16_t u;
    std::memcpy(&u, metrics + at, 2);
    if (!u) break;
    name.push_back(charSet == 2 ? static_cast<char16_t>(u & 0x0FFF) : u);
    ascii = ascii && name.back() < 0x80;
  }
  char key[32] = {};
  if (ascii) {
    // Every code page keeps ASCII as it is.
    for (size_t i = 0; i < name.size() && i < 31; ++i) key[i] = static_cast<char>(name[i]);
  } else {
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, key, sizeof key, nullptr, nullptr);
  }
  key[31] = 0;
  if (!IsEnabled(inst, key)) return false;
  std::memcpy(e.name, name.data(), std::min<size_t>(name.size(), 32) * 2);
  e.attribute = charSet;
  return true;
}

BOOL BuildList(Instance& inst, int kind) {
  const int type = kind == 0 ? 259 : 258;
  WCHAR path[MAX_PATH] = {};
  FileState file;
  const bool known = EnableFilePath(path) && StateOf(path, file);
  if (!known || !(file == inst.builtFrom)) inst.built.clear();
  if (auto it = inst.built.find(type); it != inst.built.end()) {
    inst.entries = it->second;
    return TRUE;
  }
  if (!LoadEnableList(inst)) return FALSE;
  std::vector<XLFontEntry> entries;
  for (int t = 1;; ++t) {
    const Blob b = Resource(type, 4 * (t - 1) + 1);
    if (!b.data) break;
    XLFontEntry e;
    if (EntryOf(inst, type, t, b, e)) entries.push_back(e);
  }
  if (known) {
    inst.built[type] = entries;
    inst.builtFrom = file;
    // The module stays loaded for the process so that the lists outlive
    // the callers' loads of it.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&BuildList), &self);
  }
  inst.entries = std::move(entries);
  return TRUE;
}

}  // namespace

extern "C" {

VX_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

VX_EXPORT WORD WINAPI GetXLFontCount() {
  BindInstance();
  return static_cast<WORD>(Current().entries.size());
}

VX_EXPORT BOOL WINAPI GetXLFontData(WORD index, WORD* ordinal, void* name, WORD nameBytes, WORD* attribute) {
  BindInstance();
  const Instance& inst = Current();
  if (index >= inst.entries.size()) return FALSE;
  const XLFontEntry& e = inst.entries[index];
  if (ordinal) *ordinal = e.ordinal;
  if (name && nameBytes) std::memcpy(name, e.name, nameBytes < 64 ? nameBytes : 64);
  if (attribute) *attribute = e.attribute;
  return TRUE;
}

VX_EXPORT BOOL WINAPI InitXLFontData(int kind) {
  BindInstance();
  return BuildList(Current(), kind);
}

VX_EXPORT void WINAPI TermXLFontData() {
  BindInstance();
  Instance& inst = Current();
  inst.enable.clear();
  inst.enableLoaded = false;
  inst.entries.clear();
}

}  // extern "C"
