// Values of the template parameters: the job, its users and accounts,
// paper, trays, finishing and colour adjustment.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "../lists/jobcmd_internal.h"
#include "param_support.h"
#include "param_encrypt.h"
#include "param_internal.h"
#include "param_values.h"
#include "param_per_page.h"
#include "stringapiset.h"
#include "sysinfoapi.h"
#include "winspool.h"

namespace vx::render {


using namespace tplv;

namespace {

// Copies at most maxChars units, or fewer if the array itself is shorter, and stops at the first
// zero. A field filled to its last unit therefore needs no terminator, and the length of the
// result is the true text length.
template <size_t N>
std::u16string WideField(const WCHAR (&field)[N], size_t maxChars) {
  // Fields of the packed settings may sit at odd offsets: copy unit by unit.
  std::u16string w;
  // The limit is the smaller of the declared array size and the caller's cap, so a cap larger than
  // the field can never read past it.
  const size_t limit = std::min(N, maxChars);
  for (size_t i = 0; i < limit; ++i) {
    WCHAR c;
    std::memcpy(&c, reinterpret_cast<const uint8_t*>(field) + 2 * i, 2);
    if (!c) break;
    w.push_back(c);
  }
  // An empty field gives an empty string, which the callers pass on to the writer like any other
  // text.
  return w;
}

// Shared last step of the handlers that hold UTF-16 text. The size goes along with the pointer,
// and utf8 selects the encoding the placeholder asked for.
int OutsideWide(const std::u16string& w, bool utf8, char* out, uint32_t n) {
  return Tpl_WriteOutsideWide(w.c_str(), w.size(), utf8, out, n);
}

// A stored password of the settings: deciphered copy, CR LF written as two
// backslashes, in the placeholder's encoding.
int Password(PDEV* pdev, const BYTE* stored, size_t storedSize, WORD storedLength, bool utf8, char* out, uint32_t n) {
  // The buffer starts out as an empty string, so both early results leave something terminated
  // behind; with n == 0 there is no byte to write.
  if (n) out[0] = 0;
  // Returning 1 with empty text means the value is known and empty. Returning 0, as further down,
  // means there is no value. The two must stay distinct.
  if (storedLength == 0) return 1;  // no password was given
  // Work on a private copy, because the cipher call replaces the bytes in place and the job
  // settings have to keep the stored form. The whole field is copied, whatever the recorded length
  // says.
  std::vector<uint8_t> buf(storedSize + 2, 0);
  std::memcpy(buf.data(), stored, storedSize);
  // The recorded length comes from the settings and may exceed the field, so it is cut to the
  // field size before it reaches the cipher.
  const DWORD length = std::min<DWORD>(storedLength, static_cast<DWORD>(storedSize));
  // The result is used as a count of plain bytes. Zero or a negative result lets the loop below
  // run no round at all, which leaves w empty and ends in the return of 0.
  const int32_t plain = Cipher_DecryptPasswordBinary(pdev->printer, buf.data(), length, static_cast<DWORD>(storedSize));
  SecretString text;
  std::u16string w;
  // Two bytes make one unit, and both must lie inside the plain length and inside the field. With
  // plain == 6 the rounds are i = 0, 1 and 2; with plain == 7 the odd last byte is ignored.
  for (int32_t i = 0; 2 * i + 1 < plain && 2 * static_cast<size_t>(i) + 1 < storedSize; ++i) {
    // The low byte comes first, so the bytes 41 00 form the unit 0x0041.
    const char16_t c = static_cast<char16_t>(buf[2 * i] | buf[2 * i + 1] << 8);
    if (!c) break;
    w.push_back(c);
  }
  // Wipe before the test for an empty result, so that the plain bytes are cleared on the failing
  // path as well.
  Cipher_Wipe(buf.data(), buf.size());
  // A stored password that does not decipher must not go out as an empty one.
  if (w.empty()) return 0;
  // After this conversion the UTF-16 copy is no longer needed and is wiped at once; only the
  // converted text lives on to the end of the function.
  text.s = WideToBytes(w.c_str(), w.size(), utf8);
  Cipher_Wipe(w.data(), w.size() * 2);
  std::string& s = text.s;
  // Works on the converted bytes and keeps the length: 61 0D 0A 62 becomes 61 5C 5C 62. Writing
  // the test as i + 1 < size() keeps an empty string from wrapping around, which size() - 1 would
  // do.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '\r' && s[i + 1] == '\n') s[i] = s[i + 1] = '\\';
  PutBytes(s, out, n);
  return 1;
}

// ---- Table A: the job, its users and accounts.

int P_UserName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // The api flag divides the names into two groups: a few handlers answer only when it is set,
  // most only when it is clear. The wrong group gets 0, meaning no value, and the output buffer is
  // left untouched here.
  if (!api) return 0;
  SecretString name;
  // The encoding is already chosen in this call, which is why the write below passes false instead
  // of utf8.
  name.s = Tpl_GetUserNameText(pdev, utf8);
  // The user name always leaves room for its terminator.
  return Tpl_WriteOutsideText(name.s.c_str(), false, out, n ? n - 1 : 0);
}

// Answered only when api is set, and taken from the clock at the moment of the call, so two calls
// around midnight may differ.
int P_DateStamp(PDEV*, bool api, bool utf8, int, char* out, uint32_t n) {
  if (!api) return 0;
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char b[16];
  // The remainders bound each part to its printed width, so the text has 8 digits and fits the 16
  // bytes. 5 March 2024 gives 20240305, in local time.
  std::snprintf(b, sizeof b, "%04d%02d%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100);
  return Word(b, utf8, out, n);
}

int P_JobName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (!api) return 0;
  std::u16string name = WideField(pdev->documentName, 259);
  // The model's switch that puts the identification text in front of the
  // name is not among the capability values loaded here, so it counts as off.
  if (name.size() > 259) name.resize(259);
  return OutsideWide(name, utf8, out, n);
}

// The name is in the table, so a lookup finds it, but the handler reports no value whatever its
// arguments are.
int P_JobNameCustom(PDEV*, bool, bool, int, char*, uint32_t) { return 0; }

int P_SecPassword(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // The size of the field and the recorded length are passed separately: the first bounds every
  // read, the second says how much of the field is in use.
  return Password(pdev, o->bySecurePrintPass, sizeof o->bySecurePrintPass, o->wSecurePrintPassLen, utf8, out, n);
}

int P_HostName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // The text is reached by byte offset into abRest: 17 units of two bytes, that is bytes 81 to
  // 114. The units are copied with memcpy since the address need not be aligned for char16_t.
  const uint8_t* tail = JobSettings(pdev)->devDMode.abRest + 81;
  std::u16string w;
  for (size_t i = 0; i < 17; ++i) {
    char16_t c;
    std::memcpy(&c, tail + 2 * i, 2);
    // A zero unit ends the text early; without one all 17 units are taken.
    if (!c) break;
    w.push_back(c);
  }
  return OutsideWide(w, utf8, out, n);
}

