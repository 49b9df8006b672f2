// Settings a job cannot keep in the 32-bit print host.
#include "checks/restrictions.h"

#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "model_data/model_data.h"
#include "qmd/qmd_file.h"
#include "records/devmode.h"
#include "records/private_escapes.h"
#include "text_blocks/text_block.h"
#include <crt16.h>

#include "module/module.h"
#include "job/per_page_list.h"
#include "job/print_services.h"
#include "user_helpers/user_helpers.h"
#include "snapshot/pdev_snapshot.h"
#include "envelope/envelope.h"

namespace {

using namespace pdevsnap;

// Works out which settings a job cannot keep, optionally asks the user whether to go on, and
// passes a record of them to the graphics module. The three Udc_ModelMessage functions share one
// path: Udc_BuildRestrictionRecord gathers facts from the settings and model, Udc_MarkRestrictions
// turns them into flags, and Apply keeps and applies the record. Only the one at document start
// loads texts and shows a message; those at a DC reset and the first page apply silently. The
// order of these ids fixes the entry numbers used in the rest of the code.
constexpr uint32_t kIds[kRestrictionEntries] = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 8, 602, 603};
// Entries 0 to 9 stand for restrictions and can be flagged. The last three carry only the
// message's frame, found under ids 8, 602 and 603.
constexpr size_t kCaption = 10, kOpening = 11, kClosing = 12;
// Each entry is a 4-byte id, then the fixed-length UTF-16 text, then a 4-byte flag.
constexpr size_t kTextAt = 4, kFlagAt = 4 + kRestrictionTextChars * 2;

uint8_t* Entry(uint8_t* r, size_t i) { return r + i * kRestrictionEntryBytes; }
const uint8_t* Entry(const uint8_t* r, size_t i) { return r + i * kRestrictionEntryBytes; }

void Flag(uint8_t* r, size_t i) {
  const uint32_t on = 1;
  std::memcpy(Entry(r, i) + kFlagAt, &on, 4);
}

bool Flagged(const uint8_t* r, size_t i) {
  uint32_t v;
  std::memcpy(&v, Entry(r, i) + kFlagAt, 4);
  return v != 0;
}

std::u16string TextOf(const uint8_t* r, size_t i) {
  // One unit longer than the field, so a text that fills it completely still ends in a zero.
  char16_t t[kRestrictionTextChars + 1] = {};
  std::memcpy(t, Entry(r, i) + kTextAt, kRestrictionTextChars * 2);
  return t;
}

// Backslash-n in a model text stands for a line break.
std::u16string Unescape(std::u16string s) {
  if (s.size() > 292) s.resize(292);
  // Two characters replace two, a space and a line feed, so the length stays the same and nothing
  // has to move. Writing the bound as i + 1 also keeps an empty string out of the loop.
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == u'\\' && s[i + 1] == u'n') s[i] = u' ', s[i + 1] = u'\n';
  return s;
}

constexpr const char16_t* kHost = u"SPLWOW64.EXE";

// Looks at the host name kept in the record, without regard to case, so the answer belongs to that
// record and not to the running process.
bool MadeInHost(const OEMDEV& dev) {
  char16_t name[17] = {};
  std::memcpy(name, dev.szHostExeName, sizeof dev.szHostExeName);
  return _wcsicmp(name, kHost) == 0;
}

// Whether the job's per-page list prints text on tab paper.
bool UsesTabText(HANDLE printer, const OEMDEV& dev, DWORD jobId) {
  const auto* raw = reinterpret_cast<const uint8_t*>(&dev);
  // This byte tells whether a per-page list is set and the two bytes after it give the list's
  // number. Udc_BuildRestrictionRecord reads the same byte for perPageSet.
  if (!raw[2889]) return false;
  uint16_t number;
  std::memcpy(&number, raw + 2890, 2);
  const std::vector<uint8_t> list = Udc_ReadPerPageListForJob(printer, jobId, number);
  if (list.size() < kPerPageHeaderBytes) return false;
  // The bound asks for a whole entry, so a cut-off one at the end of the list is ignored.
  for (size_t at = kPerPageHeaderBytes; at + kPerPageEntryBytes <= list.size(); at += kPerPageEntryBytes) {
    uint32_t useTab;
    std::memcpy(&useTab, list.data() + at + 82, 4);
    // The bytes at 86 and 87 are the first UTF-16 unit of the text: if both are zero the text is
    // empty and the entry does not count.
    if (useTab && (list[at + 86] || list[at + 87])) return true;
  }
  return false;
}

