// Template values of the device's input screens: the controls of the job's
// interim authentication form, one at a time as the header walks them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cipher/cipher.h"
#include "interim_record.h"
#include "../lists/jobcmd_internal.h"
#include "param_internal.h"
#include "param_support.h"
#include "qmd/qmd_file.h"
#include "output/xl_encoder.h"

namespace vx::render {

// Turns one control of the interim authentication form into template values. The form is copied
// out of PDEV on each call, and the control is picked by `interimIndex` of the job command state,
// so that index must be set before a writer runs. Field values are deciphered into a buffer that
// wipes itself, then formatted or neutralised into the caller's output. Every writer returns 0
// through the settings interface, and those that need a control also return 0 when the index is
// outside the form.
MiddleServerAuthRecord Interim_Record(const PDEV* pdev) {
  MiddleServerAuthRecord r;
  static_assert(sizeof r == sizeof pdev->middleServerAuth);
  std::memcpy(&r, pdev->middleServerAuth, sizeof r);
  return r;
}

// Holds the stored count to 0 through 10, so -3 gives 0 and 12 gives 10; Control relies on this to
// bound its index into the items.
int Interim_ControlCount(const MiddleServerAuthRecord& r) { return r.count < 0 ? 0 : r.count > 10 ? 10 : r.count; }

namespace tplv {

namespace {

// The control the header is emitting; null outside the form's controls.
const MiddleServerAuthItem* Control(PDEV* pdev, MiddleServerAuthRecord& r) {
  // The caller supplies `r` because the returned pointer points into it; the pointer is good only
  // while that copy lives.
  r = Interim_Record(pdev);
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  // Without a job command state the first control is taken.
  const int i = s ? s->interimIndex : 0;
  return i >= 0 && i < Interim_ControlCount(r) ? &r.items[i] : nullptr;
}

// A value of the control deciphered into a text (empty when there is none).
struct Plain {
  // Decipher must fill this before text() is read, as an empty vector has no terminator to find.
  std::vector<uint8_t> bytes;
  // Wiping in the destructor covers each return path of a writer, early ones included.
  ~Plain() { Cipher_Wipe(bytes.data(), bytes.size()); }
  const char* text() const { return reinterpret_cast<const char*>(bytes.data()); }
};
// The buffer is zeroed and one byte longer than the field's capacity, so a read that writes
// nothing leaves an empty text.
void Decipher(PDEV* pdev, const MiddleServerAuthItem& item, InterimField f, Plain& out) {
  // The settings' reader: secrets held with the password cipher and the
  // other values alike.
  out.bytes.assign(f.capacity + 1u, 0);
  MidSrv_GetValue(pdev->printer, &item, f, reinterpret_cast<char*>(out.bytes.data()), out.bytes.size());
}

// Field `f` of the control the header is emitting, deciphered; false through
// the settings interface or outside the form's controls.
bool ControlValue(PDEV* pdev, bool api, InterimField f, Plain& out) {
  if (api) return false;
  MiddleServerAuthRecord r;
  const MiddleServerAuthItem* c = Control(pdev, r);
  if (!c) return false;
  // The record copy ends with this function; only the deciphered bytes in `out` outlive it.
  Decipher(pdev, *c, f, out);
  return true;
}

// A text from the device or the user: control bytes and quotes neutralised,
// capped, and never read by the backslash rule.
int OutsideBytes(std::string text, char* out, uint32_t n) {
  // The text is taken by value because it is neutralised in place; resizing to the returned length
  // drops the tail.
  text.resize(Tpl_NeutraliseValue(text.data(), text.size(), std::min<size_t>(kTplOutsideValueMax, n), true));
  PutBytes(text, out, n);
  // An empty text still counts as a value, unlike the 0 returned when there is no control.
  return 1;
}

// `format` must take exactly one long. The longest 64-bit value needs 20 characters with its sign,
// which fits the 24 bytes.
int Formatted(const char* format, long v, char* out, uint32_t n) {
  char b[24];
  std::snprintf(b, sizeof b, format, v);
  return Tpl_WriteValueText(b, false, out, n);
}

// A date-and-time part: a number in its width, an empty text left empty.
int DatePart(PDEV* pdev, bool api, char* out, uint32_t n, int field, const char* format) {
  Plain p;
  if (!ControlValue(pdev, api, kInterimDate[field], p)) return 0;
  // Without this test an unset part would go on to the parse and come out as a number.
  if (!p.text()[0]) return Empty(out, n);
  // The width is a minimum: 7 with %02ld becomes 07, while 123 keeps its three digits.
  return Formatted(format, static_cast<int32_t>(XL_ParseDecimal(p.text())), out, n);
}

}  // namespace

int P_InpControlCount(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // Needs no current control, so a form without controls writes the number 0.
  return Number(Interim_ControlCount(Interim_Record(pdev)), utf8, out, n);
}

int P_InpControlNumber(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  // Counts from one: index 0, or no job state at all, writes 1.
  return Number((s ? s->interimIndex : 0) + 1, utf8, out, n);
}

int P_InpControlID(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  MiddleServerAuthRecord r;
  const MiddleServerAuthItem* c = Control(pdev, r);
  if (!c) return 0;
  // The stored name can fill all 32 bytes with no terminator; the 33rd byte stays zero and ends
  // it.
  char id[33] = {};
  std::memcpy(id, c->szName, 32);
  return Tpl_WriteOutsideText(id, utf8, out, n);
}

int P_InpControlType(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  MiddleServerAuthRecord r;
  const MiddleServerAuthItem* c = Control(pdev, r);
  if (!c) return 0;
  // Stays null for a kind with no word below, and the writer then returns 0.
  const char* word = nullptr;
  switch (c->kind) {
    case 1: case 5: case 9: case 10: word = "STRING"; break;
    case 2: word = "NUMERIC"; break;
    case 3: word = "TOGGLE"; break;
    case 6: word = "STATICSELECT"; break;
    case 4: {
      static const char* const kDate[] = {"DATEANDTIME1", "DATEANDTIME2", "DATEANDTIME3", "DATEANDTIME4"};
      // The date form is a raw byte inside the item: 1 picks DATEANDTIME1 and 4 picks
      // DATEANDTIME4, while 0 or 5 gives no word.
      const uint8_t kind = reinterpret_cast<const uint8_t*>(c)[kInterimDateKind];
      if (kind >= 1 && kind <= 4) word = kDate[kind - 1];
      break;
    }
    default: break;
  }
  return word ? Word(word, utf8, out, n) : 0;
}

int P_InpStringValue(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  if (api) return 0;
  MiddleServerAuthRecord r;
  const MiddleServerAuthItem* c = Control(pdev, r);
  if (!c) return 0;
  Plain p;
  Decipher(pdev, *c, kInterimText, p);
  char logon[401];
  SecretString text;
  // When this succeeds, the logon name takes the place of the control's deciphered text.
  if (Tpl_InterimLogonName(pdev, *c, logon)) {
    text.s.assign(logon, strnlen(logon, sizeof logon));
    Cipher_Wipe(logon, sizeof logon);
  } else {
    text.s = p.text();
  }
  // Line breaks of the value are written as two backslashes.
  std::string& s = text.s;
  // Must run before OutsideBytes, which neutralises control bytes and would hide the pairs. The
  // length is unchanged, and testing i + 1 keeps an empty text from underflowing.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '\r' && s[i + 1] == '\n') s[i] = s[i + 1] = '\\';
  return OutsideBytes(s, out, n);
}

int P_InpNumericValue(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  Plain p;
  if (!ControlValue(pdev, api, kInterimNumber, p)) return 0;
  // An empty value is not kept empty here, unlike the date parts.
  return Formatted("%ld", Qmd_AtoI(p.text()), out, n);
}

int P_InpToggleValue(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  Plain p;
  if (!ControlValue(pdev, api, kInterimNumber, p)) return 0;
  return Tpl_WriteValueText(XL_ParseDecimal(p.text()) ? "true" : "false", false, out, n);
}

int P_InpDateTimeYear(PDEV* p, bool a, bool, int, char* o, uint32_t n) { return DatePart(p, a, o, n, 0, "%04ld"); }
int P_InpDateTimeMonth(PDEV* p, bool a, bool, int, char* o, uint32_t n) { return DatePart(p, a, o, n, 1, "%02ld"); }
int P_InpDateTimeDay(PDEV* p, bool a, bool, int, char* o, uint32_t n) { return DatePart(p, a, o, n, 2, "%02ld"); }
int P_InpDateTimeHour(PDEV* p, bool a, bool, int, char* o, uint32_t n) { return DatePart(p, a, o, n, 3, "%02ld"); }
int P_InpDateTimeMinute(PDEV* p, bool a, bool, int, char* o, uint32_t n) { return DatePart(p, a, o, n, 4, "%02ld"); }

int P_InpDateTimeTZHour(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  Plain p;
  if (!ControlValue(pdev, api, kInterimDate[5], p)) return 0;
  if (!p.text()[0]) return Empty(out, n);
  const long v = static_cast<int32_t>(XL_ParseDecimal(p.text()));
  // The sign is written apart from the digits because it counts toward the width: -5 through %02ld
  // would give -5, not -05. A zero hour loses its sign.
  if (p.text()[0] == '-' && v != 0)
    return Formatted("-%02ld", static_cast<int32_t>(XL_ParseDecimal(p.text() + 1)), out, n);
  return Formatted("%02ld", v, out, n);
}

int P_InpDateTimeTZMinute(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  if (api) return 0;
  MiddleServerAuthRecord r;
  const MiddleServerAuthItem* c = Control(pdev, r);
  if (!c) return 0;
  Plain hour, minute;
  // The hour is read only for its sign, which the minute has to repeat.
  Decipher(pdev, *c, kInterimDate[5], hour);
  Decipher(pdev, *c, kInterimDate[6], minute);
  if (!minute.text()[0]) return Empty(out, n);
  const long m = static_cast<int32_t>(XL_ParseDecimal(minute.text()));
  // Hour -5 with minute 30 writes -30, and minute 0 writes 00. For hour -0 the minute alone
  // carries the sign.
  return Formatted(hour.text()[0] == '-' && m != 0 ? "-%02ld" : "%02ld", m, out, n);
}

int P_InpSelectionID(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  Plain p;
  if (!ControlValue(pdev, api, kInterimSelection, p)) return 0;
  return OutsideBytes(p.text(), out, n);
}

int P_InterimScreenID(PDEV* pdev, bool api, bool, int, char* out, uint32_t n) {
  if (api) return 0;
  const MiddleServerAuthRecord r = Interim_Record(pdev);
  // The setting name may fill its array unterminated, so its length is bounded by the array size.
  return OutsideBytes(std::string(r.szSettingName, strnlen(r.szSettingName, sizeof r.szSettingName)), out, n);
}

}  // namespace tplv
}  // namespace vx::render
