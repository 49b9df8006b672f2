// The job's user data between document start and the first page.  The
// credentials in these values stay as the settings hold them (enciphered);
// they live under the user's key only between document start and the first
// page, which deletes them once it has handed them back.
#include "job/job_data.h"


#include <cstring>
#include <memory>
#include <vector>

#include "cipher/cipher_keys.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "model_defaults/model_defaults.h"
#include "records/devmode.h"
#include "records/by_feature/job_auth.h"
#include "records/private_escapes.h"
#include "records/by_feature/user_setting.h"
#include "module/module.h"
#include "job/job_id.h"
#include "job/print_services.h"
#include "cipher/cipher.h"
#include "user_helpers/user_helpers.h"
#include "winspool.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

// The exact size of the middle-server record wherever it is read or written here. ReadExact
// refuses a value of another size, so changing this makes records already stored unreadable.
constexpr DWORD kMiddleServerBytes = 4472;

// The job's values, in the order they are written.
const char16_t* const kJobValues[] = {u"UserAuth",         u"UserAuth_MiddleServer", u"UserAuthSet",
                                      u"UserSettingInfo",  u"UserSettingSet",        u"DriverJobId",
                                      u"DevOptAuthType",   u"FixSecuerePrintFlag"};

// Copying the bytes allows any offset, also one that is not aligned for a 32-bit read.
uint32_t U32At(const uint8_t* p, size_t at) {
  uint32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// Closes its key when the scope ends, which the early returns below rely on. A failed open leaves
// the handle null and nothing is closed.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

LONG SetDword(HKEY key, const char16_t* name, DWORD v) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LONG SetBinary(HKEY key, const char16_t* name, const void* data, DWORD bytes) {
  return RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), bytes);
}

// A value of exactly `bytes` bytes.
bool ReadExact(HKEY key, const char16_t* name, void* out, DWORD bytes) {
  // A longer value fails with ERROR_MORE_DATA and a shorter one fails the size comparison, so both
  // count as not there. The output may have been partly written by then and should not be used
  // after false.
  DWORD type = 0, size = bytes;
  return RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(out), &size) == ERROR_SUCCESS &&
         size == bytes;
}

DWORD ReadDword(HKEY key, const char16_t* name, DWORD fallback) {
  DWORD v = 0;
  // The fallback covers a value of the wrong size as well as a missing one.
  return ReadExact(key, name, &v, sizeof v) ? v : fallback;
}

// The selected value of the device option "DevUserAuthentication"; -1 when
// the model has none.
LONG AuthOptionIndex(const DevOption* devOption) {
  ModelContext* ctx = Ctx_Current();
  auto* table = ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
  if (!table) return -1;
  // The position in the option table is also the index into nOptionChoice. An empty keyword ends
  // the table, and the comparison is bounded by the field's size, so a keyword that fills its
  // field needs no terminator.
  for (int pos = 0; pos < kMaxDeviceOptions && table[pos].head.keyword[0]; ++pos)
    if (std::strncmp(table[pos].head.keyword, "DevUserAuthentication", sizeof table[pos].head.keyword) == 0)
      return devOption->nOptionChoice[pos];
  return -1;
}

// The user-setting record of the job's settings: its identities, enciphered
// passwords and single-sign-on values, the output method (secure print when
// the administrator fixed it) and the box.
void BuildUserSettingRecord(const OEMDEV& dev, bool fixedSecurePrint, uint8_t* rec) {
  // Cleared first, so that bytes neither copy below fills are zero in the registry and not
  // leftovers of the stack.
  std::memset(rec, 0, kUserSettingRecordBytes);
  UserSetting_CopyFromDevMode(rec, reinterpret_cast<const uint8_t*>(&dev));
  // Method 3 replaces the one chosen in the settings when the administrator fixed it; otherwise
  // the user's nOutputMethod goes in unchanged.
  UserSetting_CopyMethodAndBox(rec, reinterpret_cast<const uint8_t*>(&dev), fixedSecurePrint ? 3 : dev.nOutputMethod);
}

}  // namespace

