// The checks on a property sheet's state record.
#include "records/sheet_state.h"
#include "sheets/sheet_state.h"

BOOL Udc_IsSheetState(const SheetState* s) {
  return s && s->pSelf == s && s->pSelfEnd == s && s->dwSize == kSheetStateSize ? TRUE : FALSE;
}