// Keeps the record in the graphics module and applies it; true when kept.
bool Apply(HDC dc, const uint8_t* record) {
  // Keeping comes first because the apply escape carries no data and works on the record already
  // kept. The result tells only whether it was kept.
  if (Udc_Escape(dc, DRVESC_KEEP_DISABLE_RECORD, record, kRestrictionBytes, nullptr, 0) <= 0) return false;
  Udc_Escape(dc, DRVESC_APPLY_DISABLE_RECORD, nullptr, 0, nullptr, 0);
  return true;
}

}  // namespace

void Udc_InitRestrictionRecord(uint8_t* record) {
  std::memset(record, 0, kRestrictionBytes);
  for (size_t i = 0; i < kRestrictionEntries; ++i) std::memcpy(Entry(record, i), &kIds[i], 4);
}

void Udc_MarkRestrictions(uint8_t* r, const RestrictionFacts& f) {
  // Records from newer systems follow a shorter rule and stop here. A watermark on a connected
  // printer with an overlay form flags only entry 8; in an older record without EMF it flags entry
  // 0 instead. Excel counts here only when the printer is not a connection, while older records
  // flag it either way.
  if (f.newDevMode) {
    if (!f.connection && f.excel) Flag(r, 4);
    if (f.pptWhite) Flag(r, 5);
    if (f.connection && f.overlayForm && (f.emf || f.watermark || f.tabList || f.copyProtect)) Flag(r, 8);
    return;
  }
  if (f.connection) {
    if (f.emf) {
      if (f.formCreation) Flag(r, 7);
      if (f.overlayForm) Flag(r, 8);
      if (f.perPageSet) Flag(r, 9);
    }
    if (f.watermark) Flag(r, 0);
    if (f.tabList) Flag(r, 1);
    if (f.copyProtect) Flag(r, 3);
  }
  if (f.excel) Flag(r, 4);
  if (f.pptWhite) Flag(r, 5);
}

bool Udc_BuildRestrictionRecord(uint8_t* record, const OEMDEV& dev, HANDLE printer, bool emf, DWORD jobId) {
  ModelContext* ctx = Ctx_Current();
  // All checks come before the first write, so on false the caller's record is untouched.
  if (!record || !ctx || !ctx->devCap || !printer || printer == INVALID_HANDLE_VALUE) return false;
  const CmnDevCap& cap = *ctx->devCap;
  Udc_InitRestrictionRecord(record);
  const int32_t overlayKind = cap.nCapOverlay_DlgType;
  RestrictionFacts f{};
  // Platform 2 is Windows NT and a major version above 5 means Vista or later. Both come from the
  // job's record, so they describe the system that filled it in, which need not be this one.
  f.newDevMode = dev.dwOSPlatformId == 2 && dev.dwOSMajorVersion > 5;
  f.connection = dev.bPrinterConnection != 0;
  f.emf = emf;
  // The model's dialog kind picks the field that counts, and a list position of -1 means that no
  // form is chosen.
  f.overlayForm = ((overlayKind == 1 && dev.bOverlay) || (overlayKind == 2 && dev.nOverlay_Switch_op == 2)) &&
                  dev.nFormListPos != -1;
  f.formCreation = (overlayKind == 1 && dev.bCreateForm) ||
                   (overlayKind == 2 && (dev.nOverlay_Switch_op == 1 || dev.nOverlay_Switch_op == 4));
  f.tabList = UsesTabText(printer, dev, jobId);
  f.excel = Ctx_GetExcelJobCtrl(printer, ctx->vendorKeyName) != 0;
  f.pptWhite = dev.bPPTRmvWhiteBkg != 0;
  f.watermark = dev.bWmk != 0;
  // Copy protect as the job header has it: the model's kind and its dialog.
  f.copyProtect = dev.bCopyProtect && cap.nCapCopyProtect == 256 && cap.nCapCopyProtect_DlgType == 1;
  f.perPageSet = reinterpret_cast<const uint8_t*>(&dev)[2889] != 0;
  Udc_MarkRestrictions(record, f);
  return true;
}

bool Udc_LoadRestrictionTexts(uint8_t* record, QmdFile* file) {
  // Clearing the texts matters for the walk below, which takes a nonzero first character as the
  // sign that an entry is already filled.
  for (size_t i = 0; i < kRestrictionEntries; ++i) std::memset(Entry(record, i) + kTextAt, 0, kRestrictionTextChars * 2);
  if (!file) return false;
  const DWORD node = Qmd_FindNode(file, "MessageStr");
  size_t found = 0;
  if (node)
    Qmd_WalkItems(file, node, [&](DWORD, DWORD, const QmdItem& item) {
      char key[128] = {};
      if (item.key) Qmd_ReadTextA(file, item.key, key, sizeof key);
      const LONG id = Qmd_FirstNumber(key);
      for (size_t i = 0; i < kRestrictionEntries; ++i) {
        auto* text = reinterpret_cast<char16_t*>(Entry(record, i) + kTextAt);
        // For items with the same id the first one with text wins. One that turned out empty
        // leaves the slot open for a later item.
        if (static_cast<LONG>(kIds[i]) != id || text[0]) continue;
        if (item.textW) Qmd_ReadTextW(file, item.textW, text, kRestrictionTextChars);
        text[kRestrictionTextChars - 1] = 0;
        if (text[0]) ++found;
        break;
      }
      return found < kRestrictionEntries;
    });
  // True only when all 13 texts were found; a single missing one makes Udc_ModelMessageAtStartDoc
  // skip the question.
  return found == kRestrictionEntries;
}

