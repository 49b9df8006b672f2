#include "quality_mono/quality_mono.h"

#include "context/ui_type.h"
#include "page_framework/page_framework.h"

namespace {
INT_PTR Inert(const char *variant, UINT message, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // The variant's switch is off in this build, and its page is not part of it.
  (void)IsUITypeEnabled(variant);
  return 0;
}
}  // namespace

INT_PTR Prc_DocQualityMonoProc_Impl(HWND, UINT message, WPARAM, LPARAM lParam) {
  return Inert("_PRP_QUALTY_MFP_M", message, lParam);
}

INT_PTR Prc_DocQualityPrnMonoProc_Impl(HWND, UINT message, WPARAM, LPARAM lParam) {
  return Inert("_PRP_QUALTY_PRN_M", message, lParam);
}
