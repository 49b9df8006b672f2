// The control-information cache: the device's middle-server settings (the
// items of the interim authentication popup) kept per user and printer as
// the value "ControlInfo" of the "Middle Server Setting" key, every text
// enciphered with the printer's key, beside the device's settings number it
// was written for ("RenewalFlag") and the popup-rebuild marker ("ResetFlag").
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

// The device's record as the web-service client fills it.
inline constexpr size_t kMiddleServerSettingsSize = 904172;
inline constexpr size_t kMiddleServerItemSize = 9032;
inline constexpr size_t kMiddleServerItems = 100;
inline constexpr size_t kMiddleServerItemsOffset = 36;
inline constexpr size_t kMiddleServerTrailerOffset = 903236;
inline constexpr size_t kMiddleServerTrailerSize = 934;
static_assert(kMiddleServerItemsOffset + kMiddleServerItems * kMiddleServerItemSize == kMiddleServerTrailerOffset);
static_assert(kMiddleServerTrailerOffset + kMiddleServerTrailerSize + 2 == kMiddleServerSettingsSize);

// The stored value.
inline constexpr size_t kControlInfoSize = 54752;
inline constexpr size_t kControlInfoItemSize = 5464;
inline constexpr size_t kControlInfoItems = 10;
inline constexpr size_t kControlInfoItemsOffset = 56;
inline constexpr size_t kControlInfoTrailerOffset = 54696;
inline constexpr double kControlInfoVersion = 60.11;
static_assert(kControlInfoItemsOffset + kControlInfoItems * kControlInfoItemSize == kControlInfoTrailerOffset);

// Builds the stored value from `settings` (kMiddleServerSettingsSize bytes)
// and stores it; nothing is stored when the key cannot be opened.
void CtrlInfo_Write(HANDLE printer, int32_t settingsNumber, const uint8_t* settings);
// 1 when a valid value was read (and, with a record, converted into it);
// a value with a wrong magic, version or text length also deletes
// "RenewalFlag".  Counts beyond 10 items and 20 choices are not handed on.
int CtrlInfo_Read(HANDLE printer, uint8_t* settings);
void CtrlInfo_Delete(HANDLE printer);
int CtrlInfo_OpenKey(HANDLE printer, HKEY* out);
void CtrlInfo_WriteResetFlag(HANDLE printer, int32_t value);
int CtrlInfo_ReadResetFlag(HANDLE printer, int32_t* value);
int CtrlInfo_ReadRenewalFlag(HANDLE printer, int32_t* value);
void CtrlInfo_WriteRenewalFlag(HANDLE printer, int32_t value);
void CtrlInfo_DeleteRenewalFlag(HANDLE printer);

// The conversions themselves, for the readers of the stored form: the value
// (kControlInfoSize bytes) from a device record, and back.  Decode answers
// false for a value that is not a valid one (magic, version, text lengths).
void CtrlInfo_Encode(HANDLE printer, int32_t settingsNumber, const uint8_t* settings, uint8_t* value);
bool CtrlInfo_Decode(HANDLE printer, const uint8_t* value, uint8_t* settings);