bool Udc_ComposeRestrictionMessage(const uint8_t* r, std::u16string* caption, std::u16string* text) {
  caption->clear();
  text->clear();
  bool any = false;
  for (size_t i = 0; i < kCaption; ++i) any = any || Flagged(r, i);
  // With nothing flagged both strings stay empty and there is nothing to ask.
  if (!any) return false;
  *caption = Unescape(TextOf(r, kCaption));
  *text = Unescape(TextOf(r, kOpening));
  for (size_t i = 0; i < kCaption; ++i)
    if (Flagged(r, i)) *text += Unescape(TextOf(r, i)) + u"\n";
  *text += u"\n" + Unescape(TextOf(r, kClosing)) + u"\n";
  if (text->size() > 3772) text->resize(3772);
  return true;
}

int Udc_ModelMessageAtStartDoc(HANDLE printer, HDC dc) {
  if (!Udc_IsHostSplwow64()) return 0;
  // The deleter closes the model file on each of the returns below.
  std::unique_ptr<QmdFile, void (*)(QmdFile*)> model(Udc_OpenModelDataForPrinter(printer), Qmd_Close);
  if (!model) return 0;
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 0;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  // With the option off no record is kept here, but the functions for the DC reset and the first
  // page do not look at this option.
  if (!devOption.DisplayConstMsg) return 0;
  std::vector<uint8_t> record(kRestrictionBytes);
  if (!Udc_BuildRestrictionRecord(record.data(), dev, printer, devOption.EMFSpool != 0, At<uint32_t>(pdev.get(), kLastJobIdAt)))
    return 0;
  // An incomplete set of texts skips the question, and the record is still applied below. With
  // complete texts and nothing flagged, the function returns without applying one.
  if (Udc_LoadRestrictionTexts(record.data(), model.get())) {
    std::u16string caption, text;
    if (!Udc_ComposeRestrictionMessage(record.data(), &caption, &text)) return 0;
    Udc_ThemeWindows();
    // No is the default button, so pressing Enter without reading refuses the job. Only IDNO
    // cancels; if the box cannot be shown, its 0 lets the job go on.
    if (MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) ==
        IDNO) {
      Udc_Escape(dc, DRVESC_CANCEL_OUTPUT5, nullptr, 0, nullptr, 0);
      return 1;
    }
  }
  if (Apply(dc, record.data())) Udc_Escape(dc, DRVESC_FREE_DISABLE_RECORD, nullptr, 0, nullptr, 0);
  return 0;
}

int Udc_ModelMessageAtResetDc(HANDLE printer, HDC dc, void* in) {
  const DEVMODEW* dm = in ? *static_cast<DEVMODEW* const*>(in) : nullptr;
  // The private settings behind the DEVMODE are reached by a cast, so the structure must be
  // checked before oemDev is read.
  if (!dm || !Udc_IsValidDevMode(dm)) return 0;
  const OEMDEV& dev = reinterpret_cast<const DocDMode*>(dm)->oemDev;
  if (!MadeInHost(dev)) return 0;
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 0;
  DevOption devOption;
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  std::vector<uint8_t> record(kRestrictionBytes);
  // The settings come from the incoming DEVMODE, while the EMF choice and the job number still
  // come from the DC's snapshot.
  if (!Udc_BuildRestrictionRecord(record.data(), dev, printer, devOption.EMFSpool != 0, At<uint32_t>(pdev.get(), kLastJobIdAt)))
    return 0;
  // The record kept earlier has to go before Apply stores the new one; in the other order this
  // escape would drop the new record.
  Udc_Escape(dc, DRVESC_FREE_DISABLE_RECORD, nullptr, 0, nullptr, 0);
  return Apply(dc, record.data()) ? 1 : 0;
}

int Udc_ModelMessageAtFirstPage(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 0;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  // Unlike the DC reset, this judges the settings already in the snapshot, and it frees no earlier
  // record.
  if (!MadeInHost(dev)) return 0;
  std::vector<uint8_t> record(kRestrictionBytes);
  if (!Udc_BuildRestrictionRecord(record.data(), dev, printer, devOption.EMFSpool != 0, At<uint32_t>(pdev.get(), kLastJobIdAt)))
    return 0;
  return Apply(dc, record.data()) ? 1 : 0;
}
