// The live input checks of the EasySet dialogs' name and comment fields,
// which Save Easy Set, Edit Easy Set and the import dialog share.
#include "easyset/easyset_popups.h"
#include "edit_limits/edit_limits.h"

namespace {

constexpr int kName = 1901, kComment = 1906;
constexpr int kNameChars = 30, kCommentChars = 255;

}  // namespace

int EasySetDlg_CheckNameInput(HWND dialog, LPARAM) {
  return TBLimit_CheckNumberCtrl(dialog, nullptr, kName, 0, 0, 0, kNameChars);
}
int EasySetDlg_CheckCommentInput(HWND dialog, LPARAM) {
  return TBLimit_CheckNumberCtrl(dialog, nullptr, kComment, 0, 0, 0, kCommentChars);
}
