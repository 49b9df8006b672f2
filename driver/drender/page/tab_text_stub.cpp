// Placeholder until tab texts are drawn: no tab entry is ever found.
#include "tab_text.h"

namespace vx::render {

int32_t TabText_MarkPage(PDEV*, int32_t, int32_t page) { return page; }
void TabText_DrawTabSheets(PDEV*, bool, const PageSettingRecord*, uint16_t, int32_t, int32_t) {}

}  // namespace vx::render
