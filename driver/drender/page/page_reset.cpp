// What a page forgets at its end.
#include "page_reset.h"

#include "../gfx/gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "text/download/font_download.h"
#include "jobinfo/job_state.h"

namespace vx::render {

// Clears what is remembered of graphics state, clip and clip path at a page's end, after freeing
// downloaded fonts when nFontDownLoad is 2; the reset also depends on the layout.
void Job_ResetPageState(PDEV* pdev) {
  const OEMDEV& s = pdev->settings.docDMode.oemDev;
  if (s.nFontDownLoad == 2) Job_FreeDownloadedFonts(pdev);
  const bool layout = Job_IsMultiPageLayout(pdev) != 0;
  Job_GfxResetStateCache(pdev);
  Job_GfxResetPageState(pdev, Job_GetNUpType(&s) != 0, layout);
  Gfx_ForgetClip(pdev);
  Gfx_ForgetClipPath(pdev);
}

}  // namespace vx::render
