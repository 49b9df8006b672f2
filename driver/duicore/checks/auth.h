// Authentication at print time: before a job is drawn the interface module
// makes sure it carries the user-authentication and account-track
// credentials the device asks for, asking the user when the settings say so.
#pragma once
#include <string>

#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

// What one authentication works on.  The flow edits `dev` in place.
struct AuthJob {
  HANDLE printer = nullptr;
  std::u16string userKey;  // the job's per-user printer key ("" none)
  OEMDEV* dev = nullptr;
  DevOption* devOption = nullptr;
  HMODULE procModule = nullptr;  // the settings module with the popups, loaded for the first one
  void* com = nullptr;           // the device communication object, or null
  void* answer = nullptr;        // 64-byte answer buffer of the capability query
  int authUseEngine = 0;
  int capability = 0;
  int cipherType = 0, keyId = 0, modelId = 0;
};

// The authentication flow (the extended one with single sign-on when the
// model offers it): IDOK or IDCANCEL.
int Udc_RunAuthFlow(AuthJob& job);

// Document start: 1 authenticated, 2 refused (the caller cancels the job),
// 5 the settings module is missing (the job goes on), -1 no record copy.
int Udc_AuthenticateAtStartDoc(HANDLE printer, HDC dc, void* com, void* answer, int answerBytes);

// The device's address for the job (ANSI, at most size - 1 bytes): from the
// printer's port, or the address typed in the device options.
void Udc_GetDeviceAddress(HANDLE printer, const DevOption* devOption, char* buffer, size_t size);

// Values of the per-user printer key's subkeys (`sub` such as
// u"\\Authentication"): a 4-byte DWORD, or `fallback`.
DWORD Udc_ReadUserDword(const std::u16string& userKey, const char16_t* sub, const char16_t* name, DWORD fallback);
bool Udc_WriteUserDword(const std::u16string& userKey, const char16_t* sub, const char16_t* name, DWORD value,
                        bool deleteFirst = false);
