/*
 * Finds the first text in an imported settings image that its dialog field would not accept, and
 * reports it by file key and maximum length. Both public functions pass each text to Takes, which
 * makes a terminated copy and asks the field's own limit check. Printer texts are first deciphered
 * into a local buffer and widened, and both buffers are wiped afterwards. A true result means
 * something was refused, and only then is `out` written.
 */
#include "transfer/typed_texts.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "cipher/cipher.h"
#include "cipher/cipher_keys.h"
#include "edit_limits/edit_limits.h"
#include "edit_limits/text_fields.h"
#include "per_page/per_page_records.h"
#include "records/by_feature/custom_paper.h"
#include "stringapiset.h"
#include "transfer/document/settings_image.h"

namespace {

constexpr DWORD kLoginCipherBytes = 73, kCommunityBytes = 82, kMacBytes = 74;

// Returns true so that a caller can report and return in one statement. `out` is reset first, so
// nothing of an earlier value remains beside the key and limit.
bool Refuse(const char* key, const TBTextField& field, OemDevValue* out) {
  *out = OemDevValue{};
  snprintf(out->key, sizeof out->key, "%s", key);
  out->max = TBLimit_FieldChars(field);
  return true;
}

// Whether `field` takes `text` of at most `units` characters (a field of a
// record, terminated or not); an empty text is taken.
bool Takes(const TBTextField& field, const WCHAR* text, size_t units) {
  // Record fields may be full and unterminated; the zeroed extra element terminates the copy.
  WCHAR whole[1025] = {};
  size_t n = 0;
  for (; n < units && n < 1024 && text[n]; ++n) whole[n] = text[n];
  return !n || TBLimit_FieldTakes(field, whole);
}

// Whether `field` takes the deciphered text `plain` (in code page 1252, as
// the dialogs store it), from `skip` bytes on.
bool TakesPlain(const TBTextField& field, const char* plain, size_t skip) {
  // Holds 156 characters, more than the 82 and a terminator that `plain` can hold, and code page
  // 1252 gives one character per byte.
  WCHAR wide[kMacBytes + kCommunityBytes] = {};
  // The length -1 makes the terminator count, so an empty text gives 1, while 0 means the
  // conversion failed and the text is refused.
  const int n = MultiByteToWideChar(1252, 0, plain + skip, -1, wide, static_cast<int>(std::size(wide)));
  const bool takes = n > 0 && Takes(field, wide, std::size(wide));
  Cipher_Wipe(wide, sizeof wide);
  return takes;
}

}  // namespace

bool Import_FindRefusedPrinterText(const SettingsImage* image, HANDLE printer, OemDevValue* out) {
  if (!image || !out) return false;
  const ImagePrinterData& pd = image->printerData;
  // Shared by the three texts in turn, so each has to be judged before the next is deciphered. It
  // is sized for the longest, the community name.
  char plain[kCommunityBytes + 1] = {};
  auto decipher = [&](const BYTE* stored, DWORD length, DWORD field) {
    return Cipher_DecryptStoredText(printer, stored, length, field, plain, sizeof plain);
  };
  // Refusals are collected here instead of returned at once, so that every path after deciphering
  // reaches the wipe at the end.
  bool refused = false;
  if (pd.communityRead && decipher(pd.community, pd.communityLen, kCommunityBytes) &&
      !TakesPlain(kCommunityField, plain, 0))
    refused = Refuse("ReadCommunityName", kCommunityField, out);
  SHORT loginLength = 0;
  // The login's length lies inside its own byte block, hence the copy. It is signed and has to be
  // positive before the cast: -1 would become 4294967295.
  memcpy(&loginLength, pd.login + 74, sizeof loginLength);
  if (!refused && pd.loginRead && loginLength > 0 &&
      decipher(pd.login, static_cast<DWORD>(loginLength), kLoginCipherBytes) &&
      !TakesPlain(kDriverPasswordField, plain, 0))
    refused = Refuse("RelvaneDrvUserPass", kDriverPasswordField, out);
  if (!refused && pd.macRead && decipher(pd.mac, pd.macLen, kMacBytes)) {
    // The dialog stores what it was given behind "<UI_>"; the device's
    // own answer comes behind "<BDC>".
    const bool typed = strncmp(plain, "<UI_>", 5) == 0, reported = strncmp(plain, "<BDC>", 5) == 0;
    // A text with neither marker is refused. For a typed one the check starts after the five
    // marker bytes, so "<UI_>" alone counts as empty and is taken.
    if (!reported && (!typed || !TakesPlain(kMacAddressField, plain, 5)))
      refused = Refuse("MacAddress", kMacAddressField, out);
  }
  Cipher_Wipe(plain, sizeof plain);
  return refused;
}

bool Import_FindRefusedListText(const SettingsImage* image, OemDevValue* out) {
  if (!image || !out) return false;
  char key[64];
  unsigned number = 0;
  for (const PerPageList* list : image->perPage) {
    // Counted before the null check, so the key names the slot: the third list is InterSheet3 even
    // when the first two are absent.
    ++number;
    if (!list) continue;
    snprintf(key, sizeof key, "InterSheet%u.InterSheetListName", number);
    if (!Takes(kPerPageNameField, list->name, std::size(list->name))) return Refuse(key, kPerPageNameField, out);
    for (DWORD n = 0; list->entries && n < list->count; ++n) {
      PerPageEntry e;
      // Entries are packed in a byte array, so each is copied out by its stride before its fields
      // are read.
      memcpy(&e, list->entries + size_t(n) * kPerPageEntrySize, sizeof e);
      snprintf(key, sizeof key, "InterSheet%u.ISPerPage%u.TabText.szText", number, unsigned(n + 1));
      // A caption counts only where the entry uses tab paper; text left in other entries does not
      // block an import.
      if (e.fgUseTabPaper && !Takes(kCaptionField, e.tabText.szText, std::size(e.tabText.szText)))
        return Refuse(key, kCaptionField, out);
    }
  }
  const DevOption& d = image->devOption;
  for (size_t n = 0; n < std::size(d.CustomMedia); ++n) {
    WCHAR name[std::size(CustomMediaSlot{}.szName)];
    memcpy(name, d.CustomMedia[n].szName, sizeof name);
    snprintf(key, sizeof key, "CustomMedia.name%u", unsigned(n + 1));
    if (!Takes(kCustomMediaNameField, name, std::size(name))) return Refuse(key, kCustomMediaNameField, out);
  }
  CustomPaperData papers{};
  memcpy(&papers, image->customPaper, sizeof papers);
  // Only the slots in use are checked, whereas the custom media loop above visits every slot.
  for (int n = 0; n < CustomPaper_Count(&papers); ++n) {
    snprintf(key, sizeof key, "CustomPaper.name%u", unsigned(n + 1));
    const CustomPaperEntry& p = papers.entries[n];
    if (!Takes(kCustomPaperNameField, reinterpret_cast<const WCHAR*>(p.szPaperName), std::size(p.szPaperName)))
      return Refuse(key, kCustomPaperNameField, out);
  }
  return false;
}
