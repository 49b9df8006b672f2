// The settings header and its two document sections.
#include "transfer/document/settings_header.h"

#include <errhandlingapi.h>
#include <winerror.h>
#include <winnls.h>

#include <cstring>

#include "model_texts/model_texts.h"

namespace {

const WCHAR kDriverInfo[] = u"DriverInfo";
const WCHAR kEasySetName[] = u"EasySetName";
const WCHAR kSystemName[] = u"Windows NT x64";

// The header's fields may sit at any address inside a stored record, so texts
// move through aligned buffers by memcpy.
struct TextField {
  const WCHAR* section;
  const WCHAR* key;
  size_t offset;
  size_t chars;
};

// Row order is the order in which keys are written. Each size must equal its field's array length
// and stay within the 256-character buffers used below.
const TextField kTexts[] = {
    {kDriverInfo, u"model", offsetof(SettingsHeader, model), 37},
    {kDriverInfo, u"version", offsetof(SettingsHeader, version), 16},
    {nullptr, u"versionnum", 0, 0},  // the integer, in its place in the order
    {kDriverInfo, u"system", offsetof(SettingsHeader, system), 32},
    {kDriverInfo, u"language", offsetof(SettingsHeader, language), 8},
    {kEasySetName, u"name", offsetof(SettingsHeader, name), 32},
    {kEasySetName, u"comment", offsetof(SettingsHeader, comment), 256},
};

// The field's text, bounded by the field and terminated.
void GetField(const SettingsHeader* h, const TextField& f, WCHAR* out) {
  memcpy(out, reinterpret_cast<const char*>(h) + f.offset, f.chars * sizeof(WCHAR));
  // A stored record may lack a terminator, so the last character is forced to zero before the text
  // is used as a string.
  out[f.chars - 1] = 0;
}

void SetField(SettingsHeader* h, size_t offset, size_t chars, const WCHAR* text) {
  // The whole field is overwritten from a zeroed buffer, so no tail of a longer old text remains.
  // With chars 8, an eight-character text stops at n = 7 and the eighth place stays zero. Null
  // text clears the field.
  WCHAR buf[256] = {};
  size_t n = 0;
  if (text)
    while (n + 1 < chars && text[n]) ++n;
  if (n) memcpy(buf, text, n * sizeof(WCHAR));
  memcpy(reinterpret_cast<char*>(h) + offset, buf, chars * sizeof(WCHAR));
}

size_t Len(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

WCHAR FoldAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? WCHAR(c - 32) : c; }

}  // namespace

