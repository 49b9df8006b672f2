/*
 * Turns the entries of an INI section into changes of a printer's private DEVMODE part, its device
 * options and the per-user store. Both imports open a Session, list the section's keys, load the
 * DEVMODE, change the records in memory and write them back near the end, after the checksum is
 * set anew. The personal import skips a value that breaks a limit, goes on with the rest and
 * reports the refusal last. The fixed import also gathers its entries in a record that it stores
 * as printer data. A separate line-based reader serves the user password, while the other values
 * come through the Windows profile functions.
 */
#include "transfer/personal_info.h"

#include <errhandlingapi.h>
#include <fileapi.h>
#include <handleapi.h>
#include <stringapiset.h>
#include <winerror.h>
#include <winnls.h>
#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "features/vocabulary.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "edit_limits/edit_limits.h"
#include "model_defaults/model_defaults.h"
#include "records/prndev.h"
#include "transfer/transfer_session.h"
#include "cipher/cipher_keys.h"
#include "user_store/user_store.h"

using xfer::Session;

namespace {


WCHAR Upper(WCHAR c) { return (c >= 'a' && c <= 'z') ? static_cast<WCHAR>(c - 32) : c; }

// Folds ASCII letters alone, so accented letters must match exactly. The length test comes first
// because the loop indexes both texts by the length of `a`.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool IsBlank(WCHAR c) { return c == ' ' || c == '\t'; }

// `size` counts characters with the terminator: with 4, "abcdef" becomes "abc". A size of 0 writes
// nothing, not even the terminator.
void CopyCut(WCHAR* dst, DWORD size, std::u16string_view src) {
  if (!size) return;
  const size_t n = src.size() < size - 1 ? src.size() : size - 1;
  memcpy(dst, src.data(), n * sizeof(WCHAR));
  dst[n] = 0;
}

// The key names of a section, through the profile-string function with a
// buffer grown until the list fits.
bool KeyList(const WCHAR* section, const WCHAR* path, std::vector<std::u16string>* keys) {
  for (DWORD size = 260;; size += 260) {
    std::vector<WCHAR> buf;
    try {
      buf.assign(size, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    const DWORD got = GetPrivateProfileStringW(section, nullptr, u"", buf.data(), size, path);
    // A key list that does not fit is cut and answered as size - 2. With 260 that is 258, and 258
    // + 3 > 260 asks for a larger buffer; an answer of 257 is taken as complete. From 1 << 24
    // characters on, the list is taken as it is, which ends the loop.
    if (got + 3 > size && size < (1u << 24)) continue;
    // The names lie one after another, each with its terminator, and an empty name ends the list.
    // A missing section therefore gives no keys and still answers true.
    for (const WCHAR* p = buf.data(); *p; p += std::char_traits<char16_t>::length(p) + 1) keys->emplace_back(p);
    return true;
  }
}

// A missing key and an empty value both come back as an empty text. A value keeps at most 1023
// characters.
std::u16string Profile(const WCHAR* section, const std::u16string& key, const WCHAR* path) {
  std::vector<WCHAR> buf(1024, 0);
  GetPrivateProfileStringW(section, key.c_str(), u"", buf.data(), 1024, path);
  return std::u16string(buf.data());
}

BYTE* At(OEMDEV* dev, size_t offset) { return reinterpret_cast<BYTE*>(dev) + offset; }

// `bytes` is the size of the whole field, with the terminator: 162 bytes hold 80 characters.
// Clearing the field first removes the tail of a longer old text and leaves the terminator in
// place. `bytes` must be at least 2, or the subtraction wraps.
void PutText(OEMDEV* dev, size_t offset, size_t bytes, std::u16string_view text, size_t maxChars) {
  memset(At(dev, offset), 0, bytes);
  const size_t n = std::min({text.size(), maxChars, bytes / 2 - 1});
  memcpy(At(dev, offset), text.data(), n * 2);
}

SHORT GetShort(OEMDEV* dev, size_t offset) {
  SHORT v;
  memcpy(&v, At(dev, offset), 2);
  return v;
}

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted into the result; a failed conversion gives an empty string.
std::string Ansi(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool IEqA(const char* a, const char* b) { return Keyword_EqualsNoCase(a, b); }

// The order must match kKnownKeys, which is indexed by these values. kKnownCount stays last, since
// it sizes that table and the arrays of the import.
enum Known {
  kUserName, kUserKey, kSectionName, kSectionKey, kServer, kTree, kExpense, kExpensePass, kSecureId, kSecPass,
  kBoxFile, kBoxNum, kPublicUser, kInterimPublic, kUseLogin, kAuthEngine, kProxy, kKnownCount
};
const char16_t* const kKnownKeys[kKnownCount] = {
    u"QVUserName", u"QVUserKey", u"QVSectionName", u"QVSectionKey", u"ServerSetting", u"TreeDomainName",
    u"ExpenseCode", u"ExpenseCodePassword", u"SecurePrintId", u"SecPassword", u"BoxFileName", u"BoxNum",
    u"PublicUser", u"InterimPublicUser", u"UseDefaultLoginUserName", u"AuthUseEngine", u"UseOSProxySetting"};

}  // namespace

// ---- INI reader.

int IniFile_AddLine(IniTextFile* file, const WCHAR* text, size_t length) {
  try {
    file->lines.emplace_back(text, length);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int IniFile_Read(IniTextFile* file, const WCHAR* path, UINT codePage) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(h, nullptr);
  std::string bytes;
  bool ok = size != INVALID_FILE_SIZE && size > 0;
  if (ok) {
    bytes.resize(size);
    DWORD done = 0;
    while (ok && done < size) {
      DWORD got = 0;
      // A read that gives no bytes before `size` is reached counts as a failure; without that test
      // the loop would not end on a file that became shorter.
      ok = ReadFile(h, bytes.data() + done, size - done, &got, nullptr) && got > 0;
      done += got;
    }
  }
  CloseHandle(h);
  if (!ok) return 0;
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return 0;
  std::u16string text(n, u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  // The text ends at its first null character; whatever follows it in the file is dropped.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  size_t start = 0;
  // A lone LF or CR stays inside its line. The piece after the last CR LF is added as well, even
  // when empty: "a\r\nb\r\n" gives "a", "b" and an empty line.
  for (size_t pos; (pos = text.find(u"\r\n", start)) != std::u16string::npos; start = pos + 2)
    if (!IniFile_AddLine(file, text.data() + start, pos - start)) return 0;
  return IniFile_AddLine(file, text.data() + start, text.size() - start);
}

// A null `name` asks for a header of whatever name, as long as it is not empty. Blanks before the
// bracket are skipped, but those inside it count, so "[ A ]" is not section "A". Text after the
// closing bracket is ignored.
bool IniLine_IsSection(const IniTextLine& line, const WCHAR* name) {
  size_t i = 0;
  const std::u16string& t = line.text;
  while (i < t.size() && IsBlank(t[i])) ++i;
  if (i >= t.size() || t[i] != '[') return false;
  const size_t close = t.find(u']', i + 1);
  if (close == std::u16string::npos) return false;
  const std::u16string_view header(t.data() + i + 1, close - i - 1);
  return name ? EqualNoCase(header, name) : !header.empty();
}

bool IniLine_IsComment(const IniTextLine& line) {
  size_t i = 0;
  while (i < line.text.size() && IsBlank(line.text[i])) ++i;
  return i < line.text.size() && line.text[i] == ';';
}

// The first equals sign divides the line, so "a=b=c" gives key "a" and value "b=c". Blanks around
// both parts are dropped, and each is cut to its buffer. The key may come out empty.
bool IniLine_SplitKeyValue(const IniTextLine& line, WCHAR* key, DWORD keySize, WCHAR* value, DWORD valueSize) {
  const std::u16string& t = line.text;
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  const size_t eq = t.find(u'=', i);
  if (eq == std::u16string::npos) return false;
  size_t kend = eq;
  while (kend > i && IsBlank(t[kend - 1])) --kend;
  size_t vb = eq + 1, ve = t.size();
  while (vb < ve && IsBlank(t[vb])) ++vb;
  while (ve > vb && IsBlank(t[ve - 1])) --ve;
  std::u16string_view v(t.data() + vb, ve - vb);
  // One pair of quotes is removed, which keeps blanks inside it. A value that is a single quote
  // character is its own front and back, hence the size test; it becomes empty.
  if (!v.empty() && v.front() == '"' && v.back() == '"') v = v.size() >= 2 ? v.substr(1, v.size() - 2) : v.substr(1);
  CopyCut(key, keySize, std::u16string_view(t.data() + i, kend - i));
  CopyCut(value, valueSize, v);
  return true;
}

long IniFile_FindSection(const IniTextFile* file, const WCHAR* section) {
  for (size_t i = 0; i < file->lines.size(); ++i)
    if (IniLine_IsSection(file->lines[i], section)) return static_cast<long>(i);
  return -1;
}

bool IniFile_FindKey(const IniTextFile* file, long header, const WCHAR* key, WCHAR* buffer, DWORD size) {
  // Starts on the line below the header, so `header` must be an index that IniFile_FindSection
  // found. An empty line has no equals sign and ends the search too, hiding the keys below it.
  for (size_t i = static_cast<size_t>(header) + 1; i < file->lines.size(); ++i) {
    const IniTextLine& line = file->lines[i];
    WCHAR k[260], v[260];
    if (IniLine_IsSection(line, nullptr) || IniLine_IsComment(line) || !IniLine_SplitKeyValue(line, k, 260, v, 260))
      return false;
    if (EqualNoCase(k, key)) {
      CopyCut(buffer, size, v);
      return true;
    }
  }
  return false;
}

DWORD IniFile_GetValue(const IniTextFile* file, const WCHAR* section, const WCHAR* key, const WCHAR* dflt,
                       WCHAR* buffer, DWORD size) {
  const long header = IniFile_FindSection(file, section);
  if (header < 0 || !size) return 0;
  if (!IniFile_FindKey(file, header, key, buffer, size)) CopyCut(buffer, size, dflt ? dflt : u"");
  return static_cast<DWORD>(std::char_traits<char16_t>::length(buffer));
}

int ZUDEROV_CheckInputLimit(const char* fieldName, const WCHAR* text, int maxChars) {
  return TBLimit_CheckString(fieldName, text, maxChars);
}

// ---- Personal data.

int ZUDEROV_PersonalInfoImport_Impl(const char* printerName, const char* path) {
  Session s;
  if (!s.Names(printerName, path)) return kXferCannotOpen;
  std::vector<std::u16string> keys;
  if (!KeyList(u"PersonalInfo", s.path, &keys)) return kXferNoMemory;
  // A file key stands for every known key it begins (ASCII case ignored).
  bool present[kKnownCount] = {};
  std::u16string fileKey[kKnownCount];
  for (int k = 0; k < kKnownCount; ++k)
    for (const std::u16string& f : keys) {
      const std::u16string_view known = kKnownKeys[k];
      // A shortened file key can serve several known keys: "QVUser" stands for both QVUserName and
      // QVUserKey. Among file keys that match the same known key, the first in file order wins. A
      // file key longer than the known one never matches.
      if (!f.empty() && f.size() <= known.size() && EqualNoCase(known.substr(0, f.size()), f)) {
        present[k] = true;
        fileKey[k] = f;
        break;
      }
    }
  // Full access is tried first and `full` records that it was granted; the import gives up only
  // when the lesser access fails too.
  if (s.Open(PRINTER_ALL_ACCESS))
    s.full = true;
  else if (!s.Open(0))
    return kXferCannotOpen;
  if (int r = s.DevMode()) return r;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  OEMDEV* dev = s.oem;
  bool refused = false;
  // An absent key and an empty value look the same to the callers, which then leave the field
  // alone. A file can thus replace a text but not clear it.
  auto value = [&](Known k) { return present[k] ? Profile(u"PersonalInfo", fileKey[k], s.path) : std::u16string(); };
  // A text over its limit only sets `refused`: its field keeps the old value, the other values are
  // still imported, and the result is kXferInputLimit if storing succeeds.
  auto limit = [&](const char* field, const std::u16string& v, int max) {
    if (TBLimit_CheckString(field, v.c_str(), max)) return true;
    refused = true;
    return false;
  };
  auto password = [&](size_t offset, size_t bytes, size_t lengthOffset, const std::u16string& v) {
    if (!Xfer_PutPassword(s.handle, dev, offset, bytes, lengthOffset, v)) refused = true;
  };

  // Goes to the user store at once, not into `dev`, so it stays written even when a later step
  // fails. The comparison is exact: "on" stores 0.
  if (std::u16string v = value(kAuthEngine); !v.empty())
    Store_WriteUserDword(s.userKey, nullptr, u"AuthUseEngine", v == u"ON" ? 1 : 0);
  // The login-name switch holds for this import only.
  const bool useLogin = present[kUseLogin] && value(kUseLogin) == u"Enable";
  const bool nameHandled = present[kUserName] && !useLogin;
  if (nameHandled)
    if (std::u16string v = value(kUserName); !v.empty() && limit("RecipientUserName", v, 80)) {
      // The exact text "Public" switches the user type and leaves the stored name as it was;
      // another name is stored with type 1.
      if (v == u"Public") {
        dev->nUserType = 0;
      } else {
        dev->nUserType = 1;
        PutText(dev, 7554, 162, v, 80);
      }
    }
  if (present[kUserKey]) {
    // The password is read by the driver's own reader, as Western European
    // text whatever the system's code page.
    IniTextFile ini;
    // Must start zeroed: IniFile_GetValue leaves it untouched when the section is not found, and a
    // failed read skips the call. Either way the password then counts as empty. Unlike value(),
    // this lookup asks for the full key name.
    WCHAR buf[260] = {};
    if (IniFile_Read(&ini, s.path, 1252)) IniFile_GetValue(&ini, u"PersonalInfo", u"QVUserKey", u"", buf, 260);
    const std::u16string v = buf;
    if (!v.empty() && limit("RecipientPassword", v, 64)) password(7716, 162, 7878, v);
  }
  if (nameHandled) {
    // Type 0 needs no credentials and counts as complete. Otherwise a name and a password length
    // above 0 must be in `dev`, whether from this file or from before. If the type is not 0 and
    // the file has no password key, the old flag stays.
    BYTE complete = 0;
    if (dev->nUserType == 0) complete = 1;
    else if (present[kUserKey]) complete = (*reinterpret_cast<WCHAR*>(At(dev, 7554)) && GetShort(dev, 7878) > 0) ? 1 : 0;
    if (dev->nUserType == 0 || present[kUserKey]) *At(dev, 7290) = complete;
  }
  if (std::u16string v = value(kSectionName); !v.empty() && limit("DepartmentName", v, 12)) PutText(dev, 7880, 26, v, 12);
  if (std::u16string v = value(kSectionKey); !v.empty() && limit("DepartmentPassword", v, 64)) password(7906, 162, 8068, v);
  // Judged by what `dev` holds now, so a refused value leaves the earlier text to count. The flag
  // is rewritten only when the file has both keys.
  if (present[kSectionName] && present[kSectionKey])
    *At(dev, 7291) = (*reinterpret_cast<WCHAR*>(At(dev, 7880)) && GetShort(dev, 8068) > 0) ? 1 : 0;
  if (std::u16string v = value(kServer); !v.empty()) {
    long n = 0;
    bool digits = true;
    // Stops adding digits once the number reaches 100000, so a long row of digits cannot overflow
    // `n`; such a value is refused below.
    for (WCHAR c : v) digits = digits && c >= '0' && c <= '9' && (n = n * 10 + (c - '0')) < 100000;
    WORD server = 0;
    // 1 to 20 are taken as they are. 101 becomes 1, or 21 where the model has the engine
    // capability with a type other than 2; with type 2 it stays 1 and the user switch is set. For
    // other input `server` stays 0 and the field is not written.
    if (digits && n >= 1 && n <= 20) {
      server = static_cast<WORD>(n);
    } else if (digits && n == 101) {
      server = 1;
      if (cap && cap->bCapUserAuthentic_UseEngine) {
        if (cap->nCapUserAuthentic_UseEngineType == 2)
          Store_WriteUserDword(s.userKey, nullptr, u"AuthUseEngine", 1);
        else
          server = 21;
      }
    } else {
      refused = true;
    }
    if (server) memcpy(At(dev, 1362), &server, 2);
  }
  // Where the model lacks the capability, the value is passed over and does not count as refused.
  // The two expense fields below work the same way.
  if (cap && cap->bCapTreeDomainName)
    if (std::u16string v = value(kTree); !v.empty() && limit("TreeDomainName", v, 80)) PutText(dev, 1364, 162, v, 80);
  if (cap && cap->bCapExpenseCode)
    if (std::u16string v = value(kExpense); !v.empty() && limit("ExpenseCode", v, 8)) PutText(dev, 1526, 18, v, 8);
  if (cap && cap->bCapExpenseCodePassword)
    if (std::u16string v = value(kExpensePass); !v.empty() && limit("ExpenseCodePassword", v, 8))
      password(1544, 146, 1690, v);
  if (std::u16string v = value(kSecureId); !v.empty() && limit("SecurePrintId", v, 16)) PutText(dev, 770, 34, v, 16);
  if (std::u16string v = value(kSecPass); !v.empty() && limit("SecPassword", v, 64)) password(804, 162, 966, v);
  if (std::u16string v = value(kBoxFile); !v.empty() && limit("BoxFileName", v, 30)) PutText(dev, 968, 62, v, 30);
  if (std::u16string v = value(kBoxNum); !v.empty() && limit("BoxNum", v, 16)) PutText(dev, 1030, 34, v, 16);
  // Comes after the user name, so this key has the last word on the user type.
  if (std::u16string v = value(kPublicUser); !v.empty()) dev->nUserType = v == u"PublicUser" ? 0 : 1;
  if (std::u16string v = value(kInterimPublic); !v.empty()) *At(dev, 8076) = v == u"InterimPublicUserON" ? 0 : 1;
  // Must follow the last change to `dev`, since the checksum is taken over the values as they
  // stand here.
  OEMDev_SetChecksum(dev);

  // The device-option record is written only when the file sets its value;
  // a refusal there does not keep the per-user parts from being stored.
  int result = kXferOk;
  if (std::u16string v = value(kProxy); !v.empty()) {
    auto options = std::make_unique<DevOption>();
    // The record is read first so that its other options survive the write. If it cannot be read,
    // the import ends here, before the user store and the DEVMODE are written; a failed write is
    // only remembered in `result`.
    if (PrnDev_GetDevOption(s.handle, options.get(), ctx ? &ctx->defaultDevOption : nullptr) != kPrnDevOk)
      return kXferBlockNotRead;
    // Tests the beginning of the value, so text after "UseOSProxySetting_ON" does no harm; a value
    // that begins otherwise stores 0.
    options->UseOSProxySetting = v.rfind(u"UseOSProxySetting_ON", 0) == 0 ? 1 : 0;
    if (PrnDev_SetDevOption(s.handle, options.get()) != kPrnDevOk) result = kXferBlockNotWritten;
  }
  if (!UserStore_Save(s.handle, ctx ? ctx->vendorKeyName : u"", dev, nullptr, cap && cap->bCapSingleSignOn == 1))
    return kXferDevModeNotStored;
  if (ZUDEROV_WriteDevMode(s.handle, 0, s.dm()) != kPrnDevOk) return kXferDevModeNotStored;
  // A failed option write outranks a refused text, and a failed store above outranks both.
  if (result) return result;
  return refused ? kXferInputLimit : kXferOk;
}

// ---- Fixed settings.

int ZUDEROV_FixSetting_Impl(const char* printerName, const char* path) {
  Session s;
  if (!s.Names(printerName, path)) return kXferCannotOpen;
  // Full access is required here, with no second try at a lesser one as in the personal import.
  if (!s.Open(PRINTER_ALL_ACCESS)) return kXferCannotOpen;
  if (int r = s.DevMode()) return r;
  FixSettingRecord record{};
  std::vector<std::u16string> keys;
  if (!KeyList(u"FixSetting", s.path, &keys)) return kXferNoMemory;
  auto add = [&](const std::string& key, const std::string& value) {
    // Fields keep 31 bytes and a terminator: what does not fit is left out.
    if (record.count >= kFixSettingEntries || key.size() > 31 || value.size() > 31) return;
    FixSettingEntry& e = record.entries[record.count++];
    // The record starts zeroed and a text has at most 31 bytes, so the terminator is already in
    // place behind the copied bytes.
    memcpy(e.key, key.c_str(), key.size());
    memcpy(e.value, value.c_str(), value.size());
  };
  for (const std::u16string& key : keys) {
    if (record.count >= kFixSettingEntries) break;
    std::vector<WCHAR> buf(259, 0);
    GetPrivateProfileStringW(u"FixSetting", key.c_str(), u"", buf.data(), 259, s.path);
    const std::u16string value(buf.data());
    if (value.empty()) continue;
    add(Ansi(key), Ansi(value));
    // One file key fills two entries here, so the record can become full sooner than the number of
    // keys suggests; add() checks the room again for the second one.
    if (EqualNoCase(key, u"SelectColor")) add("SelectColor_RB", Ansi(value));
  }
  // Without a usable entry this is a success that writes nothing, so a record stored earlier stays
  // in force.
  if (!record.count) return kXferOk;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  auto options = std::make_unique<DevOption>();
  // Unlike the personal import, this one goes on with the model's default options when the record
  // cannot be read.
  if (PrnDev_GetDevOption(s.handle, options.get(), ctx ? &ctx->defaultDevOption : nullptr) != kPrnDevOk && ctx)
    *options = ctx->defaultDevOption;
  for (DWORD i = 0; i < record.count; ++i) {
    FixSettingEntry& e = record.entries[i];
    const char* k = e.key;
    const char* v = e.value;
    // ON and OFF are taken in either case of letters. Another value leaves the field alone and
    // answers false, which drops the entry's key below.
    auto onOff = [&](SHORT* field) {
      if (IEqA(v, "ON")) *field = 1;
      else if (IEqA(v, "OFF")) *field = 0;
      else return false;
      return true;
    };
    // A key that none of the branches knows stays accepted and is stored just as the file gave it.
    bool accepted = true;
    if (IEqA(k, "OutputMethod")) {
      accepted = false;
      // The entries differ in size, so each step advances by the entry's own dwSize. An empty
      // keyword or a size of 0 ends the list; a zero size would otherwise repeat the same entry
      // forever.
      for (const DevCapOption* o = cap ? cap->pOutputMethod : nullptr; o && o->h.szKeyword[0] && o->h.dwSize;
           o = reinterpret_cast<const DevCapOption*>(reinterpret_cast<const BYTE*>(o) + o->h.dwSize))
        if (IEqA(o->h.szKeyword, v)) {
          s.oem->nOutputMethod = static_cast<BYTE>(o->h.nValue);
          accepted = true;
          break;
        }
    } else if (IEqA(k, "SelectColor")) {
      // The colour mode is the model's own option of that name (the
      // Select Color list), not a colour-matching name.
      accepted = IEqA(v, "Grayscale");
      auto* modes = reinterpret_cast<OptionRecord*>(cap ? cap->pSelectColor : nullptr);
      if (const OptionRecord* m = accepted ? Option_FindByKeyword(modes, "Grayscale") : nullptr)
        s.oem->nColorMode = static_cast<BYTE>(m->value);
    } else if (IEqA(k, "SelectColor_RB")) {
      // Checked but not applied: the colour mode is set by the SelectColor entry, from which add()
      // made this companion.
      accepted = IEqA(v, "Grayscale");
    } else if (IEqA(k, "ChangeUserNotPermit") || IEqA(k, "ChkFixUserName")) {
      accepted = onOff(&options->ChkFixUserName);
    } else if (IEqA(k, "ChangePassNotPermit") || IEqA(k, "ChkFixPassword")) {
      accepted = onOff(&options->ChkFixPassword);
    } else if (IEqA(k, "FixSecurePrint")) {
      accepted = onOff(&options->FixSecurePrint);
    } else if (IEqA(k, "SecurePrintModeChoice")) {
      if (IEqA(v, "ON") || IEqA(v, "FULL") || IEqA(v, "SecurePrintModeFull")) options->SecurePrintModeChoice = 1;
      else if (IEqA(v, "OFF") || IEqA(v, "ID") || IEqA(v, "SecurePrintModeID")) options->SecurePrintModeChoice = 0;
      else accepted = false;
    }
    // A rejected entry loses its key but keeps its slot and value, so `count` and the places of
    // the other entries do not change.
    if (!accepted) memset(e.key, 0, sizeof e.key);
  }
  OEMDev_SetChecksum(s.oem);
  // The three writes run in this order, and a failure returns at once without undoing the earlier
  // ones. The fixed record goes last, so it is stored only after the settings it refers to.
  if (ZUDEROV_WriteDevMode(s.handle, 1, s.dm()) != kPrnDevOk) return kXferDevModeNotStored;
  if (PrnDev_SetDevOption(s.handle, options.get()) != kPrnDevOk) return kXferBlockNotWritten;
  if (SetPrinterDataW(s.handle, const_cast<LPWSTR>(u"DD-FixSetting"), REG_BINARY, reinterpret_cast<BYTE*>(&record),
                      sizeof record) != ERROR_SUCCESS)
    return kXferFixedNotStored;
  return kXferOk;
}
