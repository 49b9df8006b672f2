// Model-side checks and system values behind the template parameters.
#include "param_support.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "devmode_rules/paper_rules.h"
#include "cipher/cipher_keys.h"
#include "interim_record.h"
#include "../lists/jobcmd_internal.h"
#include "param_encrypt.h"
#include "user_helpers/user_helpers.h"
#include "stringapiset.h"
#include "winspool.h"

namespace vx::render {

namespace {
// Answers the questions that the template parameters ask about the model, the device options, the
// trays and the user. The functions read the model capabilities, the current context, the printer
// and the job records, and hold no state of their own, so they can be called in any order. Where
// the capabilities are used they are checked for null first, with a neutral answer when there are
// none. Tpl_InterimLogonName builds on Tpl_NoPasswordAuth, and Tpl_FirstTrayId on Tpl_TrayIdAt.
bool AuthIs(const DevOption* d, const char* option) { return Opt_IsSelected(d, "DevUserAuthentication", option); }
}  // namespace

int Tpl_CheckAuthServerNumber(const CmnDevCap* cap, const DevOption* d, int32_t useEngine, bool registeredUser,
                              int16_t* s) {
  if (!cap || !s) return 0;
  const bool switchOn = cap->bCapUserAuthentic_UseEngine != 0;
  const int kind = cap->nCapUserAuthentic_UseEngineType;
  if (switchOn && kind == 0) {
    // A registered user keeps a number from 1 to 21 here, but only up to 20 in the other branch:
    // 21 stays here and becomes 1 there.
    if ((AuthIs(d, "DevUserAuthentic_GeneralSV") || AuthIs(d, "DevUserAuthentic_EngineandGSV")) && registeredUser &&
        *s >= 1 && *s <= 21)
      return 0;
  } else {
    // Only kind 2 can keep the number; the other kinds end in the reset. For the combined options
    // useEngine decides: with EngineandGSV a nonzero value gives kind 1 and a reset, while 0 gives
    // kind 2, and a registered user keeps number 5.
    int serverKind = 0;
    if (AuthIs(d, "DevUserAuthentic_Engin")) serverKind = 1;
    else if (AuthIs(d, "DevUserAuthentic_GeneralSV")) serverKind = 2;
    else if (AuthIs(d, "DevUserAuthentic_InterSV")) serverKind = 3;
    else if (switchOn && kind == 2 && AuthIs(d, "DevUserAuthentic_EngineandGSV")) serverKind = useEngine ? 1 : 2;
    else if (switchOn && kind == 2 && AuthIs(d, "DevUserAuthentic_EngineandISV")) serverKind = useEngine ? 1 : 3;
    if (serverKind == 2 && registeredUser && *s >= 1 && *s <= 20) return 0;
  }
  *s = 1;
  // Also the answer when the number was 1 already but failed the checks, so it does not prove that
  // the value changed.
  return 1;
}

bool Tpl_SimpleAuthOn(PDEV* pdev) {
  const CmnDevCap* cap = ModelCap();
  if (!cap) return false;
  const bool model = (cap->bCapUserAuthentic_NoPassWord == 1 && cap->nCapUserAuthentic_NoPassWordType == 2) ||
                     cap->bCapSimpleAuthentication == 1;
  return model && Opt_IsSelected(JobDevOption(pdev), "OpSimpleAuth", "EnaOpSimpleAuth");
}

int Tpl_NoPasswordAuth(PDEV* pdev) {
  const CmnDevCap* cap = ModelCap();
  if (!cap) return 0;
  const bool simple = Opt_IsSelected(JobDevOption(pdev), "OpSimpleAuth", "EnaOpSimpleAuth");
  if (cap->bCapUserAuthentic_NoPassWord == 1) {
    // Type 2 is settled by the device option and type 1 by the printer's stored value. Both return
    // here, so bCapSimpleAuthentication counts only for other types or with the first switch off.
    if (cap->nCapUserAuthentic_NoPassWordType == 2) return simple ? 1 : 0;
    if (cap->nCapUserAuthentic_NoPassWordType == 1) {
      DWORD type = 0, value = 0, needed = 0;
      if (!pdev->printer || GetPrinterDataW(pdev->printer, const_cast<LPWSTR>(u"NoPassWord"), &type,
                                            reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) != ERROR_SUCCESS)
        return 0;
      return value == 1 ? 1 : 0;
    }
  }
  return cap->bCapSimpleAuthentication == 1 && simple ? 1 : 0;
}

int Tpl_InterimLogonName(PDEV* pdev, const MiddleServerAuthItem& control, char* dest) {
  const CmnDevCap* cap = ModelCap();
  if (!cap || !dest) return 0;
  const bool enabled = Opt_IsSelected(JobDevOption(pdev), "OpSimpleAuth", "EnaOpSimpleAuth");
  const bool simple = enabled && cap->bCapSimpleAuthentication == 1;
  const bool text = control.kind == 1 || control.kind == 9 || control.kind == 10;
  // Simple authentication gives the name directly to a text control of role 2 and refuses one of
  // role 3. Any other control has to carry the id that the model names for the default login.
  if (!(simple && control.role == 2 && text)) {
    if (simple && control.role == 3 && text) return 0;
    const bool noPassword = cap->bCapUserAuthentic_NoPassWord == 1;
    const bool byPrinter = noPassword && cap->nCapUserAuthentic_NoPassWordType == 1 && Tpl_NoPasswordAuth(pdev);
    const bool byDevice =
        ((noPassword && cap->nCapUserAuthentic_NoPassWordType == 2) || cap->bCapSimpleAuthentication == 1) && enabled;
    if (!byPrinter && !byDevice) return 0;
    // The extra zero byte terminates ids that fill all 32 bytes, which strcmp relies on.
    char id[33] = {}, wanted[33] = {};
    std::memcpy(id, control.szName, 32);
    std::memcpy(wanted, cap->szCapUseDefaultLoginControlID, 32);
    if (std::strcmp(id, wanted) != 0) return 0;
  }
  WCHAR user[261] = {};
  DWORD size = 261;
  if (!GetUserNameW(user, &size) || !user[0]) return 0;
  char utf8[262] = {};
  // With -1 the count includes the terminator, so the limit of 261 allows 260 bytes of name; a
  // longer one is refused, not cut.
  const int got = WideCharToMultiByte(CP_UTF8, 0, user, -1, utf8, sizeof utf8, nullptr, nullptr);
  Cipher_Wipe(user, sizeof user);
  if (got <= 0 || got > 261) {
    Cipher_Wipe(utf8, sizeof utf8);
    return 0;
  }
  // This is the first write to dest, so the failures above leave it as it was. Clearing all 401
  // bytes also terminates the name.
  std::memset(dest, 0, 401);
  std::memcpy(dest, utf8, std::min<size_t>(std::strlen(utf8), 401));
  Cipher_Wipe(utf8, sizeof utf8);
  return 1;
}

int32_t Tpl_ReadAuthUseEngine(PDEV* pdev) {
  // The printing user's own choice, as the Other page keeps it; none counts as 0.
  const ModelContext* ctx = Ctx_Current();
  int value = 0;
  if (!pdev->printer || !ctx || !Ctx_ReadAuthUseEngine(pdev->printer, &value, ctx->vendorKeyName)) return 0;
  return value;
}

void Tpl_CustomPaperLimits(const CmnDevCap* cap, CustomSizePair* smallest, CustomSizePair* largest) {
  if (!cap) return;
  int32_t minW = cap->wUserPaperWidthMin, maxW = cap->wUserPaperWidthMax;
  int32_t minL = cap->wUserPaperLengthMin, maxL = cap->wUserPaperLengthMax;
  // Widening comes first and narrowing last, so the overall limits have the final say: a maximum
  // width of 300, long paper up to 1200 and an overall maximum of 900 give 900.
  if (cap->bCapUseLongLengthPaper) {
    minW = std::min<int32_t>(minW, cap->wUserLongLengthPaperWidthMin);
    maxW = std::max<int32_t>(maxW, cap->wUserLongLengthPaperWidthMax);
    minL = std::min<int32_t>(minL, cap->wUserLongLengthPaperLengthMin);
    maxL = std::max<int32_t>(maxL, cap->wUserLongLengthPaperLengthMax);
  }
  minW = std::max(minW, cap->nUserPaperWidthMin);
  minL = std::max(minL, cap->nUserPaperLengthMin);
  maxW = std::min(maxW, cap->nUserPaperWidthMax);
  maxL = std::min(maxL, cap->nUserPaperLengthMax);
  if (smallest) *smallest = {minW, minL};
  if (largest) *largest = {maxW, maxL};
}

int Job_ClassifyCustomSize(const CmnDevCap* cap, int32_t w, int32_t l) {
  if (!cap) return 0;
  if (w < cap->nUserPaperWidthMin || w > cap->nUserPaperWidthMax || l < cap->nUserPaperLengthMin ||
      l > cap->nUserPaperLengthMax)
    return 0;
  auto in = [&](int32_t a, int32_t b, int32_t c, int32_t d) { return w >= a && w <= b && l >= c && l <= d; };
  const bool u = in(cap->wUserPaperWidthMin, cap->wUserPaperWidthMax, cap->wUserPaperLengthMin, cap->wUserPaperLengthMax);
  const bool lp = cap->bCapUseLongLengthPaper &&
                  in(cap->wUserLongLengthPaperWidthMin, cap->wUserLongLengthPaperWidthMax,
                     cap->wUserLongLengthPaperLengthMin, cap->wUserLongLengthPaperLengthMax);
  const bool g = cap->bCapUseLargeCustomPaper &&
                 in(cap->wUserLargePaperWidthMin, cap->wUserLargePaperWidthMax, cap->wUserLargePaperLengthMin,
                    cap->wUserLargePaperLengthMax);
  // Long paper wins over both others. Large paper counts only outside the user range, so a size in
  // user and large gives 1, and a size within the overall limits but in no range gives 0.
  if (g && !u) return lp ? 2 : 3;
  return lp ? 2 : u ? 1 : 0;
}

int16_t Tpl_TrayIdAt(int index) {
  const ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->trayRecords || index < 0) return -1;
  // The table ends at an empty name, so each record up to the index is checked; looking at the
  // index alone could read past the end.
  for (int i = 0; i <= index; ++i)
    if (!ctx->trayRecords[i].name[0]) return -1;
  return ctx->trayRecords[index].value;
}

