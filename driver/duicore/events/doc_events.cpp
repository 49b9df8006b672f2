// The document events GDI sends the module around every step of a print
// job.  Each step works from a fresh copy of the graphics module's
// per-device record, read by private escape; changes reach the graphics
// module only by escape.
#include "events/doc_events.h"
#include "winddiui.h"

#include <cstring>
#include <memory>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "checks/auth.h"
#include "checks/form_file.h"
#include "checks/job_checks.h"
#include "job/job_data.h"
#include "job/per_page_list.h"
#include "job/print_services.h"
#include "checks/restrictions.h"
#include "checks/user_check.h"
#include "job/job_id.h"
#include "marks/watermark.h"
#include "marks/tab_text.h"
#include "snapshot/pdev_snapshot.h"
#include "user_helpers/user_helpers.h"

using namespace pdevsnap;

namespace {

// Pages placed on one sheet: the N-up count, with the poster counts (7 to 9)
// as none when asked.
int PagesPerSheet(const OEMDEV& dev, bool posterAsNone) {
  // With bNup off the count is 0 whatever nNup holds. With it on, an nNup of 8 gives 0 when
  // posterAsNone is set and 8 otherwise, while an nNup of 4 gives 4 either way.
  if (!dev.bNup) return 0;
  if (posterAsNone && dev.nNup >= 7 && dev.nNup <= 9) return 0;
  return dev.nNup;
}

// Page end: the watermark; false when the event ends early.
bool Watermark(HDC dc) {
  // All decisions below rest on this one copy of the record, so the counters and the settings
  // belong to the same moment. Without a copy the answer is false, which also makes PageEnd leave
  // out the tab step.
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return false;
  OEMDEV dev;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  // No watermark is a normal outcome, not an early end: true lets the tab step still run.
  if (!dev.bWmk) return true;
  const bool bookletSheets = (dev.nDuplex == 3 || dev.nDuplex == 4) && Udc_CapAt(224) != 0;
  // The test for the first page depends on the layout. With several pages on a sheet, or booklet
  // sheets, the logical page number must be 1; otherwise the count of physical pages must still be
  // 0. Poster counts are taken as none here, so they use the physical count.
  bool first;
  if (PagesPerSheet(dev, true) != 0 || bookletSheets)
    first = At<uint16_t>(pdev.get(), kLogicalPageAt) == 1;
  else
    first = At<uint32_t>(pdev.get(), kPhysicalPagesAt) == 0;
  if (dev.WmkInfo.bFstPg && !first) return true;

  // The flag must be up before the drawing starts. If the escape fails, the step ends here, before
  // anything is pushed that would need a pop.
  uint32_t on = 1;
  if (Udc_Escape(dc, DRVESC_SET_UI_DRAWING, &on, sizeof on, nullptr, 0) <= 0) return false;
  const int nup = PagesPerSheet(dev, false);
  int32_t w = At<int32_t>(pdev.get(), kPageValue1At), h = At<int32_t>(pdev.get(), kPageValue2At);
  // The two page values trade places for these layouts, so 4000 and 6000 reach the drawing call as
  // 6000 and 4000. Poster counts are not in the test and keep their order.
  if (nup == 1 || nup == 3 || bookletSheets) std::swap(w, h);
  // Push and pop stay paired because the drawing result is looked at only after the pop; a return
  // between them would leave the pushed state behind.
  Udc_Escape(dc, DRVESC_PUSH_GS, nullptr, 0, nullptr, 0);
  const int drawn = Udc_DrawWatermarkAtEndPage(dc, nullptr, &dev, w, h);
  Udc_Escape(dc, DRVESC_POP_GS, nullptr, 0, nullptr, 0);
  uint32_t off = 0;
  if (!drawn) Udc_Escape(dc, DRVESC_SET_UI_DRAWING, &off, sizeof off, nullptr, 0);
  return Udc_Escape(dc, DRVESC_SET_UI_DRAWING, &off, sizeof off, nullptr, 0) > 0;
}

void PageEnd(HANDLE printer, HDC dc) {
  if (Watermark(dc)) Udc_TabStep(printer, dc, DOCUMENTEVENT_ENDPAGE);
}

// Each refusing check passes its own code, so that DocumentStartPost can later ask for each
// refusal separately. The escape's result is not looked at.
void Cancel(HDC dc, uint32_t code) { Udc_Escape(dc, code, nullptr, 0, nullptr, 0); }

// Document start: the checks that may refuse the job, then what the job
// carries for its user.  Once a check refused the job (or the job creates
// an overlay form) no further question is asked.
void DocumentStart(HANDLE printer, HDC dc) {
  // An answer of 1 only silences the later questions; no cancel code is sent for it here.
  bool skip = Udc_ModelMessageAtStartDoc(printer, dc) == 1;
  if (!skip && !Udc_CheckFormFile(printer, dc)) {
    // This code differs from the other three in its effect: DocumentStartPost does not cancel the
    // spooler's job for it but leaves the form file unnamed.
    Cancel(dc, DRVESC_CANCEL_OUTPUT4);
    skip = true;
  }
  if (!skip) skip = Udc_IsFormCreationJob(dc);
  Udc_ClearDisabledAuthOnOldOs(printer, dc);
  Udc_ResetCopyProtectOnOldOs(printer, dc);
  Udc_SendJobDate(printer, dc);
  const UdcPrintServices svc = Udc_PrintServices();
  // The object is made even when skip is already set, and it serves both the authentication and
  // the box check. It may be deleted only after the second of them.
  void* com = svc.createComObject();
  uint8_t answer[64] = {};
  // This has to come before Udc_SaveJobUserData, which reads the copy made here and not the
  // original answers.
  if (Udc_AuthCaps().middleServer) Udc_CopyInterimAnswers(printer);
  Udc_CheckRecipientAndUserSettings(printer, dc);
  if (!skip && Udc_AuthenticateAtStartDoc(printer, dc, com, answer, sizeof answer) == 2) {
    Cancel(dc, DRVESC_CANCEL_OUTPUT);
    skip = true;
  }
  if (!skip && Udc_SecurityPopupAtStartDoc(printer, dc) == 2) {
    Cancel(dc, DRVESC_CANCEL_OUTPUT2);
    skip = true;
  }
  // The place matters: the save asks whether DRVESC_CANCEL_OUTPUT2 was sent and then leaves the
  // user settings out, so it must follow the security popup. It runs for refused jobs too.
  Udc_SaveJobUserData(printer, dc);
  if (!skip && Udc_BoxCheckAtStartDoc(printer, dc, com) == 2) {
    Cancel(dc, DRVESC_CANCEL_OUTPUT3);
    skip = true;
  }
  svc.deleteComObject(com);
  Udc_SendPerPageList(printer, dc);
}

// After the spooler made the job: a job a check refused is cancelled there.
void DocumentStartPost(HANDLE printer, HDC dc, const void* in) {
  // Without the event's input there is no job id, so nothing can be cancelled or named.
  if (!in) return;
  DWORD jobId;
  std::memcpy(&jobId, in, sizeof jobId);
  for (uint32_t code : {DRVESC_QUERY_CANCEL_OUTPUT, DRVESC_QUERY_CANCEL_OUTPUT2, DRVESC_QUERY_CANCEL_OUTPUT3}) {
    uint32_t cancelled = 0;
    // A query that fails counts as not cancelled. The first flag found set cancels the job once
    // and ends the loop, but the form file query below is still made.
    if (Udc_Escape(dc, code, nullptr, 0, &cancelled, sizeof cancelled) > 0 && cancelled) {
      Udc_CancelJob(printer, jobId);
      break;
    }
  }
  uint32_t cancelled = 0;
  if (Udc_Escape(dc, DRVESC_QUERY_CANCEL_OUTPUT4, nullptr, 0, &cancelled, sizeof cancelled) > 0 && cancelled) return;
  Udc_NameFormFile(printer, dc, jobId);
}

void PageStart(HANDLE printer, HDC dc) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  // A start count of 0 marks the job's first page. The saved user data is handed back before the
  // other first-page steps; if no snapshot can be had, this block is passed over and the steps for
  // every page still run.
  if (pdev && At<uint32_t>(pdev.get(), kPagesStartedAt) == 0) {
    Udc_RestoreJobUserData(printer, dc);
    Udc_ModelMessageAtFirstPage(printer, dc);
    Udc_SendDriverJobId(printer, dc);
    Udc_NotifyPrintStart(printer, dc);
  }
  Udc_ClearDisabledAuthOnOldOs(printer, dc);
  uint32_t installed = 0;
  // The list already went out at document start. It is sent again only when the query succeeds and
  // answers that none is installed; a failed query sends nothing.
  if (Udc_Escape(dc, DRVESC_QUERY_PPS_LIST, nullptr, 0, &installed, sizeof installed) > 0 && !installed)
    Udc_SendPerPageList(printer, dc);
  Udc_HandOverFormFile(printer, dc);
  Udc_TabStep(printer, dc, DOCUMENTEVENT_STARTPAGE);
}

}  // namespace

