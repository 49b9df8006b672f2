// A job's stored form choice, checked when the job starts.
#include <crt16.h>
#include <winuser.h>

#include <cstring>
#include <vector>

#include "context/instances.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "overlay_forms/form_store.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/msg_box.h"
#include "user_helpers/user_helpers.h"

namespace {

// The printer's form list key, opened for reading (created when missing,
// as the lists do).
HKEY OpenPrinterKey(HANDLE printer) {
  // The names are looked up through the current context, so a context must be selected before. The
  // caller closes the returned key; null covers every failure.
  const ModelContext* ctx = Ctx_Current();
  WCHAR name[MAX_PATH] = {}, driver[MAX_PATH] = {};
  if (!ctx || !Cmn_GetPrinterName(printer, name, MAX_PATH) || !Cmn_GetDriverName(printer, driver, MAX_PATH))
    return nullptr;
  WCHAR vendor[256] = {};
  // One character less than the buffer is copied, so the zeroed last one always ends the vendor
  // name.
  std::memcpy(vendor, ctx->vendorKeyName, sizeof vendor - sizeof vendor[0]);
  HKEY key = nullptr;
  return Form_OpenKey(vendor, name, driver, true, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A negative position, such as -1 for no choice, fails too, because Form_GetStoredEntryPath turns
// it down.
bool ChoiceFails(const DevOption* devOption, HANDLE printer, int position) {
  return !Form_CheckStoredEntry(devOption, printer, position);
}

}  // namespace

// `buffer` must hold kFormPathChars characters and is emptied even when the call fails. Positions
// count from 0 but the value names from 1: position 0 is "Form1".
int Form_GetStoredEntryPath(const DevOption* /*devOption*/, HANDLE printer, int position, WCHAR* buffer) {
  if (!buffer) return 0;
  std::memset(buffer, 0, kFormPathChars * sizeof(WCHAR));
  if (position < 0) return 0;
  HKEY key = OpenPrinterKey(printer);
  if (!key) return 0;
  const bool got = FormStore_ReadText(key, FormStore_Name("Form%u", static_cast<unsigned>(position) + 1), buffer,
                                      kFormPathChars);
  RegCloseKey(key);
  return got ? 1 : 0;
}

int Form_CheckStoredEntry(const DevOption* devOption, HANDLE printer, int position) {
  std::vector<WCHAR> path(kFormPathChars);
  if (!Form_GetStoredEntryPath(devOption, printer, position, path.data())) return 0;
  // Wherever the stored form lies, its file must still be a form file.
  uint8_t header[kFormHeaderBytes];
  return Form_ReadFileHeader(path.data(), header);
}

// Form_SaveList numbers the shared forms ahead of the user's own, so the count alone decides: with
// a SharedFormCount of 2, positions 0 and 1 are shared and 2 is not. A missing count means no
// shared forms.
int Form_IsSharedIndex(HANDLE printer, int position) {
  if (position < 0) return 0;
  HKEY key = OpenPrinterKey(printer);
  if (!key) return 0;
  DWORD shared = 0;
  if (!FormStore_ReadDword(key, u"SharedFormCount", &shared)) shared = 0;
  RegCloseKey(key);
  return static_cast<DWORD>(position) < shared ? 1 : 0;
}

int CheckFormFile_Impl(HANDLE printer, const OEMDEV* dev, const DevOption* devOption) {
  if (!dev || !devOption) return 1;
  // This has to come before the check, which takes its capabilities and registry names from the
  // current context.
  Inst_SelectByPrinterHandle(printer);
  return Form_CheckJobForms(printer, dev, devOption);
}

// Returns 1 when the job may go on and 0 when it may not. Missing arguments or capabilities are no
// objection and give 1.
int Form_CheckJobForms(HANDLE printer, const OEMDEV* dev, const DevOption* devOption) {
  if (!dev || !devOption) return 1;
  const ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!cap) return 1;
  const int mode = cap->nCapOverlay_DlgType;
  // Dialog type 1 is switched on by bOverlay and type 2 by the switch value 2; with any other type
  // no host form is in play.
  const bool hostForm = (mode == 1 && dev->bOverlay) || (mode == 2 && dev->nOverlay_Switch_op == 2);
  const int front = dev->nFormListPos, back = dev->nFormListPos2p;
  // A missing or unreadable front form is put to the user, whose Yes lets the job go on. If one of
  // the three texts is absent, the question is skipped and the checks below decide.
  if (hostForm && (front == -1 || ChoiceFails(devOption, printer, front)) && MsgText_HasText(8) &&
      MsgText_HasText(605) && MsgText_HasText(603))
    return Msg_BoxInt(GetActiveWindow(), 8, 605, 603, MB_YESNO | MB_ICONQUESTION, 0, 0) == IDYES ? 1 : 0;
  if (!cap->bCapOverlay_Shared || !hostForm) return 1;
  // The back form counts only with bEnable2p set, and is not tested twice when it equals the front
  // one.
  const bool withBack = dev->bEnable2p && back != front;
  bool error = false;
  // With the shared folder switched off, a choice that points into the shared part is an error
  // even if its file can still be read.
  if (devOption->Overlay_Shared != 1)
    error = Form_IsSharedIndex(printer, front) || (withBack && Form_IsSharedIndex(printer, back));
  if (!error) error = ChoiceFails(devOption, printer, front) || (withBack && ChoiceFails(devOption, printer, back));
  if (!error) return 1;
  Msg_BoxInt(GetActiveWindow(), 8, 442, 443, MB_OK | MB_ICONINFORMATION, 0, 0);
  return 0;
}
