// The job's questions of its settings and the model.
#include "job_state.h"

#include "context/model_context.h"
#include "devcap/devcap.h"

namespace vx::render {

namespace {
// Answers a job's layout, cover, copy and recording questions by weighing the document settings in
// the PDEV against the current model's capabilities. Nothing is cached, so an answer follows the
// settings and model context at the time of the call. With no current context the capability
// pointer is null, and features that depend on it count as absent. The booklet, poster and overlay
// answers are the building blocks of the recording and isolation answers.
const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
const OEMDEV& Settings(const PDEV* pdev) { return pdev->settings.docDMode.oemDev; }
}  // namespace

int32_t Job_GetNUpType(const OEMDEV* s) {
  if (!s->bNup) return 0;
  // Types 7 to 9 are posters, not several pages on a sheet: `nNup` 8 gives 0 here while
  // Job_IsPosterJob says true.
  return (s->nNup >= 7 && s->nNup <= 9) ? 0 : s->nNup;
}

int32_t Job_IsBooklet(const PDEV* pdev) {
  const CmnDevCap* cap = Cap();
  const OEMDEV& s = Settings(pdev);
  return (s.nDuplex == 3 || s.nDuplex == 4) && cap && cap->bCapBookletPrint ? 1 : 0;
}

int32_t Job_IsMultiPageLayout(const PDEV* pdev) {
  return Job_GetNUpType(&Settings(pdev)) != 0 || Job_IsBooklet(pdev) ? 1 : 0;
}

int32_t Job_NeedsRecording(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  const CmnDevCap* cap = Cap();
  // The blank-ratio check is the one reason to record that Job_NeedsPageIsolation leaves out.
  const bool blankCheck = cap && cap->bCapChkBlankRatio && s.bChkBlankRatio;
  return s.bStopBlankPaper || Job_IsBooklet(pdev) || Job_CreatesOverlayForm(pdev) || Job_PrintsOverlayForm(pdev) ||
                 Job_IsPosterJob(&s) || blankCheck
             ? 1
             : 0;
}

int32_t Job_IsFrontCover(const PDEV* pdev) {
  const CmnDevCap* cap = Cap();
  return Settings(pdev).bFrontCover && cap && cap->bCapFCoverPrint ? 1 : 0;
}
int32_t Job_IsBackCover(const PDEV* pdev) {
  const CmnDevCap* cap = Cap();
  return Settings(pdev).bBackCover && cap && cap->bCapBCoverPrint ? 1 : 0;
}

int32_t Job_IsPageSetupChanged(const OEMDEV* a, const OEMDEV* b) {
  // Edges of one class count as equal: 1 to 3 is no change, 0 to 1 is one. Values from 8 up stand
  // for themselves.
  auto bindingClass = [](int v) { return v >= 8 ? v : (v == 1 || v == 3) ? 1 : (v == 4 || v == 6) ? 4 : (v == 5 || v == 7) ? 5 : 0; };
  auto printable = [](const OEMDEV* s, bool width) {
    return width ? s->sizPaper.cx - s->rcMargin.left - s->rcMargin.right
                 : s->sizPaper.cy - s->rcMargin.top - s->rcMargin.bottom;
  };
  const bool paper = a->nPaperSize != b->nPaperSize || a->nOutPaperSize != b->nOutPaperSize ||
                     printable(a, true) != printable(b, true) || printable(a, false) != printable(b, false);
  // The test is one-sided, so argument order matters: going from 5 to 256 is no change, from 256
  // to 5 it is.
  const bool media = a->nMediaType != b->nMediaType && b->nMediaType != 256;
  return paper || media || a->nDefaultSource != b->nDefaultSource || a->nDuplex != b->nDuplex ||
                 bindingClass(a->nBinding) != bindingClass(b->nBinding)
             ? 1
             : 0;
}

uint16_t Job_PageCopies(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  if (s.bCollate) return 1;
  // A stored count of 0 still prints the page once.
  return s.nCopies ? s.nCopies : 1;
}

bool Job_IsPosterJob(const OEMDEV* s) { return s->bNup && s->nNup >= 7 && s->nNup <= 9; }

bool Job_CreatesOverlayForm(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  const CmnDevCap* cap = Cap();
  const int32_t kind = cap ? cap->nCapOverlay_DlgType : 0;
  return (kind == 1 && s.bCreateForm) || (kind == 2 && (s.nOverlay_Switch_op == 1 || s.nOverlay_Switch_op == 4));
}

bool Job_PrintsOverlayForm(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  const CmnDevCap* cap = Cap();
  const int32_t kind = cap ? cap->nCapOverlay_DlgType : 0;
  // A list position of -1 means no form to print, whichever dialog type the model has.
  return ((kind == 1 && s.bOverlay) || (kind == 2 && s.nOverlay_Switch_op == 2)) && s.nFormListPos != -1;
}

bool Job_NeedsPageIsolation(const PDEV* pdev) {
  const OEMDEV& s = Settings(pdev);
  return Job_IsBooklet(pdev) || Job_CreatesOverlayForm(pdev) || Job_PrintsOverlayForm(pdev) || s.bStopBlankPaper ||
         Job_IsPosterJob(&s);
}

}  // namespace vx::render
