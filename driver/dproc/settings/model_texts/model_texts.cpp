// Result-message texts per model and the version texts of the model files.
#include "model_texts/model_texts.h"

#include <cstring>
#include <map>
#include <mutex>

#include "context/instances.h"
#include "context/model_context.h"
#include "features/vocabulary.h"
#include "heapapi.h"
#include "libloaderapi.h"
#include "lookup_misses/lookup_misses.h"
#include "qmd/qmd_whole.h"
#include "stringapiset.h"

namespace {

// Order decides the result: Rlva_MessageText takes the first row that matches. Rows by code come
// before rows by detail name, so code 0 leads to message 420 whatever the detail says. Of the four
// rows with flags 0 the first, 422, takes every result left over; the three after it are reached
// through their numbers only. A number may stand in several rows, as 424 and 431 do.
constexpr RlvaErrorMessageRow kRlvaRows[kRlvaMessageRows] = {
    {1, 0, "", 420, nullptr},
    {1, 1, "", 424, nullptr},
    {1, 6, "", 424, nullptr},
    {2, 0, "AuthIllegalAccount", 425, nullptr},
    {2, 0, "AuthAccessDenied", 426, nullptr},
    {2, 0, "AuthIllegalPassword", 427, nullptr},
    {2, 0, "AuthServerSettingError", 428, nullptr},
    {2, 0, "AuthDnsServerError", 429, nullptr},
    {2, 0, "AuthServerNotFound", 430, nullptr},
    {2, 0, "AuthServerAuthFailure", 431, nullptr},
    {2, 0, "AuthServerBusy", 433, nullptr},
    {2, 0, "AuthServerError", 431, nullptr},
    {2, 0, "AuthNotAllowedAuthSetting", 434, nullptr},
    {2, 0, "AuthNotFoundTrack", 435, nullptr},
    {2, 0, "AuthAccessDeniedTrack", 436, nullptr},
    {2, 0, "AuthIllegalPasswordTrack", 437, nullptr},
    {2, 0, "AuthNotAllowedFunctionTrack", 424, nullptr},
    {2, 0, "AuthServerErrorTrack", 424, nullptr},
    {0, 0, "", 422, nullptr},
    {0, 0, "", 8, nullptr},
    {0, 0, "", 442, nullptr},
    {0, 0, "", 350, nullptr},
};

// Single sign-on results: 1 asks whether to type the user information
// instead, 2 tells of its own, any other says the printer did not take it.
constexpr PrintStartMessageRow kPrintStartRows[kPrintStartMessageRows] = {
    {3, 1, 448, nullptr}, {1, 2, 287, nullptr}, {0, 0, 424, nullptr}};

// Copy this only while its texts are null, as in the built-in tables. The text pointers own their
// blocks and a copy would share them, so FreeAll on both would free each block twice.
struct MessageTables {
  RlvaErrorMessageRow rlva[kRlvaMessageRows];
  PrintStartMessageRow printStart[kPrintStartMessageRows];
};

// The tables of each model context that has loaded its texts.
std::mutex g_lock;
// Callers hold g_lock. The context's address is the key, so an entry has to go before its
// context's memory is given back; otherwise a new context at the same address would find the old
// texts.
std::map<const ModelContext*, MessageTables>& Tables() {
  static std::map<const ModelContext*, MessageTables> tables;
  return tables;
}
// Both the starting value of a new entry and the answer for a context without one. Its texts stay
// null because loading works on the copy in the map.
const MessageTables& Builtin() {
  static const MessageTables t = [] {
    MessageTables b{};
    std::memcpy(b.rlva, kRlvaRows, sizeof b.rlva);
    std::memcpy(b.printStart, kPrintStartRows, sizeof b.printStart);
    return b;
  }();
  return t;
}

// A row keeps just the locked pointer, so the handle needed for unlocking and freeing is asked
// back from it. Setting the pointer to null makes a second call harmless.
void FreeText(WCHAR*& text) {
  if (!text) return;
  HGLOBAL h = GlobalHandle(text);
  GlobalUnlock(h);
  GlobalFree(h);
  text = nullptr;
}

void FreeAll(MessageTables& t) {
  for (auto& r : t.rlva) FreeText(r.text);
  for (auto& r : t.printStart) FreeText(r.text);
}

// A zero-filled, locked block of 290 units holding the item's text.
WCHAR* TextBlock(QmdFile* file, DWORD textW) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kMessageTextUnits * sizeof(WCHAR));
  if (!h) return nullptr;
  auto* text = static_cast<WCHAR*>(GlobalLock(h));
  if (!text) {
    GlobalFree(h);
    return nullptr;
  }
  // An item without text still gets a block, which stays empty. That is why the lookups test the
  // first character as well as the pointer.
  if (textW) Qmd_ReadTextW(file, textW, text, kMessageTextUnits);
  // The two characters backslash and n become a space and a line feed, so the length stays the
  // same and nothing has to move. The bound keeps text[i + 1] inside the block.
  for (DWORD i = 0; i + 1 < kMessageTextUnits && text[i]; ++i)
    if (text[i] == u'\\' && text[i + 1] == u'n') text[i] = u' ', text[i + 1] = u'\n';
  return text;
}

