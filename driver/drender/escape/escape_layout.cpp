// The private escapes that steer the page layout, stream captures, the
// replay of spooled pages, tab pages and restricted-feature records.  The
// job's layout machinery does not take them yet: each answers 0, so the
// sender sees them as not done.
#include <cstring>

#include "escape.h"
#include "job.h"
#include "page/layout.h"
#include "pdev.h"
#include "records/private_escapes.h"

namespace vx::render {

ULONG Esc_LayoutEscape(PDEV* p, ULONG code, ULONG, const void*, ULONG cjOut, void* out) {
  switch (code) {
    case DRVESC_GET_ORIENTATION: {
      // The sheet's orientation: the one a multi-page layout saved, else the
      // layout's for the page orientation.
      if (!out || cjOut < 1) return 0;
      const auto* raw = reinterpret_cast<const uint8_t*>(p);
      uint16_t saved;
      std::memcpy(&saved, raw + 34180, 2);
      const uint8_t o = Job_IsMultiPageLayout(p) && saved > 0 ? raw[34182]
                                                              : static_cast<uint8_t>(Job_GetLayoutOrientation(p));
      std::memcpy(out, &o, 1);
      return 1;
    }
    case DRVESC_GET_PDEV_AND_PAGE:
    case DRVESC_APPLY_DISABLE_RECORD:
    case DRVESC_BEGIN_STREAM_CAPTURE:
    case DRVESC_END_STREAM_CAPTURE:
    case DRVESC_WRITE_TAB_POSTPAGE:
    case DRVESC_BEGIN_TAB_CAPTURE:
    case DRVESC_END_TAB_CAPTURE:
    case DRVESC_RESET_PAGE_STATE:
    case DRVESC_FREE_FONTS:
    case DRVESC_FLUSH_SPOOLED_PAGE:
    default:
      return 0;
  }
}

}  // namespace vx::render
