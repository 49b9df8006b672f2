// The private escapes that steer the page layout, stream captures, the
// replay of recorded pages, tab pages and restricted-feature records.  Any other code
// answers 0.
#include <cstring>
#include <string>

#include "jobinfo/job_state.h"
#include "../page/page_reset.h"
#include "../page/layout.h"
#include "jobinfo/page_record.h"
#include "page/recorded/spool_job.h"
#include "output/spool.h"
#include "text/download/text_state.h"
#include "escape_layout.h"
#include "../pdev_settings.h"
#include "records/private_escapes.h"

namespace vx::render {

namespace {

// A stream name must end inside the input, and fit the 16-bit length that
// names a stream in the printer stream.
constexpr size_t kMaxStreamName = 0xFFFF;

bool StreamName(ULONG cjIn, const void* in, std::string* name) {
  if (!in || cjIn == 0) return false;
  const auto* text = static_cast<const char*>(in);
  const size_t cap = cjIn < kMaxStreamName + 1 ? cjIn : kMaxStreamName + 1;
  const void* end = std::memchr(text, 0, cap);
  if (!end) return false;
  name->assign(text, static_cast<const char*>(end));
  return !name->empty();
}

}  // namespace

ULONG Esc_LayoutEscape(PDEV* p, ULONG code, ULONG cjIn, const void* in, ULONG cjOut, void* out) {
  switch (code) {
    case DRVESC_GET_ORIENTATION: {
      if (!out || cjOut < 1) return 0;
      uint8_t v;
      if (Job_IsMultiPageLayout(p) && p->job.orientRemembered) v = p->job.orientCode;
      else v = static_cast<uint8_t>(Job_GetLayoutOrientation(p));
      std::memcpy(out, &v, 1);
      return 1;
    }
    case DRVESC_GET_PDEV_AND_PAGE: {
      if (!out || cjOut < kPdevSize) return 0;
      std::memcpy(out, p, kPdevSize);
      auto* copy = static_cast<PDEV*>(out);
      // The copy points at its own settings and leaves the channel's token behind.
      copy->settingsPtr = &copy->settings;
      std::memset(copy->escapeToken, 0, sizeof copy->escapeToken);
      if (p->spooledPages && p->spooledPageCount) {
        const auto* first = static_cast<const SpooledPageRecord*>(p->spooledPages);
        Job_ApplyPageRecord(&copy->settings.docDMode.oemDev,
                            reinterpret_cast<const PageSettingRecord*>(first->pageSettings));
      }
      return 1;
    }
    case DRVESC_BEGIN_STREAM_CAPTURE: {
      std::string name;
      if (!StreamName(cjIn, in, &name)) return 0;
      return Job_BeginStreamCapture(p) ? 1 : 0;
    }
    case DRVESC_END_STREAM_CAPTURE: {
      std::string name;
      if (!StreamName(cjIn, in, &name)) return 0;
      return Job_EndStreamCapture(p, name.c_str()) ? 1 : 0;
    }
    case DRVESC_WRITE_TAB_POSTPAGE: Job_WriteTabPostPage(p); return 1;
    case DRVESC_BEGIN_TAB_CAPTURE: Job_BeginTabCapture(p); return 1;
    case DRVESC_END_TAB_CAPTURE: Job_EndTabCapture(p); return 1;
    case DRVESC_RESET_PAGE_STATE: Job_ResetPageState(p); return 1;
    case DRVESC_FREE_FONTS: Job_FreeDownloadedFonts(p); return 1;
    case DRVESC_FLUSH_SPOOLED_PAGE: Job_FlushSpooledPage(p); return 1;
    case DRVESC_APPLY_DISABLE_RECORD:
      return static_cast<ULONG>(Stamp_ApplyDisableRecord(p->disableRecord, &p->settings.docDMode.oemDev));
    default:
      return 0;
  }
}

}  // namespace vx::render