int16_t Tpl_FirstTrayId() { return Tpl_TrayIdAt(0); }

std::string Tpl_GetUserNameText(PDEV* pdev, bool utf8) {
  WCHAR user[261] = {};
  DWORD size = 261;
  std::u16string name;
  if (GetUserNameW(user, &size)) name = reinterpret_cast<const char16_t*>(user);
  // The comparison is case-sensitive, so only these two spellings, or no name at all, lead to the
  // spooler job's owner.
  if (name.empty() || name == u"system" || name == u"SYSTEM") {
    name.clear();
    const DWORD jobId = pdev->startDocJobId ? pdev->startDocJobId : pdev->jobId;
    DWORD needed = 0;
    // This call only asks for the size. With a size of 0 the name stays empty.
    GetJobW(pdev->printer, jobId, 2, nullptr, 0, &needed);
    if (needed) {
      std::vector<uint8_t> info(needed);
      if (GetJobW(pdev->printer, jobId, 2, info.data(), needed, &needed)) {
        // pUserName points into the info buffer, so the name is copied while the buffer still
        // exists.
        const auto* job = reinterpret_cast<const JOB_INFO_2W*>(info.data());
        if (job->pUserName) name = reinterpret_cast<const char16_t*>(job->pUserName);
      }
    }
  }
  if (name.empty()) return {};
  // Three bytes per UTF-16 unit are enough for UTF-8, where a surrogate pair takes four bytes for
  // two units.
  std::string out(name.size() * 3 + 1, '\0');
  const int got = WideCharToMultiByte(utf8 ? CP_UTF8 : CP_ACP, 0, reinterpret_cast<LPCWSTR>(name.c_str()),
                                      static_cast<int>(name.size()), out.data(), static_cast<int>(out.size()),
                                      nullptr, nullptr);
  out.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return out;
}

