// Locales of the system root: which one the user and the system use, and
// what each says of itself.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../sysroot/sysdb.h"
#include "errhandlingapi.h"
#include "../kernel_internal.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "winerror.h"
#include "winnls.h"

namespace vx::kernel {
namespace {

// One row of kLocales. Rows are filled by position, so the order of these fields is the order of
// the values in the table. Narrow strings hold plain ASCII and go through FromUtf8 when they are
// handed out; the char16_t ones are copied as they are.
struct Locale {
  LCID lcid;
  const char* name;            // LOCALE_SNAME
  const char16_t* display;     // LOCALE_SLANGUAGE, in English
  const char16_t* eng_lang;    // LOCALE_SENGLANGUAGE
  const char16_t* native_lang; // LOCALE_SNATIVELANGNAME
  const char16_t* eng_country; // LOCALE_SENGCOUNTRY
  const char16_t* native_country;
  const char* abbrev_lang;     // LOCALE_SABBREVLANGNAME
  const char* abbrev_country;  // LOCALE_SABBREVCTRYNAME
  int country_code;            // LOCALE_ICOUNTRY
  int measure;                 // LOCALE_IMEASURE: 0 metric, 1 US
  int acp, oemcp;
  const char16_t* decimal;
  const char16_t* thousand;
  const char16_t* list;
};

// Find and ParseLocale take the first row that matches, so a new row needs its own LCID and name.
// Names must keep the two-letter, dash, country shape, because LocaleText cuts them at fixed
// positions. A locale without a row cannot be chosen by a setting and makes GetLocaleInfoW fail.
const Locale kLocales[] = {
    {0x0409, "en-US", u"English (United States)", u"English", u"English", u"United States", u"United States", "ENU",
     "USA", 1, 1, 1252, 437, u".", u",", u","},
    {0x0809, "en-GB", u"English (United Kingdom)", u"English", u"English", u"United Kingdom", u"United Kingdom",
     "ENG", "GBR", 44, 0, 1252, 850, u".", u",", u","},
    {0x1009, "en-CA", u"English (Canada)", u"English", u"English", u"Canada", u"Canada", "ENC", "CAN", 2, 0, 1252,
     850, u".", u",", u","},
    {0x0c09, "en-AU", u"English (Australia)", u"English", u"English", u"Australia", u"Australia", "ENA", "AUS", 61,
     0, 1252, 850, u".", u",", u","},
    {0x0411, "ja-JP", u"Japanese (Japan)", u"Japanese", u"\u65e5\u672c\u8a9e", u"Japan", u"\u65e5\u672c", "JPN",
     "JPN", 81, 0, 932, 932, u".", u",", u","},
    {0x0407, "de-DE", u"German (Germany)", u"German", u"Deutsch", u"Germany", u"Deutschland", "DEU", "DEU", 49, 0,
     1252, 850, u",", u".", u";"},
    {0x040c, "fr-FR", u"French (France)", u"French", u"fran\u00e7ais", u"France", u"France", "FRA", "FRA", 33, 0,
     1252, 850, u",", u"\u202f", u";"},
    {0x0410, "it-IT", u"Italian (Italy)", u"Italian", u"italiano", u"Italy", u"Italia", "ITA", "ITA", 39, 0, 1252,
     850, u",", u".", u";"},
    {0x0c0a, "es-ES", u"Spanish (Spain)", u"Spanish", u"espa\u00f1ol", u"Spain", u"Espa\u00f1a", "ESN", "ESP", 34,
     0, 1252, 850, u",", u".", u";"},
    {0x080a, "es-MX", u"Spanish (Mexico)", u"Spanish", u"espa\u00f1ol", u"Mexico", u"M\u00e9xico", "ESM", "MEX", 52,
     0, 1252, 850, u".", u",", u","},
    {0x0413, "nl-NL", u"Dutch (Netherlands)", u"Dutch", u"Nederlands", u"Netherlands", u"Nederland", "NLD", "NLD",
     31, 0, 1252, 850, u",", u".", u";"},
    {0x0416, "pt-BR", u"Portuguese (Brazil)", u"Portuguese", u"portugu\u00eas", u"Brazil", u"Brasil", "PTB", "BRA",
     55, 0, 1252, 850, u",", u".", u";"},
    {0x0804, "zh-CN", u"Chinese (Simplified, China)", u"Chinese", u"\u4e2d\u6587", u"China", u"\u4e2d\u56fd", "CHS",
     "CHN", 86, 0, 936, 936, u".", u",", u","},
    {0x0404, "zh-TW", u"Chinese (Traditional, Taiwan)", u"Chinese", u"\u4e2d\u6587", u"Taiwan", u"\u53f0\u7063",
     "CHT", "TWN", 886, 0, 950, 950, u".", u",", u","},
    {0x0412, "ko-KR", u"Korean (Korea)", u"Korean", u"\ud55c\uad6d\uc5b4", u"Korea", u"\ub300\ud55c\ubbfc\uad6d",
     "KOR", "KOR", 82, 0, 949, 949, u".", u",", u","},
};

// Compares the low 16 bits, the language id, and drops the sort order above them: 0x00010411 finds
// the row of 0x0411. The pointer is into the static table, so it stays valid and is not freed.
const Locale* Find(LCID lcid) {
  for (auto& l : kLocales)
    if (l.lcid == (lcid & 0xFFFF)) return &l;
  return nullptr;
}

// A setting naming a locale: "ja-JP", "0411" or "0x0411".
LCID ParseLocale(const std::string& v, LCID dflt) {
  // Names are tried first, without regard to ASCII case, so "JA-jp" gives 0x0411. What matches no
  // name is then read as hexadecimal.
  for (auto& l : kLocales)
    if (vx::EqualsNoCaseAscii(v, l.name)) return l.lcid;
  char* end = nullptr;
  unsigned long n = strtoul(v.c_str(), &end, 16);
  // The whole string has to be a number and the number has to be in the table. "0411" passes;
  // "0411x" stops at the x and "0999" has no row, so both give dflt.
  if (end && *end == 0 && !v.empty() && Find(LCID(n))) return LCID(n);
  return dflt;
}

// An unset, malformed or unknown setting ends in dflt, so the result is a known locale as long as
// dflt is one.
LCID SettingLocale(const char* key, LCID dflt) { return ParseLocale(vx::SysSetting(key, ""), dflt); }

// Reads a positive decimal setting. "932" gives 932, while an empty value, "0" or "932x" gives
// dflt.
UINT SettingNumber(const char* key, UINT dflt) {
  std::string v = vx::SysSetting(key, "");
  char* end = nullptr;
  unsigned long n = strtoul(v.c_str(), &end, 10);
  return (!v.empty() && end && *end == 0 && n > 0) ? UINT(n) : dflt;
}

// The locale a caller's LCID stands for; nullptr for unknown ones.
const Locale* Resolve(LCID lcid) {
  // The pseudo ids are handled before the table lookup because they have no rows of their own;
  // they stand for whatever the settings say at the time of the call.
  switch (lcid) {
    case LOCALE_USER_DEFAULT:
    case LOCALE_NEUTRAL:
    case 0x0C00:  // LOCALE_CUSTOM_DEFAULT
      return Find(UserLcid());
    case LOCALE_SYSTEM_DEFAULT:
      return Find(SystemLcid());
    case LOCALE_INVARIANT:
      // The invariant locale has no row and is answered with the en-US one.
      return Find(0x0409);
    default:
      return Find(lcid);
  }
}

// The locale settings as last read.  Code page questions come once per
// byte in some callers, so the answers are kept while the database is
// unchanged (this connection's writes, or any write it has seen), and read
// again at least once a second for writes of other connections.
struct NlsFacts {
  // The starting values agree with the en-US row and serve as the answer when there is no
  // database.
  LCID user = 0x0409, system = 0x0409, ui = 0x0409;
  UINT acp = 1252, oemcp = 437;
};

// The order matters: the user locale is the fallback of the other two, and the system locale
// chooses the code pages. With only locale.user set to "ja-JP", system and ui become 0x0411 and
// both code pages 932. Adding locale.system "de-DE" changes the pages to 1252 and 850 and leaves
// the user Japanese.
NlsFacts ReadFacts() {
  NlsFacts f;
  f.user = SettingLocale("locale.user", 0x0409);
  f.system = SettingLocale("locale.system", f.user);
  f.ui = SettingLocale("locale.ui", f.user);
  const Locale* l = Find(f.system);
  // An explicit code page setting wins over the one in the system locale's row.
  f.acp = SettingNumber("nls.acp", l ? UINT(l->acp) : 1252);
  f.oemcp = SettingNumber("nls.oemcp", l ? UINT(l->oemcp) : 437);
  return f;
}

// The facts together with the state of the database they were read from. Facts compares that state
// with the present one to decide whether they still hold.
struct NlsCache {
  bool valid = false;
  unsigned long long connection = 0;  // a new one for another root
  sqlite3_int64 changes = 0;
  int data_version = 0;
  std::chrono::steady_clock::time_point read_at;
  NlsFacts facts;
};
// One cache per thread, so lookups need no lock; each thread reads the settings for itself.
thread_local NlsCache t_nls;

// Returns this thread's cached facts, reading them again first if the connection, its change count
// or the data version differ, or if they are over a second old. The reference points into the
// cache, so a later call on the same thread can change what it shows.
const NlsFacts& Facts() {
  sqlite3* db = vx::SysDb();
  if (!db) {
    // Without a database the defaults are given but not marked valid, so the settings are read as
    // soon as a database is there.
    t_nls.valid = false;
    t_nls.facts = NlsFacts();
    return t_nls.facts;
  }
  int dv = 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &dv);
  // The marks are taken before ReadFacts runs. A write that arrives during the read then leaves an
  // older mark in the cache, and the next call reads again instead of keeping a stale answer.
  sqlite3_int64 changes = sqlite3_total_changes64(db);
  // A steady clock, so setting the system time neither prolongs nor shortens the one second.
  auto now = std::chrono::steady_clock::now();
  const unsigned long long connection = vx::SysDbConnection();
  if (!t_nls.valid || t_nls.connection != connection || t_nls.changes != changes || t_nls.data_version != dv ||
      now - t_nls.read_at > std::chrono::seconds(1)) {
    t_nls.facts = ReadFacts();
    t_nls.valid = true;
    t_nls.connection = connection;
    t_nls.changes = changes;
    t_nls.data_version = dv;
    t_nls.read_at = now;
  }
  return t_nls.facts;
}

}  // namespace

