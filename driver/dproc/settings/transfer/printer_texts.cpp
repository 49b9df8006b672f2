#include "transfer/printer_texts.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "edit_limits/edit_limits.h"
#include "stringapiset.h"
#include "transfer/document/settings_image.h"
#include "user_helpers/user_helpers.h"

namespace {

constexpr DWORD kLoginCipherBytes = 73, kCommunityBytes = 82, kMacBytes = 74;

// The most characters the field keeps: its input limit of the model, else
// its own length.
LONG FieldChars(const DeviceTextEdit& edit) {
  const TBLimitInfo* info = TBLimit_Find(edit.controlId);
  if (!info || TBLimit_LengthType(info) == kTBLenNone) return edit.chars;
  const LONG model = static_cast<LONG>(TBLimit_MaxLength(info));
  return model < edit.chars ? model : edit.chars;
}

// Whether `edit` takes the deciphered text `plain` (in code page 1252, as
// the dialogs store it), from `skip` bytes on.  An empty text is what the
// dialogs' Default button leaves.
bool Takes(const DeviceTextEdit& edit, const char* plain, size_t skip) {
  WCHAR wide[kMacBytes + kCommunityBytes] = {};
  const int n = MultiByteToWideChar(1252, 0, plain + skip, -1, wide, static_cast<int>(std::size(wide)));
  const bool takes = n > 0 && (!wide[0] || Dev_TakesText(edit, wide));
  Cipher_Wipe(wide, sizeof wide);
  return takes;
}

bool Refuse(const char* key, const DeviceTextEdit& edit, OemDevValue* out) {
  *out = OemDevValue{};
  snprintf(out->key, sizeof out->key, "%s", key);
  out->max = FieldChars(edit);
  return true;
}

}  // namespace

bool Import_FindRefusedPrinterText(const SettingsImage* image, HANDLE printer, OemDevValue* out) {
  if (!image || !out) return false;
  const ImagePrinterData& pd = image->printerData;
  char plain[kCommunityBytes + 1] = {};
  auto decipher = [&](const BYTE* stored, DWORD length, DWORD field) {
    return Cipher_DecryptStoredText(printer, stored, length, field, plain, sizeof plain);
  };
  bool refused = false;
  if (pd.communityRead && decipher(pd.community, pd.communityLen, kCommunityBytes) && !Takes(kCommunityEdit, plain, 0))
    refused = Refuse("ReadCommunityName", kCommunityEdit, out);
  SHORT loginLength = 0;
  memcpy(&loginLength, pd.login + 74, sizeof loginLength);
  if (!refused && pd.loginRead && loginLength > 0 &&
      decipher(pd.login, static_cast<DWORD>(loginLength), kLoginCipherBytes) && !Takes(kDriverPasswordEdit, plain, 0))
    refused = Refuse("RelvaneDrvUserPass", kDriverPasswordEdit, out);
  if (!refused && pd.macRead && decipher(pd.mac, pd.macLen, kMacBytes)) {
    // The dialog stores what it was given behind "<UI_>"; the device's
    // own answer comes behind "<BDC>".
    const bool typed = strncmp(plain, "<UI_>", 5) == 0, reported = strncmp(plain, "<BDC>", 5) == 0;
    if (!reported && (!typed || !Takes(kMacAddressEdit, plain, 5))) refused = Refuse("MacAddress", kMacAddressEdit, out);
  }
  Cipher_Wipe(plain, sizeof plain);
  return refused;
}
