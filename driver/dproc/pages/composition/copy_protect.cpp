#include "composition/copy_protect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "dialog_helpers/dialog_items.h"
#include "edit_limits/edit_limits.h"
#include "popup_launcher/popup_launcher.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"

namespace {
constexpr int kPasswordEdit = 3174;  // the password field of the Copy Security dialog
constexpr int kCopyProtectMode = 3175;
}  // namespace

int CopySec_ReadPassword(HANDLE printer, const BYTE *stored, WORD storedLength, DWORD storedSize, WCHAR *out,
                         int outChars) {
  if (!out || outChars <= 0) return 0;
  out[0] = 0;
  if (!stored || !storedLength || !storedSize) return 0;
  std::vector<BYTE> buffer(storedSize + 2, 0);
  std::memcpy(buffer.data(), stored, storedSize);
  const DWORD cipherLength = std::min<DWORD>(storedLength, storedSize);
  const int32_t plain = Cipher_DecryptPasswordBinary(printer, buffer.data(), cipherLength, storedSize);
  int n = 0;
  for (int32_t i = 0; 2 * i + 1 < plain && n + 1 < outChars; ++i) {
    const WCHAR c = static_cast<WCHAR>(buffer[2 * i] | buffer[2 * i + 1] << 8);
    if (!c) break;
    out[n++] = c;
  }
  out[n] = 0;
  Cipher_Wipe(buffer.data(), buffer.size());
  return n;
}

int WO_CheckCopySecurityPassword(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return 0;
  const WORD storedLength = oem->wCSE_PasswordLen;
  WCHAR password[80] = {};
  const int length = CopySec_ReadPassword(Sheet_GetPrinterHandle(context), oem->byCSE_Password, storedLength,
                                          sizeof oem->byCSE_Password, password, 80);
  Cipher_Wipe(password, sizeof password);
  const DWORD least = TBLimit_MinLength(TBLimit_Find(kPasswordEdit));
  if (static_cast<DWORD>(length) >= least) return 1;
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (work) work->bCopySecurityRequest = 1;
  const int answer = CopySecurityEditDlg_Open(page, reinterpret_cast<LPARAM>(context));
  if (work) work->bCopySecurityRequest = 0;
  if (answer != 1) return 0;
  if (Dlg_HasItem(page, kCopyProtectMode)) Dlg_SelectComboByValue(page, kCopyProtectMode, oem->nCSE_CopyProtectOp);
  return 1;
}
