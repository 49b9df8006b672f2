// The user-setting record: the user's identities and job options as the
// per-user store keeps them and as the interface module hands them to the
// graphics module for a job (1,268 bytes, little-endian).  Passwords stay as
// the settings section holds them: enciphered, with their cipher length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kUserSettingRecordBytes = 1268;

// Places of the record's fields (the stored and wire layout).
constexpr size_t kUserSettingUserTypeAt = 0;
constexpr size_t kUserSettingNameAt = 2, kUserSettingNameChars = 81;
constexpr size_t kUserSettingUserPassAt = 164, kUserSettingUserPassLenAt = 326;
constexpr size_t kUserSettingDeptNameAt = 328, kUserSettingDeptNameChars = 13;
constexpr size_t kUserSettingDeptPassAt = 354, kUserSettingDeptPassLenAt = 516;
constexpr size_t kUserSettingSecureIdAt = 520, kUserSettingSecureIdChars = 17;
constexpr size_t kUserSettingSecurePassAt = 554, kUserSettingSecurePassLenAt = 716;
constexpr size_t kUserSettingPassCopyAt = 718, kUserSettingPassCopyLenAt = 864;
constexpr size_t kUserSettingPassBytes = 162, kUserSettingPassCopyBytes = 146;
constexpr size_t kUserSettingSsoAt = 965;
constexpr size_t kUserSettingContextIdAt = 968;
constexpr size_t kUserSettingMicTokenAt = 972, kUserSettingMicTokenBytes = 37;
// Places of the record that are not copied with the field table.
constexpr size_t kUserSettingServerAt = 518;        // s16, 1 in a cleared record
constexpr size_t kUserSettingOutputMethodAt = 866;  // u8
constexpr size_t kUserSettingBoxNameAt = 868, kUserSettingBoxNameBytes = 62;
constexpr size_t kUserSettingBoxNumberAt = 930, kUserSettingBoxNumberBytes = 34;
constexpr size_t kUserSettingSimpleAuthAt = 964;    // u8
constexpr size_t kUserSettingSsoHostAt = 1009, kUserSettingSsoHostBytes = 256;

// One field shared with the private settings section: its place in the
// record and in the section, its width in bytes and, for texts, the most
// wide characters taken into the section (then terminated); 0 for bytes.
struct UserSettingField {
  uint16_t recordAt;
  uint16_t oemAt;
  uint16_t bytes;
  uint16_t textChars;
};

inline constexpr UserSettingField kUserSettingFields[] = {
    {0, 7552, 1, 0},      // user type
    {2, 7554, 162, 80},   // user name
    {164, 7716, 162, 0},  // user password, enciphered
    {326, 7878, 2, 0},    // its length
    {328, 7880, 26, 12},  // department name
    {354, 7906, 162, 0},  // department password, enciphered
    {516, 8068, 2, 0},    // its length
    {518, 1362, 2, 0},    // authentication server setting
    {520, 770, 34, 16},   // secure-print id
    {554, 804, 162, 0},   // secure-print password, enciphered
    {716, 966, 2, 0},     // its length
    {718, 3392, 146, 0},  // password-copy password, enciphered
    {864, 3538, 2, 0},    // its length
    {964, 8076, 1, 0},    // simple authentication (middle-server user kind)
    {965, 8075, 1, 0},    // single sign-on
    {968, 8080, 4, 0},    // security context id
    {972, 8084, 37, 0},   // MIC token
};

constexpr bool UserSettingFieldsFit(size_t oemBytes) {
  for (const UserSettingField& f : kUserSettingFields) {
    if (size_t{f.recordAt} + f.bytes > kUserSettingSsoHostAt) return false;
    if (size_t{f.oemAt} + f.bytes > oemBytes) return false;
    if (f.textChars && size_t{f.textChars} * 2 + 2 > f.bytes) return false;
  }
  return true;
}
static_assert(UserSettingFieldsFit(8256));

// The mapped fields of a settings section into the record (output method,
// box and single-sign-on host are the caller's).
inline void UserSetting_CopyFromDevMode(uint8_t* record, const uint8_t* oemDev) {
  for (const UserSettingField& f : kUserSettingFields) std::memcpy(record + f.recordAt, oemDev + f.oemAt, f.bytes);
}

// The job's output method and box (file name and number, offsets 968 and
// 1030 of the settings section) into the record.
inline void UserSetting_CopyMethodAndBox(uint8_t* record, const uint8_t* oemDev, uint8_t outputMethod) {
  record[kUserSettingOutputMethodAt] = outputMethod;
  std::memcpy(record + kUserSettingBoxNameAt, oemDev + 968, kUserSettingBoxNameBytes);
  std::memcpy(record + kUserSettingBoxNumberAt, oemDev + 1030, kUserSettingBoxNumberBytes);
}

// The mapped fields of the record into a settings section; texts are cut to
// their field and terminated.
inline void UserSetting_CopyToDevMode(uint8_t* oemDev, const uint8_t* record) {
  for (const UserSettingField& f : kUserSettingFields) {
    if (!f.textChars) {
      std::memcpy(oemDev + f.oemAt, record + f.recordAt, f.bytes);
      continue;
    }
    std::memcpy(oemDev + f.oemAt, record + f.recordAt, size_t{f.textChars} * 2);
    std::memset(oemDev + f.oemAt + size_t{f.textChars} * 2, 0, f.bytes - size_t{f.textChars} * 2);
  }
}