int P_EmailAddress(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szEmailAddress, 128), utf8, out, n);
}

int P_AccessNumber(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // The access number the Initialize page keeps: 5 bytes of ANSI text at 8070.
  char text[sizeof(OEMDEV::abReserved8070) + 1] = {};
  // The local array is one byte longer than the field and starts zeroed, so a field filled to its
  // last byte still ends in a terminator.
  std::memcpy(text, JobOem(pdev)->abReserved8070, sizeof(OEMDEV::abReserved8070));
  return Tpl_WriteOutsideText(text, utf8, out, n);
}

int P_Copies(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return Number(JobOem(pdev)->nCopies, utf8, out, n);
}

int P_SecurePrintId(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // This value and the two box values below exist only while the _DLG_USRSET_TYPE2 interface type
  // is enabled. Otherwise the answer is 0, even if the settings still hold text for them.
  if (api || !IsUITypeEnabled("_DLG_USRSET_TYPE2")) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szSecurePrintID, 16), utf8, out, n);
}

int P_BoxNum(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api || !IsUITypeEnabled("_DLG_USRSET_TYPE2")) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szBoxNumber, 16), utf8, out, n);
}

int P_BoxFileName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api || !IsUITypeEnabled("_DLG_USRSET_TYPE2")) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szBoxFileName, 30), utf8, out, n);
}

int P_RecipientUserName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // With simple authentication on, the Windows logon name takes the place of the name stored in
  // the settings. P_RecipientPassword tests the same condition, so the name and the password
  // always come from the same choice.
  if (Tpl_SimpleAuthOn(pdev)) {
    WCHAR user[261] = {};
    // GetUserNameW counts in characters and includes the terminator, so the size matches the
    // array.
    DWORD size = 261;
    if (GetUserNameW(user, &size) && user[0]) {
      SecretString s;
      s.s = WideToBytes(reinterpret_cast<char16_t*>(user), 260, utf8);
      // The limit applies to the encoded bytes, not to the characters: 100 characters of three
      // UTF-8 bytes each make 300 bytes and are not used. In that case, and when the logon name is
      // missing or empty, control falls through to the stored name.
      if (s.s.size() <= 261) return Tpl_WriteOutsideText(s.s.c_str(), false, out, n);
    }
  }
  return OutsideWide(WideField(JobOem(pdev)->szUserNameW, 80), utf8, out, n);
}

int P_RecipientPassword(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // A logon name goes out without a password. The value is reported as known and empty, not as
  // missing, and the stored password is not even deciphered.
  if (Tpl_SimpleAuthOn(pdev)) {
    if (n) out[0] = 0;
    return 1;
  }
  const OEMDEV* o = JobOem(pdev);
  return Password(pdev, o->byUserPass, sizeof o->byUserPass, o->wUserPassLen, utf8, out, n);
}

int P_PublicUser(PDEV*, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // The word is fixed and depends on no setting.
  return Word("Public", utf8, out, n);
}

int P_DepartmentName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szDepartmentNameW, 12), utf8, out, n);
}

int P_DepartmentPassword(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  return Password(pdev, o->byDepartmentPass, sizeof o->byDepartmentPass, o->wDepartmentPassLen, utf8, out, n);
}

int P_DriverJobId(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // One byte more than the 27 that are copied, and zeroed, so the id is terminated even when all
  // 27 are in use.
  char id[28] = {};
  std::memcpy(id, pdev->driverJobId, 27);
  return Tpl_WriteOutsideText(id, utf8, out, n);
}

int P_ServerSetting(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  const DevOption* d = JobDevOption(pdev);
  // The engine setting is read only when the OTHERTAB_ENABLE interface type is on. Zero otherwise,
  // which also rules out the forced value further down.
  const int32_t engine = IsUITypeEnabled("OTHERTAB_ENABLE") ? Tpl_ReadAuthUseEngine(pdev) : 0;
  // A local copy, because the check below receives its address and may change it; the number
  // stored in the job settings stays as it is.
  int16_t s = o->nUserServerSetting;
  Tpl_CheckAuthServerNumber(ModelCap(), d, engine, o->nUserType == 1, &s);
  // This comes after the check on purpose: either of the two combined engine-and-server options
  // overrides whatever number the check left in s.
  if (engine && (Opt_IsSelected(d, "DevUserAuthentication", "DevUserAuthentic_EngineandGSV") ||
                 Opt_IsSelected(d, "DevUserAuthentication", "DevUserAuthentic_EngineandISV")))
    s = 21;
  // 21 is the internal number and goes out as 101, whether it was forced above or was there
  // before. Every other number goes out unchanged, so 3 stays 3.
  return Number(s == 21 ? 101 : s, utf8, out, n);
}

int P_TreeDomainName(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szTreeDomainNameW, 80), utf8, out, n);
}

int P_ExpenseCode(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return OutsideWide(WideField(JobOem(pdev)->szExpenseCodeW, 8), utf8, out, n);
}

