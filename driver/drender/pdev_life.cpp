// The per-device record's life: completion, reset, disable.
#include "pdev.h"


#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "ddi_entries.h"
#include "gfx/gfx_image.h"
#include "gfx/state/gfx_state.h"
#include "job.h"
#include "jobinfo/job_state.h"
#include "page/page_reset.h"
#include "text/device_fonts.h"
#include "page/layout.h"
#include "page/recorded/spool_job.h"
#include "text/download/text_state.h"
#include "user_store/user_store.h"
#include "output/out_buffer.h"
#include "page/page_ops.h"
#include "gfx/marks/coverage.h"
#include "pdev_internal.h"
#include "pdev_settings.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
// The device option's switch (u16) for output methods kept per user.
constexpr size_t kDevOptionUserSettingAt = 982;
// The device option's switch (u16) for the server authentication and
// department data that the interface module also places in the job.
constexpr size_t kDevOptionJobAccountAt = 968;

// Copies the fields `first` to `last` (both included) of the settings.
#define VX_COPY_FIELDS(to, from, first, last)                                                           \
  std::memcpy(reinterpret_cast<uint8_t*>(&(to)) + offsetof(OEMDEV, first),                            \
              reinterpret_cast<const uint8_t*>(&(from)) + offsetof(OEMDEV, first),                    \
              offsetof(OEMDEV, last) + sizeof(OEMDEV{}.last) - offsetof(OEMDEV, first))

// What the interface module placed in the job's settings at the start of the
// document goes on with the job whatever the new DEVMODE holds: the user's
// identity and credentials, the sign-on data, the copy protection and the
// device options it handed over.
void KeepJobIdentity(const PDEV* oldPdev, PDEV* newPdev) {
  const OEMDEV& from = oldPdev->settings.docDMode.oemDev;
  OEMDEV& to = newPdev->settings.docDMode.oemDev;
  VX_COPY_FIELDS(to, from, nUserType, nUserType);
  VX_COPY_FIELDS(to, from, szUserNameW, wUserPassLen);
  VX_COPY_FIELDS(to, from, nSingleSignOn, nMidSrvUserType);
  VX_COPY_FIELDS(to, from, dwSecurityContextId, byMICToken);
  uint16_t account = 0;
  std::memcpy(&account, reinterpret_cast<const uint8_t*>(&oldPdev->settings.devDMode.devOption) + kDevOptionJobAccountAt,
              sizeof account);
  if (account) {
    VX_COPY_FIELDS(to, from, nUserServerSetting, wExpenseCodePassLen);
    // The whole department name: half of it would name another department.
    VX_COPY_FIELDS(to, from, szDepartmentNameW, wDepartmentPassLen);
  }
  to.bCopyProtect = from.bCopyProtect;
  newPdev->settings.devDMode.devOption = oldPdev->settings.devDMode.devOption;
}
#undef VX_COPY_FIELDS
}  // namespace