// An empty string stands for failure, with no context or no key path, and callers test for it
// before opening anything. Saving passes false for resolvedOnly, restoring passes true.
std::u16string Udc_UserKeyPath(HANDLE printer, bool resolvedOnly) {
  ModelContext* ctx = Ctx_Current();
  WCHAR path[kPrinterUserKeyChars];
  if (!ctx || !Cmn_BuildPrinterUserKey(printer, ctx->vendorKeyName, path, kPrinterUserKeyChars, resolvedOnly))
    return {};
  return path;
}

// The printer handle and job id are accepted but not used, so callers that pass 0 for the job
// reach the same hive as those that pass a real id.
LONG Udc_OpenUserKeyForJob(HANDLE, DWORD, bool create, const std::u16string& path, HKEY* key) {
  if (!key || path.empty()) return ERROR_INVALID_PARAMETER;
  *key = nullptr;
  // The calling thread's user: a thread that prints for another user
  // (impersonating it) keeps the job's values in that user's hive.  The job's
  // owner does not change it.
  return static_cast<LONG>(Reg_OpenUserKey(nullptr, create ? TRUE : FALSE, path.c_str(), key));
}

// The field table alone decides what is copied and where. Bytes of the record that no entry covers
// stay zero.
void Udc_BuildAuthInfoRecord(const uint8_t* oemDev, uint8_t* record) {
  std::memset(record, 0, kJobAuthRecordBytes);
  for (const JobAuthField& f : kJobAuthFields) std::memcpy(record + f.recordAt, oemDev + f.oemAt, f.bytes);
}

// Takes the job's values from the graphics module's record and writes them under the user's key,
// each group with a "Set" flag. Udc_RestoreJobUserData reads them at the first page by the same
// names and sizes, so a change to either side has to be made in both.
LONG Udc_SaveJobUserData(HANDLE printer, HDC dc) {
  const std::u16string path = Udc_UserKeyPath(printer, false);
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (path.empty() || !pdev) return ERROR_INVALID_PARAMETER;
  // This points into the snapshot, so the authentication record has to be built from it before the
  // snapshot is wiped at the end.
  const uint8_t* oem = pdev.get() + kOemDevAt;
  OEMDEV dev;
  DevOption devOption;
  std::memcpy(&dev, oem, sizeof dev);
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);

  uint8_t auth[kJobAuthRecordBytes];
  Udc_BuildAuthInfoRecord(oem, auth);
  // The middle-server answers the user gave for this job, when there are.
  std::unique_ptr<uint8_t[]> middle(new uint8_t[kMiddleServerBytes]());
  bool haveMiddle = false;
  {
    // Opened without creating: a missing subkey simply means that there are no answers. The handle
    // is closed at the end of this block.
    Key ms;
    if (Udc_OpenUserKeyForJob(printer, 0, false, path + u"\\Middle Server Setting", &ms.h) == ERROR_SUCCESS)
      haveMiddle = ReadExact(ms.h, u"InterimUITmp", middle.get(), kMiddleServerBytes);
  }
  if (haveMiddle) {
    // Room for the longest Windows user name, 256 characters, and its zero. If the name cannot be
    // had, an empty one is used.
    char16_t logon[257] = {};
    DWORD n = 257;
    if (!GetUserNameW(logon, &n)) logon[0] = 0;
    logon[256] = 0;
    Udc_FillSimpleAuthItems(middle.get(), printer, &devOption, logon);
  }

  Key key;
  LONG status = Udc_OpenUserKeyForJob(printer, U32At(pdev.get(), kJobIdAt), true, path, &key.h);
  if (status == ERROR_SUCCESS) {
    const LONG a = SetBinary(key.h, u"UserAuth", auth, sizeof auth);
    // Starts as a failure so that a job without middle-server answers does not count as having
    // stored them.
    LONG m = ERROR_FILE_NOT_FOUND;
    if (haveMiddle) m = SetBinary(key.h, u"UserAuth_MiddleServer", middle.get(), kMiddleServerBytes);
    // One stored value is enough to set the flag, because the restore passes over whichever of the
    // two it cannot read.
    status = SetDword(key.h, u"UserAuthSet", (a == ERROR_SUCCESS || m == ERROR_SUCCESS) ? 1 : 0);

    uint32_t cancelled = 0;
    DWORD settingSet = 0;
    // The user settings are kept only when the query succeeds and reports no refusal by the
    // security popup. A failed query leaves them out as well.
    if (Udc_Escape(dc, DRVESC_QUERY_CANCEL_OUTPUT2, nullptr, 0, &cancelled, sizeof cancelled) > 0 && !cancelled) {
      uint8_t rec[kUserSettingRecordBytes];
      BuildUserSettingRecord(dev, Udc_IsFixSecurePrint(printer, &devOption), rec);
      status = SetBinary(key.h, u"UserSettingInfo", rec, sizeof rec);
      settingSet = status == ERROR_SUCCESS ? 1 : 0;
      Cipher_Wipe(rec, sizeof rec);
    }
    // Written even when it is 0, so that a record left by an earlier job is not taken for this
    // one's.
    status = SetDword(key.h, u"UserSettingSet", settingSet);

    // The DC's own job id (none yet before its first page).
    char id[27] = {};
    // Without an id the value is 27 zero bytes, not a missing or shorter value, so the restore's
    // exact read still finds it.
    if (!Udc_JobIdOf(dc, id)) std::memset(id, 0, sizeof id);
    status = SetBinary(key.h, u"DriverJobId", id, sizeof id);
    // A model without the option gives -1, stored as 0xFFFFFFFF.
    status = SetDword(key.h, u"DevOptAuthType", static_cast<DWORD>(AuthOptionIndex(&devOption)));
    status = SetDword(key.h, u"FixSecuerePrintFlag", Udc_IsFixSecurePrint(printer, &devOption) ? 1 : 0);
  }
  // The buffers are wiped whether or not the key could be opened, since they were filled before
  // that was known.
  Cipher_Wipe(auth, sizeof auth);
  Cipher_Wipe(middle.get(), kMiddleServerBytes);
  Cipher_Wipe(pdev.get(), 42480);
  return status;
}