int P_ExpenseCodePassword(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  return Password(pdev, o->byExpenseCodePass, sizeof o->byExpenseCodePass, o->wExpenseCodePassLen, utf8, out, n);
}

int P_KrbrsContextID(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (!api) return 0;
  DWORD id;
  // Copied bytewise, as the field of the packed settings may not be aligned for a DWORD.
  std::memcpy(&id, &JobOem(pdev)->dwSecurityContextId, 4);
  // The id is written as a signed 32-bit number, so 0xFFFFFFFF goes out as -1. The cast through
  // int32_t is what gives that result even where long has 64 bits.
  return Number(static_cast<long>(static_cast<int32_t>(id)), utf8, out, n);
}

int P_KrbrsMICToken(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (!api) return 0;
  SecretString b64;
  // The whole array is encoded, since no separate length is passed for it; unused bytes at its end
  // become part of the text.
  b64.s = Tpl_Base64(JobOem(pdev)->byMICToken, sizeof JobOem(pdev)->byMICToken);
  return Word(b64.s.c_str(), utf8, out, n);
}

// ---- Table B: paper, trays and media.

}  // namespace

// Paper type of the tray the job draws from, as a number for the model's media list. Models
// without the media type detail have one type for the whole job; the others keep a type per tray.
// It stands outside the unnamed namespace because it belongs to tplv.
long tplv::TrayPaperType(PDEV* pdev) {
  const OEMDEV* o = JobOem(pdev);
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->bCapMediaTypeDetail) return o->nMediaType;
  const ModelContext* ctx = Ctx_Current();
  // The first tray id is only asked for when a model context with tray records exists; -1 takes
  // its place otherwise.
  const int16_t first = ctx && ctx->trayRecords ? Tpl_FirstTrayId() : -1;
  // The first tray has its own record, PTInfoAuto, so it must be tested before the list of the
  // other trays is searched.
  if (o->nDefaultSource == first) return o->PTInfoAuto.nPaperType2;
  // The first entry whose nValue equals the job's source decides. A source that matches no entry
  // ends in 0.
  for (const PaperTypeInfo& p : o->PTInfoEach)
    if (p.nValue == o->nDefaultSource) return p.nPaperType2;
  return 0;
}

namespace {

int P_InTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  // Without a model capability record the list pointer is null, and ListName is left to handle
  // that. The media type and output tray handlers below do the same.
  return ListName(cap ? cap->pInTray : nullptr, JobOem(pdev)->nDefaultSource, utf8, out, n);
}

int P_MediaType(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  // The number comes from TrayPaperType, so on models with per-tray detail the name follows the
  // selected tray and not the job's own nMediaType.
  return ListName(cap ? cap->pMediaType2 : nullptr, TrayPaperType(pdev), utf8, out, n);
}

int P_OutputTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  return ListName(cap ? cap->pOutputTray : nullptr, JobOem(pdev)->nOutBin, utf8, out, n);
}

// ---- Table C: finishing and layout.

int P_HolePunch(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // nPunchNum is a code, one lower than the number written: 1 gives 2, 2 gives 3 and 3 gives 4. A
  // cleared bPunch or any other code gives OFF.
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  const char* w = !o->bPunch ? "OFF" : o->nPunchNum == 1 ? "2" : o->nPunchNum == 2 ? "3" : o->nPunchNum == 3 ? "4" : "OFF";
  return Word(w, utf8, out, n);
}

int P_Staple(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  const char* w = "OFF";
  // Stapling goes before the centre fold: CENTER can only appear while bStaple is clear. With
  // bStaple set and mode 8, which has no word, the result is OFF even if bCenterStapleFold is set
  // too.
  if (o->bStaple) {
    const int m = o->nStapleMode;
    w = m == 3 ? "LEFT1POINT" : m == 4 ? "RIGHT1POINT" : (m >= 5 && m <= 7) ? "ANY2POINT" : m == 9 ? "LEFT1POINTZERODEG" : "OFF";
  } else if (o->bCenterStapleFold) {
    w = "CENTER";
  }
  return Word(w, utf8, out, n);
}

int P_Binding(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const int b = Tpl_BindingCode(pdev);
  // Three codes each stand for RIGHT and TOP; every other code, including unknown ones, falls back
  // to LEFT.
  const char* w = (b == 1 || b == 5 || b == 16) ? "RIGHT" : (b == 2 || b == 6 || b == 17) ? "TOP" : "LEFT";
  return Word(w, utf8, out, n);
}

int P_Duplex(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // 1 is one-sided. 3 and 4 count as two-sided only if the model's capability value 0 is nonzero.
  // All other codes, 2 for example, give ON without asking the model.
  const char* w = o->nDuplex == 1 ? "OFF"
                  : (o->nDuplex == 3 || o->nDuplex == 4) ? (Job_ModelCapabilityValue(0) ? "ON" : "OFF")
                                                         : "ON";
  return Word(w, utf8, out, n);
}

// Common first step of the four perfect binding values. It empties the output when the binding is
// off and tells so through off, which the caller must test; the return value carries no
// information.
int PerfectBinding(PDEV* pdev, char* out, uint32_t n, bool& off) {
  off = !JobOem(pdev)->bPerfectBinding;
  if (off && n) out[0] = 0;
  return 1;
}

int P_PBMode(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  bool off;
  PerfectBinding(pdev, out, n, off);
  // Tested before api, so with the binding off both kinds of call get a known, empty value. Only
  // with the binding on does an api call get 0. The next three handlers keep this order.
  if (off) return 1;
  if (api) return 0;
  const int m = JobOem(pdev)->nCoverMode;
  // Modes 2, 3 and 4 have words of their own; any other mode is written as BLANK.
  return Word(m == 2 ? "1IN1" : m == 3 ? "2IN1" : m == 4 ? "3IN1" : "BLANK", utf8, out, n);
}

