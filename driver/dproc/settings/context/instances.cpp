// The model-instance table of a driver module and the selection of the
// calling thread's current model.
#include "context/instances.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "context/ctx_heap.h"
#include "text_blocks/text_block.h"
#include "libloaderapi.h"
#include "vx/thread_slot.h"
#include "winerror.h"
#include "winspool.h"

namespace {

constexpr size_t kInitialCapacity = 2;
constexpr size_t kGrowBy = 4;
constexpr size_t kNameChars = 64;

std::recursive_mutex& Lock() { return Inst_Mutex(); }

// Slots below count have been initialised at least once. Those from count up to capacity already
// own a zeroed context block, so freeing goes by capacity and not by count.
struct Table {
  ModelInstanceSlot* slots = nullptr;
  size_t capacity = kInitialCapacity;
  size_t count = 0;
};
Table g_table;
ModelInstanceSlot g_fallback;
ModelLoaderHooks g_hooks;
// Set while this thread adopts a sibling's model, so that a selection that
// ends at the fallback slot again does not ask the siblings in a loop.
vx::ThreadSlot& AdoptingSlot() {
  static vx::ThreadSlot slot;
  return slot;
}
bool Adopting() { return AdoptingSlot().Get() != nullptr; }
// The thread slot stores a pointer, so its own address serves as a non-null mark.
void SetAdopting(bool on) { AdoptingSlot().Set(on ? &AdoptingSlot() : nullptr); }

const char16_t* const kDefaultSiblings[] = {u"VORDEX_C.DLL", u"VORDEX_X.DLL", u"VORDEX_W.DLL"};
const char16_t* const* g_siblings = kDefaultSiblings;
size_t g_siblingCount = std::size(kDefaultSiblings);

// The ANSI code page (1252) in both directions; characters it lacks become '?'.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80 to 0x9F have the same value in both encodings. Byte 0x80 reads index 0 and
// gives U+20AC, while 0xE9 passes unchanged.
char16_t AnsiToWide(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c; }

// 0xFFFD marks the bytes the table leaves undefined, so U+FFFD itself becomes '?' and not one of
// them. U+20AC is found at index 0 and gives 0x80.
char WideToAnsi(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c && c != 0xFFFD) return static_cast<char>(0x80 + i);
  return '?';
}