// The new block is made before the old one is freed, so a failure leaves the row as it was. When
// two items carry the same number, the later one replaces the text of the earlier.
template <typename Row>
bool Store(Row& row, QmdFile* file, DWORD textW) {
  WCHAR* text = TextBlock(file, textW);
  if (!text) return false;
  FreeText(row.text);
  row.text = text;
  return true;
}

}  // namespace

int Qmd_LoadMessageStrFor(ModelContext* ctx, QmdFile* file) {
  if (!ctx) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Tables().find(ctx);
  // A context loaded before keeps its entry, so rows whose number the new file lacks hold their
  // earlier text.
  if (it == Tables().end()) it = Tables().emplace(ctx, Builtin()).first;
  MessageTables& t = it->second;
  const DWORD node = file ? Qmd_FindNode(file, "MessageStr") : 0;
  QmdNodeHeader h{};
  // The header's content is not used; reading it only proves that the node can be walked. Without
  // the node the context loses its earlier texts too and falls back to the built-in rows.
  if (!node || !Qmd_ReadNodeHeader(file, node, &h)) {
    FreeAll(t);
    Tables().erase(it);
    return 0;
  }
  // Written only when a row's number matches, because && skips the assignment otherwise. It
  // therefore stays true for items that no row wants and turns false only when memory runs out.
  bool ok = true;
  Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem& item) {
    CHAR key[128] = {};
    if (item.key) Qmd_ReadTextA(file, item.key, key, sizeof key);
    const LONG number = Qmd_FirstNumber(key);
    // The search goes on after a match, since each row with the number needs a block of its own.
    // An item numbered 424 fills four rows here and one in the print-start table, five blocks in
    // all.
    for (auto& r : t.rlva)
      if (r.number == number && !(ok = Store(r, file, item.textW))) return false;
    for (auto& r : t.printStart)
      if (static_cast<LONG>(r.number) == number && !(ok = Store(r, file, item.textW))) return false;
    return true;
  });
  // A half-filled table is not kept: the entry goes with all its texts, those of an earlier load
  // included.
  if (!ok) {
    FreeAll(t);
    Tables().erase(it);
    return 0;
  }
  return 1;
}

int Qmd_LoadMessageStr(QmdFile* file) { return Qmd_LoadMessageStrFor(Ctx_Current(), file); }

void Qmd_FreeMessageStrFor(ModelContext* ctx) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Tables().find(ctx);
  if (it == Tables().end()) return;
  FreeAll(it->second);
  Tables().erase(it);
}

void Qmd_FreeMessageStr() { Qmd_FreeMessageStrFor(Ctx_Current()); }

// The rows are read after the lock is released, so they and their texts hold only until this
// context is loaded again or freed. Work on other contexts does not move them, as map entries keep
// their place.
const RlvaErrorMessageRow* Rlva_MessageRows(ModelContext* ctx) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Tables().find(ctx);
  return it == Tables().end() ? Builtin().rlva : it->second.rlva;
}

const PrintStartMessageRow* PrintStart_MessageRows(ModelContext* ctx) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = Tables().find(ctx);
  return it == Tables().end() ? Builtin().printStart : it->second.printStart;
}