// Sends the saved values to the graphics module by escape and then deletes them from the key. The
// answer is 1 on each path, so a caller cannot tell from it whether anything was handed over.
int Udc_RestoreJobUserData(HANDLE printer, HDC dc) {
  const std::u16string path = Udc_UserKeyPath(printer, true);
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (path.empty() || !pdev) return 1;
  Key key;
  if (Udc_OpenUserKeyForJob(printer, U32At(pdev.get(), kJobIdAt), true, path, &key.h) != ERROR_SUCCESS) return 1;
  DevOption devOption;
  std::memcpy(&devOption, pdev.get() + kDevOptionAt, sizeof devOption);
  OEMDEV dev;
  std::memcpy(&dev, pdev.get() + kOemDevAt, sizeof dev);
  // The snapshot can be wiped this early because both structures needed later have been copied out
  // of it.
  Cipher_Wipe(pdev.get(), 42480);

  std::unique_ptr<uint8_t[]> buf(new uint8_t[kMiddleServerBytes]());
  // Each value that can be read is sent; the first escape that fails ends
  // the hand-over.
  auto send = [&](uint32_t code, const char16_t* name, DWORD bytes) {
    // The buffer is shared by all values, so it is cleared before each read to keep an earlier,
    // longer one from remaining behind a shorter.
    std::memset(buf.get(), 0, kMiddleServerBytes);
    if (!ReadExact(key.h, name, buf.get(), bytes)) return true;
    return Udc_Escape(dc, code, buf.get(), bytes, nullptr, 0) > 0;
  };
  // The steps sit in a function called on the spot: a return inside ends only the hand-over, and
  // the wiping and deleting after it still take place.
  [&] {
    if (ReadDword(key.h, u"UserAuthSet", 0)) {
      if (!send(DRVESC_SET_AUTH_INFO, u"UserAuth", kJobAuthRecordBytes)) return;
      if (!send(DRVESC_SET_MIDDLE_SERVER_AUTH, u"UserAuth_MiddleServer", kMiddleServerBytes)) return;
    }
    if (ReadDword(key.h, u"UserSettingSet", 0)) {
      uint8_t rec[kUserSettingRecordBytes] = {};
      // If the record cannot be read, the settings are passed over and the hand-over goes on with
      // the job id.
      if (ReadExact(key.h, u"UserSettingInfo", rec, sizeof rec)) {
        // A box typed at document start for this job.
        if (dev.nOutputMethod == 7 || dev.nOutputMethod == 8) {
          Key box;
          char16_t text[32] = {};
          // Only 62 of the 64 bytes are offered to the read, so the last character stays zero.
          // Copied to offset 868, those 62 bytes end at 929, right before the box number at 930.
          DWORD type = 0, size = 62;
          // A missing or empty value leaves the box name that the saved settings already hold in
          // the record. The number below is treated the same way.
          if (Udc_OpenUserKeyForJob(printer, 0, false, path + u"\\BoxFileName", &box.h) == ERROR_SUCCESS &&
              RegQueryValueExW(box.h, u"BoxFileNameValueTmp", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                  ERROR_SUCCESS &&
              size >= 2 && text[0])
            std::memcpy(rec + 868, text, 62);
          Key number;
          char16_t digits[18] = {};
          // The same margin as for the name: 34 of the 36 bytes, which is 17 characters and a zero
          // kept behind them.
          size = 34;
          if (Udc_OpenUserKeyForJob(printer, 0, false, path + u"\\BoxNumber", &number.h) == ERROR_SUCCESS &&
              RegQueryValueExW(number.h, u"BoxNumberValueTmp", nullptr, &type, reinterpret_cast<BYTE*>(digits),
                               &size) == ERROR_SUCCESS &&
              size >= 2 && digits[0])
            std::memcpy(rec + 930, digits, 34);
        }
        const bool ok = Udc_Escape(dc, DRVESC_SET_USER_SETTINGS, rec, sizeof rec, nullptr, 0) > 0;
        // Wiped before the result is tested, so the early return does not leave the record on the
        // stack.
        Cipher_Wipe(rec, sizeof rec);
        if (!ok) return;
      }
    }
    if (!send(DRVESC_SET_DRIVER_JOB_ID, u"DriverJobId", 27)) return;
    ModelContext* ctx = Ctx_Current();
    // When the capability or EMFSpool is off, this value is left out and the hand-over continues
    // with the next one.
    if (ctx && ctx->devCap && U32At(reinterpret_cast<const uint8_t*>(ctx->devCap), 484) != 0 && devOption.EMFSpool)
      if (!send(DRVESC_SET_AUTH_OPTION, u"DevOptAuthType", 4)) return;
    send(DRVESC_FORCE_OUTPUT_METHOD, u"FixSecuerePrintFlag", 4);
  }();
  // Reached after a complete and after a shortened hand-over alike. The values are then deleted in
  // both cases, so an escape that failed is not tried again with them at a later page.
  Cipher_Wipe(buf.get(), kMiddleServerBytes);
  // The job's values have served: credentials do not stay under the key.
  for (const char16_t* name : kJobValues) RegDeleteValueW(key.h, name);
  return 1;
}

// Copies the answers from "InterimUI" to "InterimUITmp", the name Udc_SaveJobUserData reads for
// the job. If the source is missing or has another size, an existing copy is left as it was.
void Udc_CopyInterimAnswers(HANDLE printer) {
  const std::u16string path = Udc_UserKeyPath(printer, false);
  if (path.empty()) return;
  Key key;
  if (Udc_OpenUserKeyForJob(printer, 0, true, path + u"\\Middle Server Setting", &key.h) != ERROR_SUCCESS) return;
  std::unique_ptr<uint8_t[]> record(new uint8_t[kMiddleServerBytes]());
  if (ReadExact(key.h, u"InterimUI", record.get(), kMiddleServerBytes))
    SetBinary(key.h, u"InterimUITmp", record.get(), kMiddleServerBytes);
  Cipher_Wipe(record.get(), kMiddleServerBytes);
}

// Fills in logon items of a middle-server record in place. The count is at byte 36 and items of
// 440 bytes begin at 40; in each, the label takes the first 32 bytes, the value starts at 36 and
// its length is at 438.
void Udc_FillSimpleAuthItems(uint8_t* rec, HANDLE printer, const DevOption* devOption, const std::u16string& logon) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* c = ctx ? ctx->devCap : nullptr;
  if (!c || !rec) return;
  const bool byFlags = c->bCapSimpleAuthentication == 1;
  const bool byLabels = c->bCapUserAuthentic_NoPassWord == 1 &&
                        (c->nCapUserAuthentic_NoPassWordType == 1 || c->nCapUserAuthentic_NoPassWordType == 2);
  // For other models the record is left exactly as the user answered it, and the same holds when
  // the device option below is not chosen.
  if (!(byFlags || (c->bCapUserAuthentic_NoPassWord == 1 && c->nCapUserAuthentic_NoPassWordType == 2))) return;
  if (!Udc_OptionIs(devOption, "OpSimpleAuth", "EnaOpSimpleAuth")) return;
  uint16_t count;
  std::memcpy(&count, rec + 36, 2);
  // The count comes from stored data, so it is capped: a count of 12 still handles ten items. The
  // tenth starts at 40 + 9 * 440 = 4000 and ends at 4440, inside the 4472 bytes of the record.
  for (uint16_t i = 0; i < count && i < 10; ++i) {
    uint8_t* item = rec + 40 + size_t{i} * 440;
    if (item[32] != 1 && item[32] != 9 && item[32] != 10) continue;
    // Null means leave the item alone, which is different from pointing at the empty string, which
    // overwrites the item's value with an empty text.
    const std::u16string* text = nullptr;
    static const std::u16string empty;
    if (byFlags) {
      if (item[33] == 2) text = &logon;
      if (item[33] == 3) text = &empty;
    } else if (byLabels) {
      // One byte more than the field, kept zero, so that a label using all 32 bytes is still
      // terminated for the comparison.
      char label[33] = {};
      std::memcpy(label, item, 32);
      const char* nameLabel = c->szCapUseDefaultLoginControlID;
      const char* passLabel = c->szCapUseDefaultPassWordControlID;
      if (std::strncmp(label, nameLabel, sizeof c->szCapUseDefaultLoginControlID) == 0)
        text = &logon;
      else if (std::strncmp(label, passLabel, sizeof c->szCapUseDefaultPassWordControlID) == 0)
        text = &empty;
    }
    if (!text) continue;
    // A UTF-16 unit takes at most three bytes in UTF-8, so a logon name of 256 characters needs no
    // more than 768. The length is passed explicitly, so the call writes no zero; the cleared
    // array supplies it.
    char utf8[781] = {};
    WideCharToMultiByte(CP_UTF8, 0, text->c_str(), static_cast<int>(text->size()), utf8, 780, nullptr, nullptr);
    uint8_t* value = item + 36;
    // The whole field is cleared and 400 bytes are copied, which leaves byte 401 as the terminator
    // and nothing of the former answer.
    std::memset(value, 0, 401);
    std::memcpy(value, utf8, 400);
    // The value is enciphered in place over the full 401 bytes, and the length that comes back is
    // stored with the item. A failure is recorded as length 0.
    const int32_t length = Cipher_EncryptData(printer, value, 401);
    const uint16_t stored = length > 0 ? static_cast<uint16_t>(length) : 0;
    std::memcpy(item + 438, &stored, 2);
    // The readable text is wiped for each item, as the array is on the stack and would otherwise
    // outlive the loop.
    Cipher_Wipe(utf8, sizeof utf8);
  }
}
