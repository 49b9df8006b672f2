// The queries of the bidirectional device library VORDEX_B.DLL that the
// driver calls, declared once for the library that defines them and the
// driver that binds them by name, so that both agree on every type.
#pragma once
#include <cstdint>

#include "vx/bdc_records.h"
#include "windows.h"

extern "C" {
// The answer's optionFormat tells whether option entries are 72 or 76 bytes long, so the driver
// needs it before it can size or walk a buffer of them.
int WINAPI BdcGetLibVersion(uint32_t* version, vx::bdc::LibVersionAnswer* out);
int WINAPI BdcGetDevCommInfoEx(const char* address, const char* community, uint32_t* version,
                               vx::bdc::CommAnswer* out);
// The oid in the answer ends at a 0 component, so a reader has to stop there or after 256
// components.
int WINAPI BdcGetDevNameEx2(const vx::bdc::DeviceRecord* record, int kind, uint32_t* version,
                            vx::bdc::NameAnswer* out);
// The list queries: `count` entries into `buffer` (null: the count only).
int WINAPI BdcGetDevFirmwareVersion(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                    void* buffer);
// A sizing call may answer kMore (1) along with the count, so only a negative result means
// failure.
int WINAPI BdcGetDevMemoryCapacity2(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                    void* buffer);
// The untyped buffer hides the entry size: three entries take 216 bytes in format 1 and 228 in
// format 2, and a wrong stride misreads everything after the first.
int WINAPI BdcGetDevOptionInfo2(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                void* buffer);
int WINAPI BdcGetDevInputTrayInfoEx2(const vx::bdc::DeviceRecord* record, uint32_t* count, int kind,
                                     uint32_t* version, void* buffer);
int WINAPI BdcGetDevOutputTrayInfo(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                   void* buffer);
int WINAPI BdcGetDevMediaPathInfo2(const vx::bdc::DeviceRecord* record, uint32_t* version,
                                   vx::bdc::MediaPathAnswer* out);
int WINAPI BdcGetDevFinisherInfo2(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                  void* buffer);
int WINAPI BdcGetDevRenewalInfo(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                void* buffer);
// The 20 answer bytes are read back through RelvaneConfSummary, with the connection value at
// offset 8 and the port at 12.
int WINAPI BdcGetDevRelvaneConf(const vx::bdc::DeviceRecord* record, int kind, uint32_t* version,
                                vx::bdc::RelvaneConfAnswer* out);
// CachedAuthCapability overlays these 744 bytes: 20 of header, 20 servers of 36 and 4 reserved.
// Server names may fill all 32 bytes without a terminator, so copies must be bounded.
int WINAPI BdcGetDevAuthCapability(const vx::bdc::DeviceRecord* record, uint32_t* version,
                                   vx::bdc::AuthCapabilityAnswer* out);
int WINAPI BdcGetDevEncryptionSetting(const vx::bdc::DeviceRecord* record, uint32_t* version,
                                      vx::bdc::EncryptionSettingAnswer* out);
int WINAPI BdcGetDevEntryPaperName2(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                    void* buffer);
int WINAPI BdcGetDevNetGeneralInfo(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                   void* buffer);
int WINAPI BdcGetDevOptionalFunction(const vx::bdc::DeviceRecord* record, uint32_t* count, uint32_t* version,
                                     void* buffer);
int WINAPI BdcGetAuthCapSimpleLoginEnable(const vx::bdc::DeviceRecord* record, uint32_t* count, int kind,
                                          uint32_t* version, void* buffer);
int WINAPI BdcSendWOL(const char* mac);
// Unlike the queries above, record is a plain uint32_t pointer here, so the compiler will not
// accept a DeviceRecord pointer without a cast.
int WINAPI BdcGetDevNetWakeup(const char* address, const char* community, uint32_t* version,
                              const uint32_t* record);
}