const WCHAR* Rlva_MessageTextByNumber(ModelContext* ctx, int32_t number, const CodePlace& where) {
  const RlvaErrorMessageRow* rows = Rlva_MessageRows(ctx);
  // Rows with a null or empty text are passed over. The result is never null; a number without
  // text gives an empty string after the miss is noted.
  for (int i = 0; i < kRlvaMessageRows; ++i)
    if (rows[i].number == number && rows[i].text && rows[i].text[0]) return rows[i].text;
  Lookup_MissNumber("MessageStr", number, where);
  return u"";
}

const WCHAR* Rlva_MessageText(ModelContext* ctx, int32_t code, const char* detail) {
  const RlvaErrorMessageRow* rows = Rlva_MessageRows(ctx);
  for (int i = 0; i < kRlvaMessageRows; ++i) {
    // For example, code 99 with "authserverbusy" passes the three code rows and stops at message
    // 433. A null or empty detail cannot match a name row, so code 99 alone ends at 422.
    const RlvaErrorMessageRow& r = rows[i];
    // A row without match flags takes every result: the last rows give the
    // message of a result no earlier row names.
    const bool match = r.flags == 0 || (r.flags == 1 && r.code == code) ||
                       (r.flags == 2 && detail && detail[0] && Keyword_EqualsNoCase(r.detail, detail));
    if (!match) continue;
    if (r.text && r.text[0]) return r.text;
    // The model lacks the row's own text: the general one stands in.
    Lookup_MissNumber("MessageStr", r.number);
    return Rlva_MessageTextByNumber(ctx, 424);
  }
  return Rlva_MessageTextByNumber(ctx, 424);
}

// ---------------------------------------------------------------------------
// Version texts.

namespace {

constexpr DWORD kVersionUnits = 32;
WCHAR g_versions[kVersionTextCount][kVersionUnits];
// In the order of the VersionText enum: the fifth is the constraint version, the last the driver
// version.
const char16_t* const kBuiltinVersions[kVersionTextCount] = {u"6", u"6", u"6", u"6", u"5", u"1.2.6"};
std::once_flag g_versionInit;

// Each loader calls this before it writes, so the one-time reset cannot wipe a text already
// loaded. Qmd_ResetVersionTexts must not call it in turn, since it runs inside the call_once.
void InitVersions() {
  std::call_once(g_versionInit, [] { Qmd_ResetVersionTexts(); });
}

void SetBuiltin(int i) {
  // The copy below brings no terminator and relies on these zeros. Without them "12" reset to "6"
  // would read "62".
  std::memset(g_versions[i], 0, sizeof g_versions[i]);
  for (int k = 0; kBuiltinVersions[i][k]; ++k) g_versions[i][k] = kBuiltinVersions[i][k];
}

// Reads the versions named by `keys` from a node's items.
template <typename Walk>
void ReadVersions(QmdFile* file, Walk walk, const char* const* keys, const VersionText* targets, int n) {
  InitVersions();
  // The caller's walk hides which kind of node is read, so old and new layouts share this visitor.
  // Versions whose key does not turn up keep their value; of two items with the same key the later
  // wins.
  walk([&](DWORD, DWORD, const QmdItem& item) {
    CHAR key[260];
    Qmd_ReadStringA(file, item.key, key, sizeof key);
    for (int i = 0; i < n; ++i) {
      if (!Keyword_EqualsNoCase(key, keys[i])) continue;
      WCHAR* text = g_versions[targets[i]];
      std::memset(text, 0, kVersionUnits * sizeof(WCHAR));
      Qmd_ReadStringW(file, item.textW, text, kVersionUnits);
    }
    return true;
  });
}

// The file `name` in the folder of `module`.
bool BesideModule(HMODULE module, const char16_t* name, WCHAR (&path)[MAX_PATH]) {
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  // A result of MAX_PATH means that the path was cut off, so it cannot be used.
  if (n == 0 || n >= MAX_PATH) return false;
  // Keeps the last separator: for C:\drv\a.dll the cut is 7, and the name goes right behind
  // C:\drv\.
  DWORD cut = n;
  while (cut > 0 && path[cut - 1] != u'\\' && path[cut - 1] != u'/') --cut;
  size_t len = 0;
  while (name[len]) ++len;
  if (cut + len + 1 > MAX_PATH) return false;
  std::memcpy(path + cut, name, (len + 1) * sizeof(WCHAR));
  return true;
}

const char16_t* CurrentKey() { return Ctx_Current() ? Ctx_Current()->instanceName : u""; }

}  // namespace