// Each of these accessors asks Facts anew, so two calls in a row may straddle a change of the
// settings.
LCID UserLcid() { return Facts().user; }
LCID SystemLcid() { return Facts().system; }
UINT AnsiCodePage() { return Facts().acp; }
UINT OemCodePage() { return Facts().oemcp; }
LCID UiLcid() { return Facts().ui; }

}  // namespace vx::kernel

using vx::kernel::Resolve;

extern "C" LCID WINAPI GetUserDefaultLCID(void) { return vx::kernel::UserLcid(); }
extern "C" LCID WINAPI GetSystemDefaultLCID(void) { return vx::kernel::SystemLcid(); }
// No locale is kept per thread; the user's is reported.
extern "C" LCID WINAPI GetThreadLocale(void) { return vx::kernel::UserLcid(); }
// LANGIDFROMLCID keeps the low 16 bits, which matters when a hexadecimal setting carried sort
// bits.
extern "C" LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(vx::kernel::UserLcid()); }
extern "C" LANGID WINAPI GetSystemDefaultLangID(void) { return LANGIDFROMLCID(vx::kernel::SystemLcid()); }
extern "C" LANGID WINAPI GetUserDefaultUILanguage(void) { return LANGIDFROMLCID(vx::kernel::UiLcid()); }
// The user and the system share the one locale.ui setting.
extern "C" LANGID WINAPI GetSystemDefaultUILanguage(void) { return LANGIDFROMLCID(vx::kernel::UiLcid()); }
extern "C" BOOL WINAPI IsValidLocale(LCID lcid, DWORD) { return vx::kernel::Find(lcid) != nullptr; }
extern "C" UINT WINAPI GetACP(void) { return vx::kernel::AnsiCodePage(); }
extern "C" UINT WINAPI GetOEMCP(void) { return vx::kernel::OemCodePage(); }