// Never reads s[max], so a text without a terminator measures as max.
size_t WideLen(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

// Two full arrays of 64 equal characters match even without a terminator.
bool SameWide(const char16_t* a, const char16_t* b) {
  for (size_t i = 0; i < kNameChars; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool SameAnsi(const char* a, const char* b) { return strncmp(a, b, kNameChars) == 0; }

// This is the state Ctx_Release leaves behind: no names and not loaded, with the context block
// still owned by the slot.
bool SlotIsFree(const ModelInstanceSlot& s) { return !s.wideName[0] && !s.ansiName[0] && !s.loaded; }

ModelInstanceSlot* SlotOfContext(ModelContext* ctx) {
  if (Ctx_IsStatic(ctx)) return &g_fallback;
  for (size_t i = 0; i < g_table.count && g_table.slots; ++i)
    if (g_table.slots[i].context == ctx) return &g_table.slots[i];
  return &g_fallback;
}

// Frees the context blocks of slots from up to, but not including, to, and then the array. Blocks
// outside that range are left alone, because during growth they still belong to the old array.
void FreeArray(ModelInstanceSlot* slots, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) CtxHeap_Free(slots[i].context);
  CtxHeap_Free(slots);
}

// Slot array of `capacity` with fresh zeroed context blocks from `from` up.
ModelInstanceSlot* NewArray(size_t capacity, size_t from) {
  // The zero fill leaves names and loaded empty, so a new slot counts as free.
  auto* slots = static_cast<ModelInstanceSlot*>(CtxHeap_Alloc(capacity * sizeof(ModelInstanceSlot)));
  if (!slots) return nullptr;
  for (size_t i = from; i < capacity; ++i) {
    slots[i].context = static_cast<ModelContext*>(CtxHeap_Alloc(Ctx_BlockBytes()));
    if (!slots[i].context) {
      // Slot i got no block, so the range ends just before it.
      FreeArray(slots, from, i);
      return nullptr;
    }
  }
  return slots;
}

// Runs a whole selection under one hold of the instance lock: find the slot, load its model, and
// release the slot when no model came of it. Both find and an adoption inside Ctx_LoadModel take
// the lock again, which works only because it is reentrant.
template <typename Find>
int32_t Select(Find find) {
  Inst_Lock();
  ModelInstanceSlot* slot = find();
  ModelContext* ctx = slot->context;
  const bool fallback = slot == &g_fallback;
  // The name has to be in the context before the load, because Ctx_LoadModel loads nothing for a
  // context with an empty name.
  if (ctx) memcpy(ctx->instanceName, slot->wideName, sizeof ctx->instanceName);
  int32_t result = Ctx_LoadModel(fallback ? nullptr : ctx);
  // A nested selection may have grown the table; find the slot again by its
  // context, which never moves.
  slot = fallback ? &g_fallback : SlotOfContext(ctx);
  // The result alone is not enough: Ctx_LoadModel also answers 1 for a context without a name, so
  // modelLoaded decides.
  if (result && ctx && ctx->modelLoaded) {
    slot->loaded = 1;
  } else {
    // This empties the names as well, which lets Inst_FindOrCreate hand the slot out again.
    Ctx_Release(slot);
    slot->loaded = 0;
  }
  // Read before unlocking, since another thread may then grow the table and free the array this
  // slot lies in.
  int32_t loaded = slot->loaded;
  Inst_Unlock();
  return loaded;
}

}  // namespace

size_t Inst_Capacity() { return g_table.capacity; }
size_t Inst_Count() { return g_table.count; }
ModelInstanceSlot* Inst_FallbackSlot() { return &g_fallback; }

// Answers 1 even if the table could not be allocated; lookups then give the fallback slot.
int32_t Module_OnAttachDetach(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    Inst_CreateTable();
    Module_SetInstance(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    Inst_DestroyTable();
  }
  return 1;
}

// A second call keeps the existing table and answers 1.
int32_t Inst_CreateTable() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // Bound before the array is allocated, so the fallback slot has its context even when memory
  // runs out.
  g_fallback.context = Ctx_Static();
  if (g_table.slots) return 1;
  g_table.capacity = kInitialCapacity;
  g_table.count = 0;
  g_table.slots = NewArray(kInitialCapacity, 0);
  return g_table.slots ? 1 : 0;
}

void Inst_DestroyTable() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (g_table.slots) {
    // Only counted slots can hold an initialised context. The ones above own a bare block, which
    // FreeArray returns together with the others.
    for (size_t i = 0; i < g_table.count; ++i) Ctx_ReleaseBeforeFree(&g_table.slots[i]);
    FreeArray(g_table.slots, 0, g_table.capacity);
    g_table.slots = nullptr;
  }
  // The blocks are gone: this thread reads the static context again.
  Ctx_SetCurrent(nullptr);
  g_table.capacity = kInitialCapacity;
  g_table.count = 0;
}

// Adds four slots, so the capacity goes 2, 6, 10. Context blocks keep their addresses but slots
// move, so a slot pointer taken earlier is invalid after a successful call. On failure the table
// is unchanged.
int32_t Inst_GrowTable() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!g_table.slots) return 0;
  const size_t capacity = g_table.capacity + kGrowBy;
  ModelInstanceSlot* slots = NewArray(capacity, g_table.capacity);
  if (!slots) return 0;
  memcpy(static_cast<void*>(slots), g_table.slots, g_table.capacity * sizeof(ModelInstanceSlot));
  // Only the old array is freed: the copy above handed its context blocks over to the new one.
  CtxHeap_Free(g_table.slots);
  g_table.slots = slots;
  g_table.capacity = capacity;
  return 1;
}

// Stores the name in both forms and fills the context with defaults. The context must be zeroed or
// released beforehand, because Ctx_InitDefaults sets new table pointers without freeing old ones.
int32_t Inst_InitSlotW(ModelInstanceSlot* slot, const char16_t* name) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // At most 63 characters are taken, so the last element stays zero and ends the name.
  size_t n = WideLen(name, kNameChars - 1);
  memset(slot->wideName, 0, sizeof slot->wideName);
  memset(slot->ansiName, 0, sizeof slot->ansiName);
  for (size_t i = 0; i < n; ++i) {
    slot->wideName[i] = name[i];
    slot->ansiName[i] = WideToAnsi(name[i]);
  }
  if (!Ctx_InitDefaults(slot)) {
    Ctx_Release(slot);
    return 0;
  }
  return 1;
}

