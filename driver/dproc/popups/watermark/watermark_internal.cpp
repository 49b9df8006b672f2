// The small steps both halves of the Watermark Setting dialog take.
#include "watermark/watermark_internal.h"

#include "constraint/run/cst_run.h"
#include "hint_panel/hint_panel.h"
#include "page_header/page_header.h"
#include "page_framework/page_framework.h"
#include "watermark/watermark_popup.h"

namespace wmkdlg {

// Leads from a window handle to the data behind the dialog: the state hangs on the window as a
// property, its page leads to the sheet's settings and work area, and the work area to the drawing
// record. A lookup that finds no state gives null instead of following it. The other steps build
// on these lookups to run constraints, show hints, repaint and report changes.
State *StateOf(HWND dialog) { return static_cast<State *>(GetPropW(dialog, kStateProp)); }
OEMDEV *Settings(HWND dialog) {
  State *s = StateOf(dialog);
  return s ? Sheet_GetPrivateDevMode(s->page) : nullptr;
}
PageWorkArea *Work(HWND dialog) {
  State *s = StateOf(dialog);
  return s ? Sheet_GetWorkArea(s->page) : nullptr;
}
WatermarkDrawInfo *Drawing(HWND dialog) {
  PageWorkArea *work = Work(dialog);
  return work ? static_cast<WatermarkDrawInfo *>(work->watermarks.pDrawing) : nullptr;
}
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
// Without state the run still takes place, only with no tip window.
unsigned Constraints(HWND dialog, int control) {
  State *s = StateOf(dialog);
  return Page_DoConstraints(0, dialog, s ? s->tip : nullptr, static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND dialog) {
  if (State *s = StateOf(dialog)) DispHintControl_Impl(dialog, s->page, kWatermarkDialogId);
}
void RepaintPreview(HWND dialog) { InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, FALSE); }
// With the colour combo in use, nothing is invalidated.
void RepaintSwatch(HWND dialog) {
  if (StateOf(dialog) && StateOf(dialog)->density) InvalidateRect(GetDlgItem(dialog, kSwatch), nullptr, FALSE);
}
// False also stands for a missing work area, not just a private watermark.
bool CurrentIsPublic(HWND dialog) {
  PageWorkArea *work = Work(dialog);
  return work && work->bWatermarkSharing == 1;
}
void SetCurrentPublic(HWND dialog, bool isPublic) {
  if (PageWorkArea *work = Work(dialog)) work->bWatermarkSharing = isPublic ? 1 : 0;
}
// SendMessageW returns only after the owner has handled the change, so the EasySet mark comes
// second.
void NotifyChanged(HWND dialog) {
  SendMessageW(GetParent(dialog), PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
  EasySet_MarkModified(dialog, Settings(dialog));
}

}  // namespace wmkdlg
