/*
 * Carries the printer-wide settings between a SettingsImage and the sections of a settings
 * document, where a nonzero direction writes the document and zero reads it. Each section function
 * gathers the results of its keys in one Outcome and answers from it, so a failed key does not
 * keep the later ones from being tried. Login, community name and MAC address take another path:
 * writing fetches them from the printer as hexadecimal text, while reading decodes them into
 * image->printerData and flags those that arrived. SetIO_StorePrinterData, called afterwards,
 * sends the flagged ones to the printer.
 */
#include "transfer/sections/device_sections.h"

#include <winerror.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "transfer/document/section_io.h"

using setio::At;
using setio::Field;
using setio::Key;
using setio::Kind;
using setio::Outcome;

namespace {

// The login record is 73 data bytes, one byte of padding at 73 and a SHORT at 74 with the number
// of data bytes in use: 73 + 1 + 2 = 76.
constexpr DWORD kLoginSize = 76;
constexpr DWORD kLoginData = 73;  // data bytes a document carries
// The largest of the three values: 82 bytes make 164 hexadecimal digits and a terminator, which
// the text buffers of WriteHex and ReadHex must hold.
constexpr DWORD kCommunitySize = 82;
constexpr DWORD kMacSize = 74;

// The -1 for anything but a hexadecimal digit is what lets SetIO_HexDecode refuse a text.
int Hex(WCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Folds only ASCII letters ('a' 97 becomes 'A' 65). The end test comes after the comparison, so a
// text that is merely the beginning of the other does not match.
bool EqualNoCase(const WCHAR* a, const char* b) {
  for (;; ++a, ++b) {
    WCHAR x = *a, y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Stops at `max`, at the end of `out` or at a zero, whichever comes first, and always terminates.
// A keyword that fills all 32 bytes has no zero of its own, hence the callers' 33-character
// buffers.
void Widen(const char* a, size_t max, WCHAR* out, size_t cch) {
  // Keywords of the model tables are ASCII.
  size_t n = 0;
  for (; n < max && n + 1 < cch && a[n]; ++n) out[n] = static_cast<unsigned char>(a[n]);
  out[n] = 0;
}

// A printer-data value into `buf`; its size, or -1 when it cannot be read.
long ReadData(HANDLE printer, const WCHAR* name, BYTE* buf, DWORD cap) {
  if (!printer) return -1;
  DWORD type = 0, need = 0;
  // A value larger than `cap` fails here too, so on success the size never exceeds the buffer.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, buf, cap, &need) != ERROR_SUCCESS) return -1;
  return static_cast<long>(need);
}

// A count of 0 still writes the key, with an empty text, which ReadHex takes back as a present but
// empty value.
void WriteHex(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, const BYTE* bytes, DWORD count, Outcome& out) {
  WCHAR text[2 * kLoginSize + 8 + 2 * kCommunitySize];
  if (SetIO_HexEncode(bytes, count, text, sizeof text / sizeof text[0])) out.Check(SetDoc_WriteString(doc, section, key, text));
}

// Reads a hexadecimal key into `buf`; nonzero when the key was present.  A
// text that does not decode fails the key and leaves `*len` 0.
bool ReadHex(SettingsDoc* doc, const WCHAR* section, const WCHAR* key, BYTE* buf, DWORD cap, DWORD* len,
             Outcome& out) {
  // An absent key is no failure: the caller leaves its "read" flag unset, and the printer's value
  // is later not touched.
  if (!SetDoc_HasValue(doc, section, key)) return false;
  WCHAR text[2 * kCommunitySize + 8] = {};
  *len = 0;
  memset(buf, 0, cap);
  if (!SetDoc_ReadString(doc, section, key, text, sizeof text / sizeof text[0])) {
    out.Fail();
    return false;
  }
  if (!text[0]) return true;  // an empty value carries an empty printer value
  *len = SetIO_HexDecode(text, buf, cap);
  // An empty text was dealt with above, so 0 can only mean a bad text or one too long for `cap`.
  // The decoder may have written some bytes before it met a bad digit, so the buffer is cleared
  // again.
  if (!*len) {
    memset(buf, 0, cap);
    out.Fail(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

}  // namespace

int SetIO_HexEncode(const BYTE* bytes, DWORD count, WCHAR* text, DWORD capacity) {
  // Computed in 64 bits because 2 * count could wrap around in a DWORD and let a small buffer
  // pass.
  if (!bytes || !text || capacity < 2ull * count + 1) return 0;
  static const char kDigits[] = "0123456789ABCDEF";
  for (DWORD i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  text[2 * count] = 0;
  return 1;
}

DWORD SetIO_HexDecode(const WCHAR* text, BYTE* buffer, DWORD capacity) {
  if (!text || !buffer) return 0;
  size_t len = 0;
  while (text[len]) ++len;
  // Two digits make one byte, so "0aFF" needs a capacity of 2 and answers 2.
  if (capacity < (len + 1) / 2 || len == 0 || len % 2) return 0;
  for (size_t i = 0; i < len; i += 2) {
    int hi = Hex(text[i]), lo = Hex(text[i + 1]);
    if (hi < 0 || lo < 0) return 0;
    // The first digit is the high half: "3F" gives 3 << 4 | 15 = 63. Bytes decoded before a bad
    // digit stay in the buffer, although the answer is then 0.
    buffer[i / 2] = static_cast<BYTE>(hi << 4 | lo);
  }
  return static_cast<DWORD>(len / 2);
}

int SetIO_ExcelJobCtrl(int direction, SettingsDoc* doc, SettingsImage* image) {
  Outcome out;
  Field(direction, doc, u"ExcelJobCtrl", u"ExcelJobCtrl", Kind::I32, &image->excelJobCtrl, 4, out);
  return out.Result();
}

int SetIO_AuthUseEngine(int direction, SettingsDoc* doc, SettingsImage* image) {
  Outcome out;
  Field(direction, doc, u"AuthUseEngine", u"AuthUseEngine", Kind::I32, &image->authUseEngine, 4, out);
  return out.Result();
}

// The record holds each choice as a position in the model's value list, while the document names
// it by the value's keyword. The count has to be carried first, since it bounds the loop over the
// options.
int SetIO_DeviceOption(int direction, SettingsDoc* doc, SettingsImage* image) {
  const WCHAR* section = u"DeviceOption";
  DevOption& d = image->devOption;
  Outcome out;
  Field(direction, doc, section, u"OptionCount", Kind::I32, &d.OptionCount, 4, out);
  Field(direction, doc, section, u"UseOSProxySetting", Kind::I16, &d.UseOSProxySetting, 2, out);
  ModelContext* ctx = Ctx_Current();
  const auto* table = ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
  // Without a current model or its table there is nothing to translate choices with, so only the
  // two plain fields are carried.
  if (!table) return out.Result();
  // The record keeps at most 64 choices and the model names its own options:
  // a count from a document beyond either is not followed.
  DWORD count = d.OptionCount;
  if (count > static_cast<DWORD>(kMaxDeviceOptions)) count = kMaxDeviceOptions;
  const size_t modelCount = DeviceOption_Count(table);
  if (count > modelCount) count = static_cast<DWORD>(modelCount);
  for (DWORD i = 0; i < count; ++i) {
    const DeviceOptionEntry& opt = table[i];
    WCHAR key[33];
    Widen(opt.head.keyword, 32, key, 33);
    const auto* values = reinterpret_cast<const DeviceOptionValue*>(opt.list);
    if (!values) continue;
    if (direction) {
      LONG sel = d.nOptionChoice[i];
      const DeviceOptionValue* v = values;
      LONG pos = 0;
      // Values vary in length, so the list is walked by each one's own size. An empty keyword ends
      // it, and a position past the end stops there.
      while (v->head.keyword[0] && pos < sel) {
        v = reinterpret_cast<const DeviceOptionValue*>(reinterpret_cast<const BYTE*>(v) + v->head.size);
        ++pos;
      }
      // A negative position makes no step above and would otherwise be written as the first value.
      if (sel < 0 || !v->head.keyword[0]) continue;  // no such value: nothing to name
      WCHAR text[33];
      Widen(v->head.keyword, 32, text, 33);
      out.Check(SetDoc_WriteString(doc, section, key, text));
      continue;
    }
    if (!SetDoc_HasValue(doc, section, key)) continue;
    WCHAR text[32] = {};
    if (!SetDoc_ReadString(doc, section, key, text, 32)) {
      out.Fail();
      continue;
    }
    const LONG pos = SetIO_DeviceOptionChoice(opt, text);
    // A name this model does not list leaves the present choice as it is and is not counted as a
    // failure.
    if (pos >= 0) d.nOptionChoice[i] = pos;
  }
  return out.Result();
}

LONG SetIO_DeviceOptionChoice(const DeviceOptionEntry& option, const WCHAR* text) {
  const auto* values = reinterpret_cast<const DeviceOptionValue*>(option.list);
  LONG pos = 0;
  // A size of 0 also ends the walk, which would otherwise stay on the same value forever.
  for (const DeviceOptionValue* v = values; v && v->head.keyword[0] && v->head.size;
       v = reinterpret_cast<const DeviceOptionValue*>(reinterpret_cast<const BYTE*>(v) + v->head.size), ++pos) {
    // One byte longer than the keyword and zeroed, so a keyword of full 32 bytes is still
    // terminated for the comparison.
    char kw[33] = {};
    memcpy(kw, v->head.keyword, 32);
    if (EqualNoCase(text, kw)) return pos;
  }
  return -1;
}

int SetIO_SourceTraySetting(int direction, SettingsDoc* doc, SettingsImage* image) {
  const WCHAR* section = u"SourceTraySetting";
  Outcome out;
  // Key numbers start at 1 and array positions at 0: "PaperSize1" belongs to TrayMedia[0].
  for (unsigned n = 1; n <= kDevTrayMediaSlots; ++n) {
    DevTrayMedia& t = image->devOption.TrayMedia[n - 1];
    Field(direction, doc, section, Key("PaperSize%u", n), Kind::I16, &t.nMediaSize, 2, out);
    Field(direction, doc, section, Key("PaperDir%u", n), Kind::I16, &t.nMediaOrient, 2, out);
    Field(direction, doc, section, Key("PaperType%u", n), Kind::I16, &t.nMediaType, 2, out);
    Field(direction, doc, section, Key("PaperWeight%u", n), Kind::I16, &t.nMediaWeight, 2, out);
    Field(direction, doc, section, Key("PaperColor%u", n), Kind::I16, &t.nMediaColor, 2, out);
    Field(direction, doc, section, Key("PaperPrePunched%u", n), Kind::U8, &t.byMediaHole, 1, out);
  }
  return out.Result();
}

int SetIO_Acquisition(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image) {
  // This spelling is what the documents carry; with any other, the section of existing files would
  // not be found.
  const WCHAR* section = u"AcquistionSetting";
  DevOption& d = image->devOption;
  Outcome out;
  Field(direction, doc, section, u"AutoAcquisition", Kind::I16, &d.AutoAcquisition, 2, out);
  Field(direction, doc, section, u"CustomAcquisition", Kind::U8, &d.CustomAcquisition, 1, out);
  Field(direction, doc, section, u"IPAddress", Kind::Text, d.IPAddress, 64, out);
  ImagePrinterData& pd = image->printerData;
  if (direction) {
    // Without leave to export credentials, the printer is not even asked for them.
    if (!image->exportCredentials) return out.Result();
    BYTE login[kLoginSize] = {};
    if (ReadData(printer, u"RelvaneDrvUserPass", login, kLoginSize) < 0) memset(login, 0, sizeof login);
    SHORT used = 0;
    memcpy(&used, login + 74, 2);
    // Only the bytes in use are written: a length of 10 gives 20 digits. A stored length outside 0
    // to 73 would reach past the data, so the key is then left out.
    if (used >= 0 && static_cast<DWORD>(used) <= kLoginData) WriteHex(doc, section, u"RelvaneDrvUserPass", login, used, out);
    BYTE community[kCommunitySize] = {};
    long n = ReadData(printer, u"SNMPReadCommunityName", community, kCommunitySize);
    WriteHex(doc, section, u"ReadCommunityName", community, n < 0 ? 0 : static_cast<DWORD>(n), out);
    return out.Result();
  }
  DWORD len = 0;
  if (ReadHex(doc, section, u"RelvaneDrvUserPass", pd.login, kLoginData, &len, out)) {
    // Rebuilds the tail of the record that the document does not carry: the padding is cleared and
    // the decoded length goes to offset 74, so 20 digits store 10.
    memset(pd.login + kLoginData, 0, kLoginSize - kLoginData);
    SHORT used = static_cast<SHORT>(len);
    memcpy(pd.login + 74, &used, 2);
    pd.loginRead = TRUE;
  }
  // The community name has no length inside its bytes, so its length is kept beside it for the
  // later store.
  if (ReadHex(doc, section, u"ReadCommunityName", pd.community, kCommunitySize, &pd.communityLen, out))
    pd.communityRead = TRUE;
  return out.Result();
}

int SetIO_InitialSetting(int direction, SettingsDoc* doc, SettingsImage* image) {
  DevOption& d = image->devOption;
  // Each row ties a key to a SHORT of the record; the loop below carries them all as 2-byte
  // values, so a field of another width does not belong here.
  struct Row {
    const WCHAR* key;
    SHORT* field;
  };
  const Row rows[] = {
      {u"EMFSpool", &d.EMFSpool},
      {u"DisplayConstMsg", &d.DisplayConstMsg},
      {u"UseServerForm", &d.UseServerForm},
      {u"FirstSheetAll", &d.FirstSheetAll},
      {u"HardSecurityMode", &d.HardSecurityMode},
      {u"FixSecurePrint", &d.FixSecurePrint},
      {u"PopupUserSettingDlg", &d.PopupUserSettingDlg},
      {u"SecurePrintModeChoice", &d.SecurePrintModeChoice},
      {u"VerifyAuthentic", &d.VerifyAuthentic},
      {u"PopupAuthenticDlg", &d.PopupAuthenticDlg},
      {u"ChkFixUserName", &d.ChkFixUserName},
      {u"ChkFixPassword", &d.ChkFixPassword},
      {u"OutputMethodPreserve", &d.OutputMethodPreserve},
  };
  Outcome out;
  for (const Row& r : rows) Field(direction, doc, u"InitialSetting", r.key, Kind::I16, r.field, 2, out);
  return out.Result();
}

int SetIO_Lumenvist(int direction, SettingsDoc* doc, SettingsImage* image) {
  Outcome out;
  Field(direction, doc, u"Lumenvist", u"Lumenvist", Kind::U8, &image->devOption.Lumenvist, 1, out);
  return out.Result();
}

// The block is a 2-byte count followed by ten entries of 100 bytes, 1002 in all. The offsets in
// the rows are relative to an entry; the name's 36 characters of two bytes fill the 72 bytes
// before the width.
int SetIO_CustomPaper(int direction, SettingsDoc* doc, SettingsImage* image) {
  const WCHAR* section = u"CustomPaper";
  BYTE* block = image->customPaper;
  Outcome out;
  Field(direction, doc, section, u"PaperCount", Kind::I16, block, 2, out);
  SHORT count = 0;
  memcpy(&count, block, 2);
  // The block holds ten entries; a larger count from a document is not followed.
  if (count > 10) count = 10;
  struct Row {
    const char* fmt;
    size_t offset;
    Kind kind;
    DWORD size;
  };
  static const Row rows[] = {
      {"name%u", 0, Kind::Text, 36},          {"width%u", 72, Kind::I32, 4},         {"length%u", 76, Kind::I32, 4},
      {"image%u.left", 80, Kind::I32, 4},     {"image%u.top", 84, Kind::I32, 4},     {"image%u.right", 88, Kind::I32, 4},
      {"image%u.bottom", 92, Kind::I32, 4},   {"paper%u", 96, Kind::I16, 2},         {"unit%u", 98, Kind::I16, 2},
  };
  for (int n = 1; n <= count; ++n)
    for (const Row& r : rows)
      Field(direction, doc, section, Key(r.fmt, n), r.kind, At(block, 2 + (n - 1) * 100 + r.offset), r.size, out);
  return out.Result();
}

int SetIO_CustomMedia(int direction, SettingsDoc* doc, SettingsImage* image) {
  Outcome out;
  for (unsigned n = 1; n <= kCustomMediaSlots; ++n) {
    CustomMediaSlot& s = image->devOption.CustomMedia[n - 1];
    Field(direction, doc, u"CustomMedia", Key("name%u", n), Kind::Text, s.szName, 128, out);
    Field(direction, doc, u"CustomMedia", Key("media%u", n), Kind::I16, &s.wMediaValue, 2, out);
  }
  return out.Result();
}

int SetIO_WakeOnLan(int direction, SettingsDoc* doc, HANDLE printer, SettingsImage* image) {
  const WCHAR* section = u"WakeOnLanSetting";
  Outcome out;
  Field(direction, doc, section, u"ChkWakeUpDevice", Kind::I16, &image->devOption.ChkWakeUpDevice, 2, out);
  ImagePrinterData& pd = image->printerData;
  if (direction) {
    BYTE mac[kMacSize] = {};
    long n = ReadData(printer, u"MacAddress", mac, kMacSize);
    // A MAC address that cannot be read is written as an empty text. Unlike the login and the
    // community name, it does not depend on exportCredentials.
    WriteHex(doc, section, u"MacAddress", mac, n < 0 ? 0 : static_cast<DWORD>(n), out);
    return out.Result();
  }
  if (ReadHex(doc, section, u"MacAddress", pd.mac, kMacSize, &pd.macLen, out)) pd.macRead = TRUE;
  return out.Result();
}

// Each flagged value is tried even after another failed, so an answer of 0 can still mean that
// some were stored. The login goes out at its full fixed size because its length is inside the
// record; the others go out at their decoded lengths.
int SetIO_StorePrinterData(HANDLE printer, const SettingsImage* image) {
  const ImagePrinterData& pd = image->printerData;
  int ok = 1;
  auto store = [&](const WCHAR* name, const BYTE* bytes, DWORD size) {
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_BINARY, const_cast<BYTE*>(bytes), size) != ERROR_SUCCESS)
      ok = 0;
  };
  if (pd.loginRead) store(u"RelvaneDrvUserPass", pd.login, kLoginSize);
  if (pd.communityRead) store(u"SNMPReadCommunityName", pd.community, pd.communityLen);
  if (pd.macRead) store(u"MacAddress", pd.mac, pd.macLen);
  return ok;
}