// Works like Inst_InitSlotW from the ANSI side. Each byte becomes one wide character, so both
// names have the same length.
int32_t Inst_InitSlotA(ModelInstanceSlot* slot, const char* name) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  size_t n = strnlen(name, kNameChars - 1);
  memset(slot->wideName, 0, sizeof slot->wideName);
  memset(slot->ansiName, 0, sizeof slot->ansiName);
  for (size_t i = 0; i < n; ++i) {
    slot->ansiName[i] = name[i];
    slot->wideName[i] = AnsiToWide(static_cast<unsigned char>(name[i]));
  }
  if (!Ctx_InitDefaults(slot)) {
    Ctx_Release(slot);
    return 0;
  }
  return 1;
}

// Looks for the name first, then for a free slot, and only then appends one. A missing table, an
// empty name or a failed step gives the fallback slot, never null. The pointer holds only until
// the table grows, so a caller that keeps using it should hold the instance lock.
ModelInstanceSlot* Inst_FindOrCreate(int32_t wide, const void* name) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!g_table.slots || !name) return &g_fallback;
  const auto* wname = static_cast<const char16_t*>(name);
  const auto* aname = static_cast<const char*>(name);
  if (wide ? !wname[0] : !aname[0]) return &g_fallback;

  // Names are compared as they are stored: cut to 63 characters.
  char16_t wkey[kNameChars] = {};
  char akey[kNameChars] = {};
  if (wide)
    memcpy(wkey, wname, WideLen(wname, kNameChars - 1) * sizeof(char16_t));
  else
    memcpy(akey, aname, strnlen(aname, kNameChars - 1));

  auto init = [&](ModelInstanceSlot* s) { return wide ? Inst_InitSlotW(s, wkey) : Inst_InitSlotA(s, akey); };

  for (size_t i = 0; i < g_table.count; ++i) {
    ModelInstanceSlot& s = g_table.slots[i];
    if (wide ? !SameWide(s.wideName, wkey) : !SameAnsi(s.ansiName, akey)) continue;
    if (s.loaded) return &s;
    // The slot may still own tables from an earlier initialisation, which init would overwrite
    // without freeing.
    Ctx_Release(&s);
    return init(&s) ? &s : &g_fallback;
  }
  // A slot released by a failed load is taken again before the table grows,
  // so retrying a model that cannot load does not make the table grow.
  for (size_t i = 0; i < g_table.count; ++i) {
    ModelInstanceSlot& s = g_table.slots[i];
    if (SlotIsFree(s)) return init(&s) ? &s : &g_fallback;
  }
  const size_t index = g_table.count;
  // With count 2 and capacity 2 the table grows to 6, and index 2 is then valid. The slot's
  // address is taken only afterwards, from the new array.
  if (index >= g_table.capacity && !Inst_GrowTable()) return &g_fallback;
  ModelInstanceSlot* s = &g_table.slots[index];
  if (!init(s)) return &g_fallback;
  // Counted only after a successful init, so a failed one leaves the slot outside the table's used
  // part.
  g_table.count = index + 1;
  return s;
}