// DrvDocumentEvent asks this before it selects a model and dispatches, so an event given a case in
// Udc_DispatchDocumentEvent must be listed here as well or its steps are not reached.
bool Udc_HasDocumentEventSteps(int event) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPRE:
    case DOCUMENTEVENT_STARTDOC:
    case DOCUMENTEVENT_STARTDOCPOST:
    case DOCUMENTEVENT_STARTPAGE:
    case DOCUMENTEVENT_ENDPAGE:
    case DOCUMENTEVENT_ENDDOC:
    case DOCUMENTEVENT_DELETEDC:
    case DOCUMENTEVENT_ENDDOCPOST:
      return true;
    default:
      return false;
  }
}

int Udc_DispatchDocumentEvent(HANDLE printer, HDC dc, int event, void* in) {
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPOST:
      Udc_OpenEscapeChannel(dc);
      break;
    case DOCUMENTEVENT_RESETDCPRE:
      Udc_ModelMessageAtResetDc(printer, dc, in);
      break;
    case DOCUMENTEVENT_STARTDOC: {
      // The scope object lives to the end of this case and so covers the whole of DocumentStart.
      Cmn_PrinterNamesScope names(printer);
      DocumentStart(printer, dc);
      break;
    }
    case DOCUMENTEVENT_STARTDOCPOST:
      DocumentStartPost(printer, dc, in);
      break;
    case DOCUMENTEVENT_STARTPAGE: {
      Cmn_PrinterNamesScope names(printer);
      PageStart(printer, dc);
      break;
    }
    case DOCUMENTEVENT_ENDPAGE:
      PageEnd(printer, dc);
      break;
    case DOCUMENTEVENT_ENDDOC:
      Udc_CheckBlankPages(printer, dc);
      break;
    case DOCUMENTEVENT_DELETEDC:
      // The list is freed by an escape, so this comes before the channel is closed; closing stays
      // the last step for the DC.
      Udc_Escape(dc, DRVESC_FREE_PPS_LIST, nullptr, 0, nullptr, 0);
      Udc_ForgetJobId(dc);
      Udc_CloseEscapeChannel(dc);
      break;
    case DOCUMENTEVENT_ENDDOCPOST:
      Udc_Escape(dc, DRVESC_FREE_DISABLE_RECORD, nullptr, 0, nullptr, 0);
      break;
    default:
      break;
  }
  return 1;
}