int P_PBDuplex(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  bool off;
  PerfectBinding(pdev, out, n, off);
  if (off) return 1;
  if (api) return 0;
  return Word(JobOem(pdev)->bCoverDuplex ? "ON" : "OFF", utf8, out, n);
}

int P_PBTrim(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  bool off;
  PerfectBinding(pdev, out, n, off);
  if (off) return 1;
  if (api) return 0;
  return Word(JobOem(pdev)->bCoverTrim ? "ON" : "OFF", utf8, out, n);
}

int P_PBSpin(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  bool off;
  PerfectBinding(pdev, out, n, off);
  if (off) return 1;
  if (api) return 0;
  return Number(JobOem(pdev)->nSpinWidth_mm, utf8, out, n);
}

int P_TISInfo(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  // Same scheme as perfect binding: with the tab shift off the value is empty but known, whatever
  // api says, and the width is not looked at.
  if (!JobOem(pdev)->bTABImageShift) {
    if (n) out[0] = 0;
    return 1;
  }
  if (api) return 0;
  return Number(JobOem(pdev)->nTABWidth_mm, utf8, out, n);
}

int P_DivideFinish(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return Number(JobOem(pdev)->nPageLoopNum, utf8, out, n);
}

int P_FoldPageFinish(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return Number(JobOem(pdev)->nFoldPageNum, utf8, out, n);
}

// One body for eight table rows. Back chooses the side of the sheet; Which chooses horizontal
// shift, vertical shift, interval or offset, in the order 0 to 3.
template <bool Back, int Which>
int P_ImgShift(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  ImgShiftSide side;
  // The record is copied out of the packed settings first, so the fields below are read from an
  // aligned local.
  std::memcpy(&side, Back ? &o->ImgShiftBackSide : &o->ImgShiftFronSide, sizeof side);
  long v = 0;
  switch (Which) {
    // The distance and its direction are stored apart, and a direction byte of 0 means negative:
    // nX == 5 goes out as -5 with byHShift == 0 and as 5 otherwise. The vertical shift follows the
    // same rule.
    case 0: v = side.byHShift == 0 ? -side.nX : side.nX; break;
    case 1: v = side.byVShift == 0 ? -side.nY : side.nY; break;
    case 2: v = side.nInterval; break;
    default: v = side.nOffset; break;
  }
  return Number(static_cast<int16_t>(v), utf8, out, n);
}

// ---- Table E: colour adjustment (signed bytes).

enum class ColAdjCond { kAny, kAll, kEach };

// Writes one byte of the ColorAdjustMFP record, found by its offset. Cond ties the value to
// nMatchSettings: kAll needs 0, kEach needs 1, and kAny is written in every mode.
template <size_t Offset, ColAdjCond Cond>
int P_ColAdj(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = JobOem(pdev);
  const int m = o->ColorAdjustMFP.nMatchSettings;
  // A value that does not belong to the current mode is empty but known, and this is decided
  // before api is tested. In a mode other than 0 or 1 both the kAll and the kEach values are
  // empty.
  if ((Cond == ColAdjCond::kAll && m != 0) || (Cond == ColAdjCond::kEach && m != 1)) {
    if (n) out[0] = 0;
    return 1;
  }
  if (api) return 0;
  // The byte is read as signed, so 0xFB gives -5; as an unsigned byte it would go out as 251.
  const int8_t v = static_cast<int8_t>(reinterpret_cast<const uint8_t*>(&o->ColorAdjustMFP)[Offset]);
  return Number(v, utf8, out, n);
}

// ---- Table F: stamps, copy protection, numbering, header, footer and overlays.

const char* DateWord(int f) {
  // The words count one ahead of the codes: 0 gives DATE1, 1 gives DATE2, up to 4 for DATE5. Codes
  // outside that range fall back to DATE1, so a date is never switched off here.
  switch (f) {
    case 1: return "DATE2";
    case 2: return "DATE3";
    case 3: return "DATE4";
    case 4: return "DATE5";
    default: return "DATE1";
  }
}
// Unlike the date, the time has a word for off. Callers pass 0 to get it when their separate time
// flag is cleared.
const char* TimeWord(int f) { return f == 1 ? "TIME1" : f == 2 ? "TIME2" : "OFF"; }

// True for the copy protection capabilities 2 and 3, which change how stamps, effect and contrast
// are read below. Without a capability record the answer is false.
bool CopyProtectType23() {
  const CmnDevCap* cap = ModelCap();
  return cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3);
}