// A PDEV that replaces another in the middle of a document inherits its job.
BOOL APIENTRY DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
  PDEV* oldPdev = Pdev_Enter(oldHandle);
  PDEV* newPdev = oldPdev ? Pdev_Enter(newHandle) : nullptr;
  if (!oldPdev || !newPdev) return FALSE;
  if (oldPdev->jobFlags & kJobPageOpen) {
    Job_EndPage(oldPdev);
    oldPdev->jobFlags &= ~kJobPageOpen;
    oldPdev->jobFlags |= kJobPageEnded;
  }
  // The user-setting identity follows the job when the new PDEV has no job id.
  if (oldPdev->startDocJobId && !newPdev->startDocJobId) {
    auto* from = reinterpret_cast<const uint8_t*>(&oldPdev->settings.docDMode.oemDev);
    auto* to = reinterpret_cast<uint8_t*>(&newPdev->settings.docDMode.oemDev);
    std::memcpy(to + 770, from + 770, 34);
    std::memcpy(to + 804, from + 804, 162);
    std::memcpy(to + 966, from + 966, 2);
  }
  KeepJobIdentity(oldPdev, newPdev);
  OEMDev_SetChecksum(&newPdev->settings.docDMode.oemDev);
  // Once the job's opening is written, only page-level settings may change:
  // the job keeps its first settings with the new page's paper, layout,
  // binding and watermark.
  // A new page set-up starts on a new sheet: a two-sided job whose last
  // sheet has only its front printed leaves the back blank.
  const bool setupChanged =
      Job_IsPageSetupChanged(&oldPdev->settings.docDMode.oemDev, &newPdev->settings.docDMode.oemDev) != 0;
  const bool layoutChanged =
      Job_IsLayoutChanged(&oldPdev->settings.docDMode.oemDev, &newPdev->settings.docDMode.oemDev) != 0;
  const bool recorded = oldPdev->spool.recording != 0;
  const bool oldLayout = Job_IsMultiPageLayout(oldPdev) != 0;
  if (oldPdev->jobPrologue) {
    // The new PDEV downloads its own fonts; bytes written after the last
    // recorded page belong to it.
    Job_FreeDownloadedFonts(oldPdev);
    if (recorded) Job_FlushSpooledPage(oldPdev);
  }
  // A direct layout sheet that the new set-up or layout cannot continue is
  // closed as it stands.
  const uint32_t perSheet = oldLayout ? static_cast<uint32_t>(Job_GetLayoutRow(oldPdev)->pages) : 0;
  if (!recorded && oldLayout && (setupChanged || layoutChanged) && oldPdev->job.sheetOpen && perSheet &&
      oldPdev->logicalPage % perSheet != 0) {
    Job_WriteTabStream(oldPdev);
    XL_EndPage(oldPdev, static_cast<uint16_t>(oldPdev->job.pageCopies ? oldPdev->job.pageCopies
                                                                      : Job_PageCopies(oldPdev)));
    Job_ResetPageState(oldPdev);
    oldPdev->job.sheetOpen = 0;
  }
  if (oldPdev->jobPrologue) {
    const OEMDEV& n = newPdev->settings.docDMode.oemDev;
    OEMDEV merged = oldPdev->settings.docDMode.oemDev;
    merged.nPaperSize = n.nPaperSize;
    merged.sizPaper = n.sizPaper;
    merged.rcMargin = n.rcMargin;
    merged.nOutPaperSize = n.nOutPaperSize;
    merged.sizOutPaper = n.sizOutPaper;
    merged.nMediaType = n.nMediaType;
    merged.nDefaultSource = n.nDefaultSource;
    merged.nOrientation = n.nOrientation;
    merged.nScale = n.nScale;
    merged.bBinding = n.bBinding;
    merged.nBinding = n.nBinding;
    merged.bBindingSame = n.bBindingSame;
    merged.byBindingUnit = n.byBindingUnit;
    merged.nBindingUp = n.nBindingUp;
    merged.nBindingDown = n.nBindingDown;
    merged.nBindingUp_Inch = n.nBindingUp_Inch;
    merged.nBindingDown_Inch = n.nBindingDown_Inch;
    merged.nBindingMode = n.nBindingMode;
    merged.bNup = n.bNup;
    merged.nNup = n.nNup;
    merged.nPageLayout = n.nPageLayout;
    merged.bPageBorder = n.bPageBorder;
    merged.bRotate180 = n.bRotate180;
    merged.nDuplex = n.nDuplex;
    merged.bImgShift = n.bImgShift;
    merged.byImageShiftUnit = n.byImageShiftUnit;
    merged.bWmk = n.bWmk;
    merged.wWmkListPos = n.wWmkListPos;
    merged.WmkInfo = n.WmkInfo;
    newPdev->settings.docDMode.oemDev = merged;
    OEMDev_SetChecksum(&newPdev->settings.docDMode.oemDev);
  }
  XL_OutFlush(oldPdev);
  newPdev->jobFlags = oldPdev->jobFlags;
  newPdev->pagesInJob = oldPdev->pagesInJob;
  newPdev->pagesSinceEnable = oldPdev->pagesSinceEnable;
  newPdev->secondPageCounter = oldPdev->secondPageCounter;
  std::memcpy(newPdev->logicalAddress, oldPdev->logicalAddress, sizeof newPdev->logicalAddress);
  if (oldPdev->documentName[0]) std::memcpy(newPdev->documentName, oldPdev->documentName, sizeof newPdev->documentName);
  if (oldPdev->jobId) newPdev->jobId = oldPdev->jobId;
  newPdev->startDocJobId = oldPdev->startDocJobId;
  std::memcpy(newPdev->middleServerAuth, oldPdev->middleServerAuth, sizeof newPdev->middleServerAuth);
  newPdev->jobPrologue = oldPdev->jobPrologue;
  // The page-level memory and the side counters go on with the job.
  newPdev->job = oldPdev->job;
  newPdev->pageSide = oldPdev->pageSide;
  newPdev->logicalPage = oldPdev->logicalPage;
  newPdev->layout = oldPdev->layout;
  // A new set-up or layout starts a new sheet.
  if (oldLayout && (setupChanged || layoutChanged)) newPdev->logicalPage = 0;
  // A recorded job goes on recording in the new PDEV.
  Job_MoveRecording(oldPdev, newPdev);
  if (setupChanged && (newPdev->pageSide % 2) == 1) {
    const uint16_t copies = newPdev->settings.docDMode.oemDev.nCopies;
    newPdev->job.printedSides += copies ? copies : 1;
    newPdev->pageSide += 1;
  }
  // The per-page list moves with the job, and so does the interface
  // module's private channel.
  newPdev->perPageList = oldPdev->perPageList;
  oldPdev->perPageList = nullptr;
  // The tab positions go on from where the old PDEV left them.
  newPdev->tabPosition = oldPdev->tabPosition;
  newPdev->tabTextEntry = oldPdev->tabTextEntry;
  newPdev->tabTextLastNumber = oldPdev->tabTextLastNumber;
  // So do the overlay form file and the kept restriction record, which
  // switches its features off in the new settings again; the copy-protect
  // stream stays defined for the job.
  if (newPdev->formFile && newPdev->formFile != INVALID_HANDLE_VALUE && newPdev->formFile != oldPdev->formFile)
    CloseHandle(newPdev->formFile);
  newPdev->formFile = oldPdev->formFile;
  oldPdev->formFile = INVALID_HANDLE_VALUE;
  if (oldPdev->disableRecord) {
    std::free(newPdev->disableRecord);
    newPdev->disableRecord = oldPdev->disableRecord;
    oldPdev->disableRecord = nullptr;
    Stamp_ApplyDisableRecord(newPdev->disableRecord, &newPdev->settings.docDMode.oemDev);
    OEMDev_SetChecksum(&newPdev->settings.docDMode.oemDev);
  }
  newPdev->decor.tileWidth = oldPdev->decor.tileWidth;
  newPdev->decor.tileHeight = oldPdev->decor.tileHeight;
  // A device that keeps the output method per user: the new settings take
  // the user's current output method and box.
  uint16_t keepsUserMethod;
  std::memcpy(&keepsUserMethod,
              reinterpret_cast<const uint8_t*>(&newPdev->settings.devDMode.devOption) + kDevOptionUserSettingAt,
              sizeof keepsUserMethod);
  if (keepsUserMethod) {
    const ModelContext* ctx = Ctx_Current();
    UserStore_ReloadOutputMethod(newPdev->printer, ctx ? ctx->vendorKeyName : nullptr,
                                 &newPdev->settings.docDMode.oemDev);
    OEMDev_SetChecksum(&newPdev->settings.docDMode.oemDev);
  }
  newPdev->escapeChannelOpen = oldPdev->escapeChannelOpen;
  std::memcpy(newPdev->escapeToken, oldPdev->escapeToken, sizeof newPdev->escapeToken);
  // The active job moves to the PDEV that carries it on.
  Job_TransferActive(oldPdev, newPdev);
  return TRUE;
}