namespace {
// The text of one locale fact, or false for an unknown type.
bool LocaleText(const vx::kernel::Locale& l, LCTYPE type, std::u16string* out, bool* numeric) {
  // Writes a number as text and marks it numeric, which is what lets GetLocaleInfoW honour
  // LOCALE_RETURN_NUMBER for it.
  auto num = [&](long v, const char* fmt = "%ld") {
    char b[16];
    snprintf(b, sizeof b, fmt, v);
    *out = vx::FromUtf8(b);
    *numeric = true;
  };
  *numeric = false;
  switch (type) {
    case LOCALE_ILANGUAGE:
      // Language ids are four hexadecimal digits with leading zeros: 0x0409 becomes "0409".
      num(l.lcid & 0xFFFF, "%04lx");
      break;
    case LOCALE_SLANGUAGE:
      *out = l.display;
      break;
    case LOCALE_SENGLANGUAGE:
      *out = l.eng_lang;
      break;
    case LOCALE_SNATIVELANGNAME:
      *out = l.native_lang;
      break;
    case LOCALE_SABBREVLANGNAME:
      *out = vx::FromUtf8(l.abbrev_lang);
      break;
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
      num(l.country_code);
      break;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
      *out = l.eng_country;
      break;
    case LOCALE_SNATIVECTRYNAME:
      *out = l.native_country;
      break;
    case LOCALE_SABBREVCTRYNAME:
      *out = vx::FromUtf8(l.abbrev_country);
      break;
    case LOCALE_IDEFAULTLANGUAGE:
      num(l.lcid & 0xFFFF, "%04lx");
      break;
    // Code pages come from the row of the locale asked about, so the nls.acp and nls.oemcp
    // settings show in GetACP and GetOEMCP but not here.
    case LOCALE_IDEFAULTCODEPAGE:
      num(l.oemcp);
      break;
    case LOCALE_IDEFAULTANSICODEPAGE:
      num(l.acp);
      break;
    case LOCALE_IMEASURE:
      num(l.measure);
      break;
    case LOCALE_SDECIMAL:
      *out = l.decimal;
      break;
    case LOCALE_STHOUSAND:
      *out = l.thousand;
      break;
    case LOCALE_SLIST:
      *out = l.list;
      break;
    // "ja-JP" splits into "ja", its first two characters, and "JP", what follows the dash at index
    // 2.
    case LOCALE_SISO639LANGNAME:
      *out = vx::FromUtf8(std::string(l.name, 2));
      break;
    case LOCALE_SISO3166CTRYNAME:
      *out = vx::FromUtf8(std::string(l.name + 3));
      break;
    case LOCALE_SNAME:
      *out = vx::FromUtf8(l.name);
      break;
    default:
      return false;
  }
  return true;
}
}  // namespace