// A field of the packed settings read without binding a reference to it.
template <typename T>
T PackedAt(const void* at) {
  // T has to be a plain type that may be copied bytewise, as the packed fields used here are.
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
// Relies on a variable named o that points to the OEMDEV in the calling function; it will not
// compile where there is none.
#define Packed(field) PackedFieldOf(o, field)
// The field name serves twice: decltype takes its type without evaluating the expression, and
// offsetof finds its place. Nested names such as DateTimePageNo.nPN_StartPage work too, as long as
// the path starts at OEMDEV.
#define PackedFieldOf(record, field)                                   \
  PackedAt<std::remove_cvref_t<decltype((record)->field)>>(           \
      reinterpret_cast<const char*>(record) + offsetof(OEMDEV, field))

// Builds a complete handler around one expression, with the usual api test in front. The
// expression may use o; the cast to void covers those that do not. A comma outside parentheses in
// the expression would be taken as a further macro argument.
#define SETTING_NUMBER(fn, expr)                                   \
  int fn(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) { \
    if (api) return 0;                                             \
    const OEMDEV* o = JobOem(pdev);                                \
    (void)o;                                                       \
    return Number(static_cast<long>(expr), utf8, out, n);          \
  }
// The same frame for values that are words; the expression must yield a C string.
#define SETTING_WORD(fn, expr)                                     \
  int fn(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) { \
    if (api) return 0;                                             \
    const OEMDEV* o = JobOem(pdev);                                \
    (void)o;                                                       \
    return Word(expr, utf8, out, n);                               \
  }

// Some rows choose their source. The overlay values for the back come from the surface record
// while bDevOvlSameSurface is set, and from DevOvlBack otherwise. The composition word reads the
// CP or the SS placement, depending on bCompositeMethod. The casts matter too: the density is
// taken as an unsigned byte, so 0xFF is 255, while the two 32-bit start numbers go out as signed.
// Word choices end in a default, so an unknown code still gives a valid word.
SETTING_WORD(P_DateStampType, "TYPE1")
SETTING_NUMBER(P_PageStampStartPage, Packed(nPageStampStartPage))
SETTING_NUMBER(P_DPE_PageNumStartPage, Packed(DateTimePageNo.nPN_StartPage))
SETTING_NUMBER(P_PageStampStartNumber, Packed(nPageStampStartNum))
SETTING_NUMBER(P_DPE_PageNumStartNum, Packed(DateTimePageNo.nPN_StartNum))
SETTING_NUMBER(P_DPE_PN_ChapterNum, Packed(DateTimePageNo.nPN_ChapterNum))
SETTING_NUMBER(P_NumberingDensity, static_cast<uint8_t>(o->nNumberingDensity))
SETTING_WORD(P_NumberingColor, o->nNumberingColor == 1 ? "RED" : o->nNumberingColor == 2 ? "BLUE" : "BLACK")
SETTING_NUMBER(P_NumberingStartNumber, Packed(nNumberingStartNum))
SETTING_WORD(P_CP_PatSize, o->nPatternSize == 1 ? "NORMAL" : o->nPatternSize == 3 ? "LARGE" : "SMALL")
SETTING_WORD(P_CP_Effect, CopyProtectType23() && o->nCSE_CopyProtectOp == 4 ? "EFFECT1"
                          : o->nPattern == 1                                 ? "EFFECT2"
                                                                             : "EFFECT1")
SETTING_WORD(P_CP_Composition,
             (o->bCompositeMethod ? o->nCPE_CP_Placement : o->nCPE_SS_Placement) == 1 ? "COMPOSITION2" : "COMPOSITION1")
SETTING_WORD(P_CP_Angle, Packed(nAngle) == 0 ? "45" : Packed(nAngle) == 2 ? "315" : "0")
SETTING_NUMBER(P_StartNumber, static_cast<int32_t>(Packed(dwStartNumber)))
SETTING_NUMBER(P_HFE_SelectDevSetting, Packed(nHFE_DevSetting))
SETTING_NUMBER(P_HFE_StartNum, static_cast<int32_t>(Packed(dwHFE_StartNumber)))
SETTING_NUMBER(P_DevOvlSurfaceSelNameAsNumber, o->DevOvlInfo.DevOvlSurface.nDevOvlNo)
SETTING_NUMBER(P_DevOvlSurfaceSelDenValue, o->DevOvlInfo.DevOvlSurface.nDevOvlDensity)
SETTING_NUMBER(P_DevOvlBackSelNameAsNumber, o->DevOvlInfo.bDevOvlSameSurface ? o->DevOvlInfo.DevOvlSurface.nDevOvlNo
                                                                           : o->DevOvlInfo.DevOvlBack.nDevOvlNo)
SETTING_NUMBER(P_DevOvlBackSelDenValue, o->DevOvlInfo.bDevOvlSameSurface
                                            ? o->DevOvlInfo.DevOvlSurface.nDevOvlDensity
                                            : o->DevOvlInfo.DevOvlBack.nDevOvlDensity)

#undef SETTING_NUMBER
#undef SETTING_WORD

int P_CP_Color(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // Each method keeps its own colour, so bCompositeMethod decides which field counts; the density
  // below is chosen in the same way. Codes other than 6 and 7 are written as BLACK.
  const int c = o->bCompositeMethod ? Packed(nCPE_CP_Color) : Packed(nCPE_SS_Color);
  return Word(c == 6 ? "MAGENTA" : c == 7 ? "CYAN" : "BLACK", utf8, out, n);
}

int P_CP_Density(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // The printer knows one lighter and two darker steps; a model's density
  // range stays inside them, so every step it offers has its own word.
  const int d = o->bCompositeMethod ? Packed(nCPE_CP_Density) : Packed(nCPE_SS_Density);
  const char* word = d == -1 ? "DENSITYL1" : d == 1 ? "DENSITYD1" : d == 2 ? "DENSITYD2" : "DENSITYN";
  return Word(word, utf8, out, n);
}

int P_CP_Contrast(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // Under copy protection capability 2 or 3 with operation 4 the contrast is fixed at normal, and
  // the stored value is not read.
  if (CopyProtectType23() && o->nCSE_CopyProtectOp == 4) return Word("CONTRASTN", utf8, out, n);
  // Only the composite method has a contrast of its own; without it 0 is used, which gives
  // CONTRASTN. The steps run from -2 to 2, and anything outside them is normal as well.
  const int k = o->bCompositeMethod ? Packed(nCPE_CP_Contrast) : 0;
  return Word(k == -2 ? "CONTRASTM2" : k == -1 ? "CONTRASTM1" : k == 1 ? "CONTRASTP1" : k == 2 ? "CONTRASTP2" : "CONTRASTN",
              utf8, out, n);
}

int P_DPE_DateTimeDate(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = JobOem(pdev);
  // A switched-off date and time stamp has no value at all and gives 0, unlike the empty values of
  // the perfect binding group.
  if (api || !o->DateTimePageNo.bDateTime) return 0;
  return Word(DateWord(Packed(DPE_DateTime.wDateFormat)), utf8, out, n);
}

int P_DPE_DateTimeTime(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = JobOem(pdev);
  if (api || !o->DateTimePageNo.bDateTime) return 0;
  // The format counts only while bTimeFormat is set; otherwise 0 is passed and TimeWord answers
  // OFF. So the date can be printed without the time.
  return Word(TimeWord(Packed(DPE_DateTime.bTimeFormat) ? Packed(DPE_DateTime.wTimeFormat) : 0), utf8, out, n);
}

// Second selects where the format comes from: the CP_DateTime record, or the plain nDateFormat and
// nTimeFormat fields. Both forms depend on the same bTimeDate switch.
template <bool Second>
int P_CP_Date(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = JobOem(pdev);
  if (api || !o->bTimeDate) return 0;
  return Word(DateWord(Second ? Packed(CP_DateTime.wDateFormat) : o->nDateFormat), utf8, out, n);
}

template <bool Second>
int P_CP_Time(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = JobOem(pdev);
  if (api || !o->bTimeDate) return 0;
  // CP_DateTime has a separate flag for the time, which must be set before its format counts. The
  // plain field needs none, because there 0 itself means off.
  const int f = Second ? (Packed(CP_DateTime.bTimeFormat) ? Packed(CP_DateTime.wTimeFormat) : 0) : o->nTimeFormat;
  return Word(TimeWord(f), utf8, out, n);
}

// The eight words of the copy-protect pattern; the extended form also names
// distribution numbers and job ids.
template <bool Extended>
int P_CP_Pattern(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  // Not const, unlike in the other handlers, because the stamp type may be written back below.
  OEMDEV* o = JobOem(pdev);
  // All eight places start as OFF, so the text has eight words however few features are on.
  const char* words[8] = {"OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
  size_t next = 0;
  // Fills the next free place. The stamp, date, time, serial number, numbering and job id make six
  // words at most, so the bound is there for later additions.
  auto add = [&](const char* w) {
    if (next < 8) words[next++] = w;
  };
  if (o->bStamp) {
    // These models encode the kind of stamp in nFixedStamp: above 100 is an arbitrary stamp, up to
    // 100 a fixed one. The result is stored in the job settings through o, so it outlasts this
    // call.
    if (CopyProtectType23()) o->nStampType = o->nFixedStamp > 100 ? 1 : 0;
    // A stamp takes the first place even when its word is OFF, and the others follow from the
    // second. Without a stamp they start at the first place. A fixed stamp with date, time and
    // serial number gives FIXED,DATE,TIME,SERIALNUMBER and four times OFF.
    words[0] = o->nStampType == 1 ? "ARBITRARY" : o->bCopyProtect ? "FIXED" : "OFF";
    next = 1;
  }
  if (o->bTimeDate) {
    add("DATE");
    // The time is only named together with the date. The condition matches P_CP_Time of the same
    // form: the flag in CP_DateTime for the extended one, a nonzero nTimeFormat for the other.
    if (Extended ? Packed(CP_DateTime.bTimeFormat) != 0 : o->nTimeFormat != 0) add("TIME");
  }
  if (o->bSerialNo) add("SERIALNUMBER");
  if (Extended && o->bDistributionNumber) add("NUMBERING");
  if (Extended && o->bJobNumber) add("JOBID");
  std::string text;
  // The comma goes in front of every word but the first, so there is none at the end.
  for (size_t i = 0; i < 8; ++i) text += (i ? "," : "") + std::string(words[i]);
  return Word(text.c_str(), utf8, out, n);
}

int P_CP_PatIdx(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  int b = 0;
  // An index is given only when both copy protection and the stamp are on; otherwise it stays 0.
  if (o->bCopyProtect && o->bStamp) {
    // The counterpart of the 100 limit in P_CP_Pattern: an arbitrary stamp stored as 103 has index
    // 3, a fixed stamp stored as 7 keeps 7. Other models store the two kinds in separate fields
    // and let nStampType choose.
    if (CopyProtectType23()) b = o->nFixedStamp <= 100 ? o->nFixedStamp : o->nFixedStamp - 100;
    else b = o->nStampType == 1 ? o->nRecordStamp : o->nFixedStamp;
  }
  char text[48];
  // Only the first of the eight places carries an index. Even the longest int with its sign takes
  // 11 characters, so with the 14 that follow the text fits well within 48.
  std::snprintf(text, sizeof text, "%d,0,0,0,0,0,0,0", b);
  return Word(text, utf8, out, n);
}

int P_CSE_Password(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = JobOem(pdev);
  // The length is read through Packed because it is a multi-byte field of the packed settings.
  return Password(pdev, o->byCSE_Password, sizeof o->byCSE_Password, Packed(wCSE_PasswordLen), utf8, out, n);
}

// Gives a byte offset that is known at compile time, as P_ColAdj needs it for a template argument.
// It counts from the start of the colour record, not from OEMDEV.
#define CA(member) offsetof(OemColorAdjustMFP, member)

// Connects each placeholder name with its handler and a kind. Passwords, the security context
// values and InpStringValue are marked kTplSecret, and text taken from the user or the system,
// such as names, is kTplOutside. A new value needs a handler with the common signature and one row
// here; choose the kind by what the text may contain. Two rows may share a handler, as the header
// and footer start numbers do.
const TplParam kParams[] = {
    {"UserName", P_UserName, kTplOutside},
    {"DateStamp", P_DateStamp, kTplModel},
    {"JobName", P_JobName, kTplOutside},
    {"JobNameCustom", P_JobNameCustom, kTplOutside},
    {"SecPassword", P_SecPassword, kTplSecret},
    {"HostName", P_HostName, kTplOutside},
    {"EmailAddress", P_EmailAddress, kTplOutside},
    {"AccessNumber", P_AccessNumber, kTplOutside},
    {"Copies", P_Copies, kTplModel},
    {"SecurePrintId", P_SecurePrintId, kTplOutside},
    {"BoxNum", P_BoxNum, kTplOutside},
    {"BoxFileName", P_BoxFileName, kTplOutside},
    {"RecipientUserName", P_RecipientUserName, kTplOutside},
    {"RecipientPassword", P_RecipientPassword, kTplSecret},
    {"PublicUser", P_PublicUser, kTplModel},
    {"DepartmentName", P_DepartmentName, kTplOutside},
    {"DepartmentPassword", P_DepartmentPassword, kTplSecret},
    {"DriverJobId", P_DriverJobId, kTplOutside},
    {"ServerSetting", P_ServerSetting, kTplModel},
    {"TreeDomainName", P_TreeDomainName, kTplOutside},
    {"ExpenseCode", P_ExpenseCode, kTplOutside},
    {"ExpenseCodePassword", P_ExpenseCodePassword, kTplSecret},
    {"KrbrsContextID", P_KrbrsContextID, kTplSecret},
    {"KrbrsMICToken", P_KrbrsMICToken, kTplSecret},
    {"OutPaperSize", P_OutPaperSize, kTplModel},
    {"InTray", P_InTray, kTplModel},
    {"MediaType", P_MediaType, kTplModel},
    {"OutputTray", P_OutputTray, kTplModel},
    {"CustomPaperNo", P_CustomPaperNo, kTplModel},
    {"CustomPaperUnit", P_CustomPaperUnit, kTplModel},
    {"CustomPaperWidth", P_CustomPaperWidth, kTplModel},
    {"CustomPaperHeight", P_CustomPaperHeight, kTplModel},
    {"CustomPaperWidthM", P_CustomPaperWidthM, kTplModel},
    {"CustomPaperHeightM", P_CustomPaperHeightM, kTplModel},
    {"CustomPaperWidthI", P_CustomPaperWidthI, kTplModel},
    {"CustomPaperHeightI", P_CustomPaperHeightI, kTplModel},
    {"MediaWeight", P_MediaWeight, kTplModel},
    {"MediaColor", P_MediaColor, kTplModel},
    {"PaperArrangement", P_PaperArrangement, kTplModel},
    {"FrontCoverTray", P_FrontCoverTray, kTplModel},
    {"BackCoverTray", P_BackCoverTray, kTplModel},
    {"FCTrayMediaType", P_FCTrayMediaType, kTplModel},
    {"FCTrayMediaWeight", P_FCTrayMediaWeight, kTplModel},
    {"FCTrayMediaColor", P_FCTrayMediaColor, kTplModel},
    {"FCTrayMediaPrePunched", P_FCTrayMediaPrePunched, kTplModel},
    {"BCTrayMediaType", P_BCTrayMediaType, kTplModel},
    {"BCTrayMediaWeight", P_BCTrayMediaWeight, kTplModel},
    {"BCTrayMediaColor", P_BCTrayMediaColor, kTplModel},
    {"BCTrayMediaPrePunched", P_BCTrayMediaPrePunched, kTplModel},
    {"OHPOpTray", P_OHPOpTray, kTplModel},
    {"CarbonCopy_Tray", P_CarbonCopyTray, kTplModel},
    {"PBTray", P_PBTray, kTplModel},
    {"PBMode", P_PBMode, kTplModel},
    {"PBDuplex", P_PBDuplex, kTplModel},
    {"PBTrim", P_PBTrim, kTplModel},
    {"PBSpin", P_PBSpin, kTplModel},
    {"TISInfo", P_TISInfo, kTplModel},
    {"HolePunch", P_HolePunch, kTplModel},
    {"Staple", P_Staple, kTplModel},
    {"Binding", P_Binding, kTplModel},
    {"Chapter", Tpl_ChapterPages, kTplModel},
    {"PPSIndex", Tpl_PpsIndex, kTplModel},
    {"PPSParam", Tpl_PpsParam, kTplModel},
    {"PPSParam2", Tpl_PpsParam2, kTplModel},
    {"PPSMediaPrePrinted", Tpl_PpsMediaPrePrinted, kTplModel},
    {"PPSInsertPage", Tpl_PpsInsertPage, kTplModel},
    {"PPSInsertPages", Tpl_PpsInsertPages, kTplModel},
    {"Duplex", P_Duplex, kTplModel},
    {"ImgShiftMFP_FrontH", P_ImgShift<false, 0>, kTplModel},
    {"ImgShiftMFP_FrontV", P_ImgShift<false, 1>, kTplModel},
    {"ImgShiftMFP_FrontI", P_ImgShift<false, 2>, kTplModel},
    {"ImgShiftMFP_FrontO", P_ImgShift<false, 3>, kTplModel},
    {"ImgShiftMFP_BackH", P_ImgShift<true, 0>, kTplModel},
    {"ImgShiftMFP_BackV", P_ImgShift<true, 1>, kTplModel},
    {"ImgShiftMFP_BackI", P_ImgShift<true, 2>, kTplModel},
    {"ImgShiftMFP_BackO", P_ImgShift<true, 3>, kTplModel},
    {"DivideFinish", P_DivideFinish, kTplModel},
    {"FoldPageFinish", P_FoldPageFinish, kTplModel},
    {"ColAdj_Brightness", P_ColAdj<CA(MatchAll.nBrightness), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_Contrast", P_ColAdj<CA(MatchAll.nContrast), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_Saturation", P_ColAdj<CA(MatchAll.nSaturation), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_BrightnessText", P_ColAdj<CA(EachText.Match.nBrightness), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_BrightnessPhoto", P_ColAdj<CA(EachPhoto.Match.nBrightness), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_BrightnessGraph", P_ColAdj<CA(EachEtcType2.Match.nBrightness), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_ContrastText", P_ColAdj<CA(EachText.Match.nContrast), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_ContrastPhoto", P_ColAdj<CA(EachPhoto.Match.nContrast), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_ContrastGraph", P_ColAdj<CA(EachEtcType2.Match.nContrast), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_SaturationText", P_ColAdj<CA(EachText.Match.nSaturation), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_SaturationPhoto", P_ColAdj<CA(EachPhoto.Match.nSaturation), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_SaturationGraph", P_ColAdj<CA(EachEtcType2.Match.nSaturation), ColAdjCond::kAny>, kTplModel},
    {"ColAdj_Cyan", P_ColAdj<CA(BalanceAll.nCyan), ColAdjCond::kAll>, kTplModel},
    {"ColAdj_Magenta", P_ColAdj<CA(BalanceAll.nMagenta), ColAdjCond::kAll>, kTplModel},
    {"ColAdj_Yellow", P_ColAdj<CA(BalanceAll.nYellow), ColAdjCond::kAll>, kTplModel},
    {"ColAdj_Black", P_ColAdj<CA(BalanceAll.nBlack), ColAdjCond::kAll>, kTplModel},
    {"ColAdj_CyanText", P_ColAdj<CA(EachText.Balance.nCyan), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_MagentaText", P_ColAdj<CA(EachText.Balance.nMagenta), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_YellowText", P_ColAdj<CA(EachText.Balance.nYellow), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_BlackText", P_ColAdj<CA(EachText.Balance.nBlack), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_CyanPhoto", P_ColAdj<CA(EachPhoto.Balance.nCyan), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_MagentaPhoto", P_ColAdj<CA(EachPhoto.Balance.nMagenta), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_YellowPhoto", P_ColAdj<CA(EachPhoto.Balance.nYellow), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_BlackPhoto", P_ColAdj<CA(EachPhoto.Balance.nBlack), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_CyanGraph", P_ColAdj<CA(EachEtcType2.Balance.nCyan), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_MagentaGraph", P_ColAdj<CA(EachEtcType2.Balance.nMagenta), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_YellowGraph", P_ColAdj<CA(EachEtcType2.Balance.nYellow), ColAdjCond::kEach>, kTplModel},
    {"ColAdj_BlackGraph", P_ColAdj<CA(EachEtcType2.Balance.nBlack), ColAdjCond::kEach>, kTplModel},
    {"DateStampType", P_DateStampType, kTplModel},
    {"DPE_DateTimeDate", P_DPE_DateTimeDate, kTplModel},
    {"DPE_DateTimeTime", P_DPE_DateTimeTime, kTplModel},
    {"PageStampStartPage", P_PageStampStartPage, kTplModel},
    {"DPE_PageNumStartPage", P_DPE_PageNumStartPage, kTplModel},
    {"PageStampStartNumber", P_PageStampStartNumber, kTplModel},
    {"DPE_PageNumStartNum", P_DPE_PageNumStartNum, kTplModel},
    {"DPE_PN_ChapterNum", P_DPE_PN_ChapterNum, kTplModel},
    {"NumberingDensity", P_NumberingDensity, kTplModel},
    {"NumberingColor", P_NumberingColor, kTplModel},
    {"NumberingStartNumber", P_NumberingStartNumber, kTplModel},
    {"CP_Pattern", P_CP_Pattern<false>, kTplModel},
    {"CP_Pattern2", P_CP_Pattern<true>, kTplModel},
    {"CP_PatIdx", P_CP_PatIdx, kTplModel},
    {"CP_Date", P_CP_Date<false>, kTplModel},
    {"CP_Date2", P_CP_Date<true>, kTplModel},
    {"CP_Time", P_CP_Time<false>, kTplModel},
    {"CP_Time2", P_CP_Time<true>, kTplModel},
    {"CP_PatSize", P_CP_PatSize, kTplModel},
    {"CP_Effect", P_CP_Effect, kTplModel},
    {"CP_Composition", P_CP_Composition, kTplModel},
    {"CP_Color", P_CP_Color, kTplModel},
    {"CP_Density", P_CP_Density, kTplModel},
    {"CP_Contrast", P_CP_Contrast, kTplModel},
    {"CP_Angle", P_CP_Angle, kTplModel},
    {"StartNumber", P_StartNumber, kTplModel},
    {"CSE_Password", P_CSE_Password, kTplSecret},
    {"HFE_SelectDevSetting", P_HFE_SelectDevSetting, kTplModel},
    {"HFE_HeadStartNum", P_HFE_StartNum, kTplModel},
    {"HFE_FootStartNum", P_HFE_StartNum, kTplModel},
    {"DevOvlSurfaceSelNameAsNumber", P_DevOvlSurfaceSelNameAsNumber, kTplModel},
    {"DevOvlSurfaceSelDenValue", P_DevOvlSurfaceSelDenValue, kTplModel},
    {"DevOvlBackSelNameAsNumber", P_DevOvlBackSelNameAsNumber, kTplModel},
    {"DevOvlBackSelDenValue", P_DevOvlBackSelDenValue, kTplModel},
    {"InpControlCount", P_InpControlCount, kTplModel},
    {"InpControlNumber", P_InpControlNumber, kTplModel},
    {"InpControlID", P_InpControlID, kTplOutside},
    {"InpControlType", P_InpControlType, kTplModel},
    {"InpStringValue", P_InpStringValue, kTplSecret},  // a control may hold a password
    {"InpNumericValue", P_InpNumericValue, kTplModel},
    {"InpToggleValue", P_InpToggleValue, kTplModel},
    {"InpDateTimeYear", P_InpDateTimeYear, kTplModel},
    {"InpDateTimeMonth", P_InpDateTimeMonth, kTplModel},
    {"InpDateTimeDay", P_InpDateTimeDay, kTplModel},
    {"InpDateTimeHour", P_InpDateTimeHour, kTplModel},
    {"InpDateTimeMinute", P_InpDateTimeMinute, kTplModel},
    {"InpDateTimeTZHour", P_InpDateTimeTZHour, kTplModel},
    {"InpDateTimeTZMinute", P_InpDateTimeTZMinute, kTplModel},
    {"InpSelectionID", P_InpSelectionID, kTplOutside},
    {"InterimScreenID", P_InterimScreenID, kTplOutside},
};

#undef CA

}  // namespace

// Finds the row for a placeholder name, comparing exactly and with case. The name must not be
// null. The result points into the constant table, so it stays valid and the caller must not free
// it.
const TplParam* Tpl_FindParam(const char* name) {
  // The search runs in table order and the first match wins, so a second row with the same name
  // would never be reached.
  for (const TplParam& p : kParams)
    if (std::strcmp(p.name, name) == 0) return &p;
  // Null tells the caller that the name is unknown, which is different from a known name whose
  // handler returns 0.
  return nullptr;
}

}  // namespace vx::render