const WCHAR* Qmd_VersionText(VersionText which) {
  InitVersions();
  // The pointer leads to the live buffer, so a later load or reset changes the text behind it.
  return which >= 0 && which < kVersionTextCount ? g_versions[which] : u"";
}

void Qmd_ResetVersionTexts() {
  for (int i = 0; i < kVersionTextCount; ++i) SetBuiltin(i);
}

void Qmd_LoadVersionInfo(QmdFile* file) {
  if (!file) return;
  const DWORD node = Qmd_FindNode(file, "Version");
  if (!node) return;
  static const char* const keys[] = {"Ver_Basic", "Ver_UISetup", "Ver_Localize"};
  // Runs parallel to keys: the text of keys[i] goes to targets[i], and the count passed below must
  // fit both.
  static const VersionText targets[] = {kVerBasic, kVerUISetup, kVerLocalize};
  ReadVersions(file, [&](auto visit) { Qmd_WalkItems(file, node, visit); }, keys, targets, 3);
}

void Qmd_LoadCommandVersionFrom(QmdFile* file) {
  if (!file) return;
  const DWORD node = Qmd_FindOldNode(file, "Version");
  if (!node) return;
  static const char* const keys[] = {"Ver_Command"};
  static const VersionText targets[] = {kVerCommand};
  ReadVersions(file, [&](auto visit) { Qmd_WalkOldItems(file, node, visit); }, keys, targets, 1);
}

void Qmd_LoadDriverVersionFrom(QmdFile* file) {
  if (!file) return;
  const DWORD node = Qmd_FindNode(file, "Version");
  if (!node) return;
  static const char* const keys[] = {"Ver_driver"};
  static const VersionText targets[] = {kVerDriver};
  ReadVersions(file, [&](auto visit) { Qmd_WalkItems(file, node, visit); }, keys, targets, 1);
}

void Qmd_LoadCommandVersion(HMODULE module) {
  WCHAR path[MAX_PATH];
  if (!BesideModule(module, u"VORDEX_M.QMD", path)) return;
  // Only its version is read here: a damaged file is noted, and the version
  // stays as it is (the job's own reader of the file refuses it).
  QmdFile* file = Qmd_OpenWhole(path, CurrentKey(), QmdShape::kOldNodes, nullptr, DamageKind::kWithout);
  Qmd_LoadCommandVersionFrom(file);
  Qmd_Close(file);
}

void Qmd_LoadDriverVersion(HMODULE module) {
  WCHAR path[MAX_PATH];
  if (!BesideModule(module, u"VORDEX__.QMD", path)) return;
  // A damaged file is noted, and the version stays as it is, as without it.
  QmdFile* file = Qmd_OpenWhole(path, CurrentKey(), QmdShape::kNodes, nullptr, DamageKind::kWithout);
  Qmd_LoadDriverVersionFrom(file);
  Qmd_Close(file);
}

void Qmd_TakeCstVersion(const void* constraintHeader, size_t headerBytes) {
  // The tag lies in bytes 48 to 111 and the version starts at 112, so at least one version byte
  // must be there. This check also keeps both subtractions below from wrapping around.
  if (!constraintHeader || headerBytes < 112 + 1) return;
  const char* h = static_cast<const char*>(constraintHeader);
  char tag[65] = {};
  std::memcpy(tag, h + 48, std::min<size_t>(64, headerBytes - 48));
  if (!Keyword_EqualsNoCase(tag, "Ver_Cst")) return;
  // One byte larger than the most that is copied, and zeroed, so the text ends even when the
  // header's field is full.
  char version[129] = {};
  std::memcpy(version, h + 112, std::min<size_t>(128, headerBytes - 112));
  version[kVersionUnits - 1] = 0;  // at most 31 characters
  InitVersions();
  WCHAR* text = g_versions[kVerConstraint];
  std::memset(text, 0, kVersionUnits * sizeof(WCHAR));
  MultiByteToWideChar(CP_ACP, 0, version, -1, text, kVersionUnits - 1);
  text[kVersionUnits - 1] = 0;
}
