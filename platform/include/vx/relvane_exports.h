// The functions of the web-service client VORDEX_O.DLL, declared once for
// the client that defines them and the driver modules that bind them by
// name, so that both agree on every type.  Records travel as untyped
// pointers: their layouts are the driver's.
#pragma once
#include <cstdint>

extern "C" {
uint32_t RLVAConfigurationCheck(double version, double fixed, const char* address, void* configuration,
                                int32_t constant, uint32_t* proxyFlag);
void RLVAAccessWarmUp();
void* RLVAAccessInit(double version, void* reserved1, void* reserved2, const char* address, uint16_t port,
                     uint8_t connectionFlag, int32_t constant, uint32_t* proxyFlag);
void RLVAAccessEnd(void* access);
const char* RLVAGetErrorDetail(void* access);
uint32_t RLVAGetAuthCapability(void* access, void* capability);
uint32_t RLVALogin(void* access, const void* record, const char* formName, const void* attributes,
                   uint32_t* simpleLoginFlag, const void* ssoTicket);
void RLVALogout(void* access);
uint32_t RLVAGetPrinterEncryptionSetting(void* access, void* setting);
uint32_t RLVAGetPrinterEncryptionSettingForDriver(void* access, const char* password, void* setting);
uint32_t RLVAGetDevicePermanentSetting(void* access, int32_t kind, void* answer);
uint32_t RLVAGetDevicePermanentSettingForDriver(void* access, const char* password, int32_t kind, void* answer);
uint32_t RLVAGetFileInfo(void* access, int32_t kind, const void* request, void* answer);
uint32_t RLVAGetFileInfoForDriver(void* access, const char* password, int32_t kind, const void* request,
                                  void* answer);
uint32_t RLVAGetMiddleServerSetting(void* access, const char* languageCode, void* settings);
uint32_t RLVAGetSingleSignOnInfo(void* access, const char* service, const void* token, void* answer);
uint32_t RLVAGetUserBoxList(void* access, const void* request, void* answer);
void RLVAWakeUpDevice(const char* address);
// Bound by the driver but never called.
uint32_t RLVAGetDeviceInfo(void*, void*, void*, void*);
uint32_t RLVAGetDeviceInfoDetail(void*, void*, void*, void*);
uint32_t RLVAGetAbbrConfiguration(void*, void*, void*, void*);
uint32_t RLVAGetAbbr(void*, void*, void*, void*);
uint32_t RLVAGetJobList(void*, void*, void*, void*);
uint32_t RLVAGetJobJournalList(void*, void*, void*, void*);
uint32_t RLVAGetGammaCorrectionTableForDriver(void*, void*, void*, void*);
}