bool Inst_PrinterHardwareId(HANDLE printer, char16_t (&name)[64]) {
  static_assert(kNameChars == 64);
  memset(name, 0, sizeof name);
  if (!printer) return false;
  char16_t data[kNameChars] = {};
  DWORD type = 0, needed = 0;
  // An empty value also counts as an answer: the driver is not asked, and Inst_FindOrCreate turns
  // the empty name into the fallback slot.
  if (GetPrinterDataExW(printer, u"PnPData", u"HardwareID", &type, reinterpret_cast<LPBYTE>(data), sizeof data,
                        &needed) == ERROR_SUCCESS) {
    // Whatever its type, the value is a text up to its first terminator.
    size_t n = WideLen(data, kNameChars - 1);
    memcpy(name, data, n * sizeof(char16_t));
    return true;
  }
  // Most driver records fit a buffer on the stack: one call answers them;
  // a larger record is asked for again into a block of its size.
  alignas(DRIVER_INFO_6W) BYTE local[4096];
  BYTE* buffer = local;
  needed = 0;
  BOOL ok = GetPrinterDriverW(printer, nullptr, 6, local, sizeof local, &needed);
  // Only a buffer that was too small is worth a second call; after another failure ok stays false
  // and no name is given.
  if (!ok && needed > sizeof local) {
    buffer = static_cast<BYTE*>(CtxHeap_Alloc(needed));
    ok = buffer && GetPrinterDriverW(printer, nullptr, 6, buffer, needed, &needed);
  }
  bool have = false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_6W*>(buffer);
  // Testing ok first also covers a failed allocation, where info is null.
  if (ok && info->pszHardwareID) {
    size_t n = WideLen(info->pszHardwareID, kNameChars);
    // A longer id is refused and not cut: WideLen stops at 64 for it, which fails this test.
    if (n < kNameChars) {
      memcpy(name, info->pszHardwareID, n * sizeof(char16_t));
      have = true;
    }
  }
  // The id lies inside the buffer, so it is copied out before this point.
  if (buffer != local) CtxHeap_Free(buffer);
  return have;
}

ModelInstanceSlot* Inst_FindByPrinterHandle(HANDLE printer) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  char16_t name[kNameChars] = {};
  if (!Inst_PrinterHardwareId(printer, name)) return &g_fallback;
  return Inst_FindOrCreate(1, name);
}

ModelInstanceSlot* Inst_FindByPrinterName(int32_t wide, const void* printerName) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (!printerName) return &g_fallback;
  // Printer names are opened by their wide form; an ANSI name is converted
  // with the ANSI code page.
  std::u16string wname;
  if (wide) {
    wname = static_cast<const char16_t*>(printerName);
  } else {
    for (const char* p = static_cast<const char*>(printerName); *p; ++p)
      wname.push_back(AnsiToWide(static_cast<unsigned char>(*p)));
  }
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  // Full access is commonly refused to ordinary users, so the second try asks for default access.
  if (!OpenPrinterW(wname.data(), &printer, &defaults) && !OpenPrinterW(wname.data(), &printer, nullptr))
    return &g_fallback;
  ModelInstanceSlot* slot = Inst_FindByPrinterHandle(printer);
  ClosePrinter(printer);
  return slot;
}

int32_t Inst_SelectByPrinterHandle(HANDLE printer) {
  return Select([&] { return Inst_FindByPrinterHandle(printer); });
}

int32_t Inst_SelectByPrinterName(int32_t wide, const void* printerName) {
  return Select([&] { return Inst_FindByPrinterName(wide, printerName); });
}

int32_t Inst_SelectByDriverName(int32_t wide, const void* name) {
  return Select([&] { return Inst_FindOrCreate(wide, name); });
}

// The hooks are copied. A context takes the unload hook when it passes through Ctx_LoadModel, so
// one loaded earlier keeps its old teardown until then.
void Inst_SetModelLoader(const ModelLoaderHooks& hooks) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  g_hooks = hooks;
}

// A context is made current and loaded. Null asks the siblings for a name and selects that model
// instead; when none answers, or during an adoption, the thread's current context stays as it was
// and the steps below apply to it.
int32_t Ctx_LoadModel(ModelContext* ctx) {
  if (ctx) {
    Ctx_SetCurrent(ctx);
  } else if (!Adopting()) {
    char16_t name[kNameChars] = {};
    if (Ctx_GetDriverNameFromSiblings(name, kNameChars)) {
      SetAdopting(true);
      int32_t result = Inst_SelectByDriverName(1, name);
      SetAdopting(false);
      return result;
    }
  }
  ModelContext* current = Ctx_Current();
  // The static context never loads a model and never gets a teardown.
  if (!Ctx_IsStatic(current)) current->teardown = g_hooks.unload;
  if (current->modelLoaded || !current->instanceName[0]) return 1;
  return g_hooks.load ? g_hooks.load(current) : 0;
}

// The buffer ends with a terminator only if the name is shorter than the space: capacity 4 and a
// five-character name give four characters and no zero.
void Ctx_CopyDriverName(char16_t* buffer, size_t capacity) {
  if (!buffer) return;
  const char16_t* name = Ctx_Current()->instanceName;
  const size_t n = capacity < kNameChars ? capacity : kNameChars;
  size_t i = 0;
  for (; i < n && name[i]; ++i) buffer[i] = name[i];
  for (; i < n; ++i) buffer[i] = u'\0';
}