// Sizes are in WCHARs and include the terminator. A cap of 0 asks for the size without writing:
// LOCALE_SNAME of 0x0411, "ja-JP", needs 6. Failures return 0 with the last error set and leave
// the buffer untouched.
extern "C" int WINAPI GetLocaleInfoW(LCID lcid, LCTYPE type, LPWSTR buf, int cap) {
  if (cap < 0 || (cap > 0 && !buf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const vx::kernel::Locale* l = Resolve(lcid);
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool as_number = (type & LOCALE_RETURN_NUMBER) != 0;
  // The modifier bits are taken off because LocaleText switches on the bare type.
  LCTYPE base = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  std::u16string text;
  bool numeric;
  // A text type such as LOCALE_SLIST cannot be returned as a number and fails like an unknown
  // type.
  if (!LocaleText(*l, base, &text, &numeric) || (as_number && !numeric)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (as_number) {
    // The value as a DWORD in the buffer, counted in WCHARs.
    int base_radix = (base == LOCALE_ILANGUAGE || base == LOCALE_IDEFAULTLANGUAGE) ? 16 : 10;
    // The radix has to match how LocaleText wrote the value: "0411" is 0x0411 in base 16 but would
    // be 411 in base 10.
    DWORD v = DWORD(strtoul(vx::ToUtf8(text).c_str(), nullptr, base_radix));
    // Four bytes make two WCHARs; the numeric form has no terminator.
    const int need = int(sizeof(DWORD) / sizeof(WCHAR));
    if (cap == 0) return need;
    if (cap < need) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // Copied bytewise because a WCHAR buffer need not be aligned for a DWORD.
    memcpy(buf, &v, sizeof v);
    return need;
  }
  int need = int(text.size() + 1);
  if (cap == 0) return need;
  if (cap < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), buf);
  buf[text.size()] = 0;
  return need;
}