// One table drives both directions, so keys written are the keys read back. A failing key does not
// stop the loop. Reading leaves fields without a value as they were, so the caller must hand in an
// initialised header.
int SetIO_DriverInfo(int direction, SettingsDoc* doc, const SettingsHeaderFallback* fallback, SettingsHeader* header,
                     BOOL* fallbackUsed) {
  if (!doc || !header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int ok = 1;
  DWORD lastError = 0;
  auto fail = [&] {
    ok = 0;
    // The error is saved at once because later keys still run and may overwrite it; the last
    // failure wins and is set again before returning.
    lastError = GetLastError();
  };
  WCHAR buf[256];
  for (const TextField& f : kTexts) {
    if (!f.section) {
      if (direction) {
        DWORD v;
        memcpy(&v, &header->versionnum, sizeof v);
        // The unsigned field travels as a signed number because the reader limits values to the
        // signed 32-bit range: 4294967295 is written as -1 and comes back as 4294967295.
        if (!SetDoc_WriteInt(doc, kDriverInfo, f.key, LONG(v))) fail();
      } else if (SetDoc_HasValue(doc, kDriverInfo, f.key)) {
        LONG v = 0;
        if (SetDoc_ReadInt(doc, kDriverInfo, f.key, &v)) {
          DWORD u = DWORD(v);
          memcpy(&header->versionnum, &u, sizeof u);
        } else {
          fail();
        }
      }
      continue;
    }
    if (direction) {
      GetField(header, f, buf);
      if (!SetDoc_WriteString(doc, f.section, f.key, buf)) fail();
    } else if (SetDoc_HasValue(doc, f.section, f.key)) {
      // The buffer starts with the field's current text, so if decoding leaves it untouched, the
      // same text is stored back rather than leftovers from the previous key.
      GetField(header, f, buf);
      if (SetDoc_ReadString(doc, f.section, f.key, buf, DWORD(f.chars)))
        SetField(header, f.offset, f.chars, buf);
      else
        fail();
    }
  }
  if (!direction) {
    if (fallbackUsed) *fallbackUsed = FALSE;
    // This runs after the loop so that values from the document win, and it runs even when a key
    // failed.
    if (fallback) {
      auto fill = [&](size_t offset, size_t chars, const WCHAR* from, size_t fromChars) {
        WCHAR cur[256];
        memcpy(cur, reinterpret_cast<const char*>(header) + offset, chars * sizeof(WCHAR));
        if (cur[0] || !from[0] || Len(from, fromChars) == 0) return;
        WCHAR src[256] = {};
        // With equal sizes, one character less is copied, so src keeps its final zero: at most 31
        // of 32 for the name.
        memcpy(src, from, Len(from, fromChars < chars ? fromChars : chars - 1) * sizeof(WCHAR));
        SetField(header, offset, chars, src);
        if (fallbackUsed) *fallbackUsed = TRUE;
      };
      fill(offsetof(SettingsHeader, name), 32, fallback->name, 32);
      fill(offsetof(SettingsHeader, comment), 256, fallback->comment, 256);
    }
  }
  if (!ok) SetLastError(lastError);
  return ok;
}

int SetIO_ReadHeader(SettingsDoc* doc, const SettingsHeaderFallback* fallback, SettingsHeader* header,
                     BOOL* fallbackUsed) {
  if (!doc || !header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The magic is not a document key, so it is set here. Restore items, lock, icon fields and data
  // size are not read either and keep what the caller put there.
  memcpy(header->magic, kSettingsMagic, sizeof kSettingsMagic);
  return SetIO_DriverInfo(0, doc, fallback, header, fallbackUsed);
}

int SetIO_WriteHeader(SettingsDoc* doc, const SettingsHeader* header) {
  if (!doc || !header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Casting away const is sound because direction 1 only reads from the header.
  return SetIO_DriverInfo(1, doc, nullptr, const_cast<SettingsHeader*>(header), nullptr);
}

void SetIO_FillHeader(SettingsHeader* header, const WCHAR* name, const WCHAR* comment, const WCHAR* driverName,
                      const WCHAR* language) {
  if (!header) return;
  memset(static_cast<void*>(header), 0, sizeof *header);
  memcpy(header->magic, kSettingsMagic, sizeof kSettingsMagic);
  const DWORD version = kSettingsVersionNum;
  memcpy(&header->versionnum, &version, sizeof version);
  SetField(header, offsetof(SettingsHeader, name), 32, name);
  SetField(header, offsetof(SettingsHeader, comment), 256, comment);
  SetField(header, offsetof(SettingsHeader, model), 37, driverName);
  SetField(header, offsetof(SettingsHeader, version), 16, Qmd_VersionText(kVerDriver));
  SetField(header, offsetof(SettingsHeader, system), 32, kSystemName);
  WCHAR lang[8] = {};
  size_t n = 0;
  // Stopping at seven leaves lang[7] zero as the terminator.
  if (language)
    for (; n < 7 && language[n]; ++n) lang[n] = FoldAscii(language[n]);
  SetField(header, offsetof(SettingsHeader, language), 8, lang);
}

namespace {
// Null counts as an empty code, and only the first seven characters count, as in the stored field.
// Thus "enu" equals "ENU", but "EN" does not equal "ENU" because the lengths differ.
bool SameCode(const WCHAR* a, const WCHAR* b) {
  const WCHAR* x = a ? a : u"";
  const WCHAR* y = b ? b : u"";
  const size_t l = Len(x, 7), m = Len(y, 7);
  if (l != m) return false;
  for (size_t i = 0; i < l; ++i)
    if (FoldAscii(x[i]) != FoldAscii(y[i])) return false;
  return true;
}
}  // namespace

int SetIO_CheckHeader(const SettingsHeader* header, const WCHAR* driverName, const WCHAR* language) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kHeaderOtherVersion;
  }
  DWORD v;
  memcpy(&v, &header->versionnum, sizeof v);
  // The tests run in the order version, model, language, and the first mismatch is the one
  // reported.
  if (v != kSettingsVersionNum) return kHeaderOtherVersion;
  // Both sides as a header keeps them: the driver name cut to 36 characters,
  // the language code to 7.
  WCHAR model[37], lang[8];
  memcpy(model, reinterpret_cast<const char*>(header) + offsetof(SettingsHeader, model), sizeof model);
  memcpy(lang, reinterpret_cast<const char*>(header) + offsetof(SettingsHeader, language), sizeof lang);
  model[36] = 0;
  lang[7] = 0;
  const WCHAR* drv = driverName ? driverName : u"";
  // Cutting both sides to 36 lets a 40-character driver name match its stored, shortened form.
  // Comparing lengths first keeps memcmp inside both texts; unlike the language, the model is
  // case-sensitive.
  const size_t m = Len(model, 36), d = Len(drv, 36);
  if (m != d || memcmp(model, drv, m * sizeof(WCHAR)) != 0) return kHeaderOtherModel;
  return SameCode(lang, language) ? kHeaderOk : kHeaderOtherLanguage;
}

bool SetIO_SameLanguage(const WCHAR* stored, const WCHAR* current) {
  if (SameCode(stored, current)) return true;
  // Settings files of earlier versions carry the abbreviated name of the
  // user's UI language.
  WCHAR older[8] = {};
  Xfer_UiLanguageCode(older, 8);
  // A failed lookup leaves older empty, and without the first test it would match an empty stored
  // code.
  return older[0] && SameCode(stored, older);
}

// The caller's buffer needs room for at least one character, since the terminator is always
// written. A failed lookup gives an empty text.
void Xfer_UiLanguageCode(WCHAR* out, DWORD cch) {
  WCHAR buf[16] = {};
  if (GetLocaleInfoW(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SABBREVLANGNAME, buf, 16) <= 0) buf[0] = 0;
  DWORD n = 0;
  for (; n + 1 < cch && n < 7 && buf[n]; ++n) out[n] = (buf[n] >= 'a' && buf[n] <= 'z') ? buf[n] - 32 : buf[n];
  out[n] = 0;
}

int SetIO_CheckHeaderOfLanguage(const SettingsHeader* header, const WCHAR* driverName, const WCHAR* current) {
  const int r = SetIO_CheckHeader(header, driverName, current);
  // Only a language mismatch gets a second chance; a wrong version or model stands.
  if (r != kHeaderOtherLanguage || !header) return r;
  WCHAR stored[8] = {};
  // Seven of the eight characters are copied, 14 bytes, so the last one stays zero even if the
  // record's field is unterminated.
  memcpy(stored, reinterpret_cast<const char*>(header) + offsetof(SettingsHeader, language),
         sizeof stored - sizeof stored[0]);
  return SetIO_SameLanguage(stored, current) ? kHeaderOk : r;
}
