// The private escapes that steer the page layout, stream captures, the
// replay of spooled pages, tab pages and restricted-feature records.  The
// job's layout machinery does not take them yet: each answers 0, so the
// sender sees them as not done.
#include "escape.h"
#include "records/private_escapes.h"

namespace vx::render {

ULONG Esc_LayoutEscape(PDEV*, ULONG code, ULONG, const void*, ULONG, void*) {
  switch (code) {
    case DRVESC_GET_ORIENTATION:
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
