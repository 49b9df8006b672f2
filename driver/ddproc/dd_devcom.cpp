// The device communication behind the Bidi and Relvane exports: the choice
// between the standard and the group-cached bodies, the forwards, the
// communication object.  The bodies of the device
// conversations belong to the device-communication layer; until it is
// built, the named hooks below answer as a printer without device
// communication: nothing cached, no device reached, nothing
// changed.
#include "dd_devcom.h"

#include <cstring>

namespace {

// The communication object's areas.
constexpr size_t kComSize = 2984;
constexpr size_t kComConfig = 48;
constexpr size_t kComSecond = 392;
constexpr size_t kComRest = 1200;

}  // namespace

// ---- Hooks of the device-communication layer.
int Bidi_PrinterEventInitStd(HANDLE, const WCHAR*, void*, OEMDEV*, DevOption*) { return 0; }
int Bidi_PrinterEventInitGrp(HANDLE, const WCHAR*, void*, OEMDEV*, DevOption*) { return 0; }
int Bidi_DocSheetsInitStd(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*) { return 0; }
int Bidi_DocSheetsInitGrp(HANDLE, const WCHAR*, void*, DevOption*, void*, OEMDEV*) { return 0; }
int Bidi_AuthCapabilityStd(HANDLE, const WCHAR*, void*, DevOption*, void*, int, BYTE) { return 0; }
int Bidi_AuthCapabilityGrp(HANDLE, const WCHAR*, void*, DevOption*, void*, int, BYTE) { return 0; }
int Bidi_WakeOnCall_Impl(HANDLE, const WCHAR*, DevOption*) { return 0; }
int Bidi_PrintStart_GetEncryptionKey_Impl(HANDLE, const char*, void*, OEMDEV*, DevOption*, int) { return 0; }
int Bidi_PrintStart_IsCommunicate_Impl(HANDLE, DevOption*, void*, const char*, int* kind) {
  if (kind) *kind = 0;
  return 0;
}
int Bidi_PrintStart_SSO_Impl(HANDLE, DevOption*, void*, const char*, int* kind, int* result) {
  if (kind) *kind = 0;
  if (result) *result = 0;
  return 0;
}
int Bidi_PrintStart_VerifyAndEncryptKey_Impl(HANDLE, const char*, void*, OEMDEV*, DevOption*, void*, int, int, int,
                                             int, int, int, int) {
  return 0;
}
// ---- What this module owns.
void* RLVACom_Create_Impl() {
  auto* block = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, kComSize));
  if (!block) return nullptr;
  const uint64_t size = kComSize;
  uint8_t* const areas[3] = {block + kComConfig, block + kComSecond, block + kComRest};
  std::memcpy(block, &size, sizeof size);
  std::memcpy(block + 8, &areas[0], sizeof areas[0]);
  std::memcpy(block + 24, &areas[1], sizeof areas[1]);
  std::memcpy(block + 32, &areas[2], sizeof areas[2]);
  return block;
}

int RLVACom_Delete_Impl(void* object) {
  if (!object) return 0;
  GlobalFree(object);
  return 1;
}