std::string Tpl_Base64(const uint8_t* bytes, size_t length) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < length; i += 3) {
    // Packs up to three bytes into 24 bits, with missing ones as zero. The single byte 0x4D gives
    // the indexes 19 and 16, T and Q, and then two padding signs: TQ==.
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (i + 1 < length) v |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < length) v |= bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < length ? kAlphabet[v & 63] : '=';
  }
  return out;
}

int32_t Job_ModelCapabilityValue(int index) {
  const CmnDevCap* cap = ModelCap();
  // Tested before the index, so without a model even an unknown index gives 0 instead of 1.
  if (!cap) return 0;
  switch (index) {
    case 0: return cap->bCapBookletPrint;
    case 1: return cap->bCapImageShiftPrint;
    case 2: return cap->bCapFCoverPrint;
    case 3: return cap->bCapBCoverPrint;
    case 4: return cap->bCapOHPPrint;
    case 5: return cap->bCapSeparatePagePrintDriver;
    case 6: return cap->bCapAccountTrackSetting;
    case 7: return cap->bCapMultiDepartmentMng;
    case 8: return cap->bCapSeparatePagePrint;
    default: return 1;
  }
}

int Tpl_BindingCode(PDEV* pdev) {
  const OEMDEV* o = JobOem(pdev);
  int b = o->nBinding;
  // Code 14 leaves the edge to the paper, so it is worked out from the sizes and the orientation;
  // other codes pass through unchanged.
  if (b == 14) {
    const int paper = CmnDevCap_ResolvePaperSizeId(o->nPaperSize, o->nOutPaperSize);
    b = CmnDevCap_GetAutoBindingEdge(paper, o->nOrientation, o);
  }
  return b;
}

}  // namespace vx::render
