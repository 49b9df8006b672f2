/*
 * Answers fax calls with fixed results.
 */
#include "fax.h"

#include "context/instances.h"

int Popup_FaxSendToDlg_Impl(FaxSendToParam* param) {
  // A null block or printer pointer skips the selection.
  if (param && param->printer) Inst_SelectByPrinterHandle(*param->printer);
  return 2;
}

int FPB_Request_Abbr_Impl(void*, void*, void*, void*) { return 0; }