// The array is kept by pointer, so it and its names must live as long as they are in use. Null
// restores the default list.
void Inst_SetSiblings(const char16_t* const* fileNames, size_t count) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  g_siblings = fileNames ? fileNames : kDefaultSiblings;
  g_siblingCount = fileNames ? count : std::size(kDefaultSiblings);
}

int32_t Ctx_GetDriverNameFromSiblings(char16_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  typedef char16_t* (*CopyDriverNameFn)(char16_t*, size_t);
  for (size_t i = 0; i < g_siblingCount; ++i) {
    HMODULE module = GetModuleHandleW(g_siblings[i]);  // only when already loaded
    if (!module) continue;
    auto copy = reinterpret_cast<CopyDriverNameFn>(reinterpret_cast<void*>(GetProcAddress(module, "CopyDriverName")));
    if (!copy) continue;
    // Cleared for each sibling, so that one that writes nothing is not credited with an earlier
    // content.
    buffer[0] = u'\0';
    copy(buffer, capacity);
    // The sibling may fill the whole buffer without ending the name.
    buffer[capacity - 1] = u'\0';
    if (buffer[0]) return 1;
  }
  return 0;
}

// Compares the whole keyword with case. A null or unknown keyword answers 0, the same as one that
// is switched off.
int IsUITypeEnabled(const char* keyword) {
  struct UiType {
    const char* keyword;
    int on;
  };
  static constexpr UiType kUiTypes[] = {
      {"_PRP_QUALTY_MFP_C", 1},     {"_PRP_QUALTY_MFP_M", 0},      {"_PRP_QUALTY_PRN_C", 0},
      {"_PRP_QUALTY_PRN_M", 0},     {"_PRP_QUALTY_DISABLE", 0},    {"_DLG_USRSET_TYPE1", 0},
      {"_DLG_USRSET_TYPE2", 1},     {"_DLG_USRSET_DISABLE", 0},    {"_DLG_IMGSHIFT_TYPE1", 0},
      {"_DLG_IMGSHIFT_TYPE2", 0},   {"_DLG_IMGSHIFT_TYPE3", 1},    {"_DLG_IMGSHIFT_DISABLE", 0},
      {"_PRP_FINISHER_TYPE1", 0},   {"_PRP_FINISHER_TYPE2", 1},    {"_PRP_FINISHER_POD", 0},
      {"_PRP_FINISHER_DISABLE", 0}, {"_PRP_COVER_TYPE1", 0},       {"_PRP_COVER_TYPE2", 1},
      {"_PRP_COVER_TYPE3", 0},      {"_PRP_COVER_DISABLE", 0},     {"_DLG_HDRFTR_TYPE1", 0},
      {"_DLG_HDRFTR_TYPE2", 0},     {"_DLG_HDRFTR_TYPE3", 1},      {"_DLG_HDRFTR_DISABLE", 0},
      {"_DLG_CLRADJ_TYPE2", 1},     {"_PRP_CONFIG_TYPE1", 0},      {"_PRP_CONFIG_TYPE2", 1},
      {"_PRP_CONFIG_TYPE2_POD", 0}, {"_PRP_CONFIG_DISABLE", 0},    {"_DLG_PERPAGE_TYPE1", 1},
      {"_DLG_PERPAGE_TYPE2", 0},    {"_DLG_PERPAGE_DISABLE", 0},   {"_PRP_SYNCMP_TYPE1", 1},
      {"_PRP_SYNCMP_TYPE2", 0},     {"_PRP_SYNCMP_DISABLE", 0},    {"OTHERTAB_ENABLE", 1},
      {"OTHERTAB_POD_ENABLE", 0},   {"BASIC_POD_ENABLE", 0},       {"LAYOUT_POD_ENABLE", 0},
      {"WMRKOVERLAY_POD_ENABLE", 0}, {"QUALTY_TYPE_POD_ENABLE", 0},
  };
  // Adding or removing a row requires changing this number too.
  static_assert(std::size(kUiTypes) == 41);
  if (!keyword) return 0;
  for (const UiType& t : kUiTypes)
    if (strcmp(t.keyword, keyword) == 0) return t.on;
  return 0;
}