void Pdev_ReleaseParts(PDEV* pdev) {
  Job_Event(pdev, kEventDisablePdev);
  Pdev_FreeDeviceFonts(pdev);
  if (pdev->palette) EngDeletePalette(pdev->palette);
  pdev->palette = nullptr;
  if (pdev->fontModule) EngFreeModule(pdev->fontModule);
  pdev->fontModule = nullptr;
  // Handles are closed once and forgotten, so a second close cannot hit a reused handle.
  if (pdev->formFile && pdev->formFile != INVALID_HANDLE_VALUE) CloseHandle(pdev->formFile);
  pdev->formFile = INVALID_HANDLE_VALUE;
  std::free(pdev->perPageList);
  pdev->perPageList = nullptr;
  std::free(pdev->disableRecord);
  pdev->disableRecord = nullptr;
  Cipher_Wipe(pdev->escapeToken, sizeof pdev->escapeToken);
  // A recording whose job never ended goes with its temporary file.
  Job_FreeRecording(pdev);
  Gfx_ReleaseJpegModule(pdev);
  Gfx_FreeState(pdev);
  Txt_FreeState(pdev);
  Cov_FreeRegions(pdev);
  // Only the PDEV that owns the active job releases it.
  Job_ReleaseActive(pdev);
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  PDEV* pdev = Pdev_Enter(dhpdev);
  if (!pdev) return;
  Pdev_ReleaseParts(pdev);
  Pdev_AddModelUse(static_cast<ModelContext*>(pdev->modelContext), -1);
  void* own = pdev->ownAllocation;
  pdev->ownAllocation = nullptr;
  if (own) {
    pdev->signature = pdev->signature2 = 0;
    std::free(own);
  }
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (PDEV* pdev = Pdev_Enter(dhpdev)) pdev->hdev = hdev;
}

}  // namespace vx::render
